#pragma once

// The plug-ins' own key=value settings reader (independent of the table
// library's Properties). Files are GBK with CR LF line ends; keys and values
// are held in UTF-8, ordered by byte-wise comparison of the keys, one value
// per key (the first occurrence in a file wins).
//
// A line is skipped when empty, when its first character is "#" or when it
// has no "="; the first "=" splits key and value. ${name} in a value takes
// the environment variable of that name, else the value of a key read on an
// earlier line, else nothing. A value whose last character is "\" goes on
// with the next line, which is appended as written. A value whose references
// expand past 10,240 bytes (GBK) refuses its line: the key is not set, and
// GetRefusedLine names the first such line.

#include <cstddef>
#include <istream>
#include <map>
#include <ostream>
#include <set>
#include <string>

namespace ZvTemplate {

class CPropertiesReader {
public:
    CPropertiesReader() = default;
    virtual ~CPropertiesReader() = default;

    // Replaces all entries with those of the stream (GBK, lines of any
    // length, CR LF read as LF).
    virtual void Load(std::istream& in);
    // Every entry in key order as "key=value" and CR LF, in GBK. False, and
    // nothing written, when a value's GBK form ends in the byte 0x5C: a
    // reader that tests the last byte would take it for a continuation.
    virtual bool Save(std::ostream& out) const;
    // The value as strtol reads it (0 without digits); the default when absent.
    virtual long GetInt(const std::string& key, long defaultValue) const;
    // True exactly for the value "true"; the default when absent.
    virtual bool GetBool(const std::string& key, bool defaultValue) const;
    // The value trimmed at both ends; the default, unchanged, when absent.
    virtual std::string GetString(const std::string& key, const std::string& defaultValue) const;
    // Replaces the ${name} references of text in place.
    virtual void Expand(std::string& text) const;

    bool Has(const std::string& key) const { return m_entries.count(key) != 0; }
    const std::map<std::string, std::string>& Entries() const { return m_entries; }
    void Set(const std::string& key, const std::string& value) { m_entries[key] = value; }
    // The number of the first line the last Load refused (from 1); 0 for none.
    int GetRefusedLine() const { return m_refusedLine; }
    // Whether the last Load refused a line of that key.
    bool IsRefused(const std::string& key) const { return m_refused.count(key) != 0; }

    // The formula language's text limit: no value of the plug-ins' files is
    // longer once expanded.
    static constexpr std::size_t kMaxExpandedBytes = 10240;

private:
    // Expand that stops and leaves text as it was, false, once the result
    // passes limit bytes of its GBK form.
    bool ExpandWithin(std::string& text, std::size_t limit) const;

    std::map<std::string, std::string> m_entries;
    std::set<std::string> m_refused;
    int m_refusedLine = 0;
};

// The reader bound to one file: a missing or unreadable file reads as empty.
class CFilePropertiesReader : public CPropertiesReader {
public:
    explicit CFilePropertiesReader(std::string path) : m_path(std::move(path)) {}
    // False when the file could not be opened (the entries are then empty).
    bool LoadFile();
    const std::string& GetPath() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace ZvTemplate
