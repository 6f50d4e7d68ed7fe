#pragma once

// INI files as the private-profile functions read and wrote them, for the
// option files that travel with task folders. Section and key names compare
// ignoring ASCII case; a value is read with its blanks trimmed and one pair
// of enclosing quotes removed; a missing section or key gives the default.
// The file is GBK text with CR LF or LF line ends; texts in and out are
// UTF-8.
//
// Writing keeps the file as it was around the keys written: a key's line is
// replaced in place, a missing key goes at the end of its section, a missing
// section at the end of the file, and every other line (other sections,
// comments, blank lines, keys nobody reads) keeps its bytes. Lines written
// (new and replaced ones) end in CR LF. Save replaces the file through a temporary file.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Export.h"

class PLATFORM_API CIniFile {
public:
    // A missing file reads as empty (true); a file that exists but cannot be
    // read gives false and leaves this object empty.
    bool Load(const std::string& path);
    void LoadBytes(std::string_view bytes);

    // At most limit - 1 bytes of the value's GBK form, as a buffer of limit
    // characters held them (never half a character).
    std::string GetString(std::string_view section, std::string_view key, std::string_view def,
                          std::size_t limit = 200) const;
    void SetString(std::string_view section, std::string_view key, std::string_view value);

    // The file's bytes as they would be saved.
    std::string GetBytes() const;
    [[nodiscard]] bool Save(const std::string& path, std::string* error = nullptr) const;

private:
    enum class Kind { Other, Section, Key };
    struct Line {
        std::string bytes;   // GBK, without its line end
        std::string ending;  // "\r\n", "\n" or "" for a last line without one
        Kind kind = Kind::Other;
        std::string name;    // UTF-8 section or key name
        std::string value;   // UTF-8 text after '=' (keys only)
    };
    static Line Parse(std::string bytes, std::string ending);
    // The index of the section's header line, or npos.
    std::size_t FindSection(std::string_view section) const;
    // End of the section that starts at header: the next header or the end.
    std::size_t SectionEnd(std::size_t header) const;

    std::vector<Line> m_lines;
};
