#pragma once

// The placeholder scanner of the report documents: copies an RTF text and
// replaces each placeholder "$\{NAME\}" by its text from the replacement
// map (one blank for a name the map does not hold). Word processors put
// control runs ("\lang2052 ", "\f3") into a typed placeholder when the
// formatting changes inside it: those and their single blank are dropped
// from the name, so "$\{YE\lang2052 AR\}" names YEAR. Anything that is not
// a complete placeholder is copied byte for byte.
//
// The text is read in blocks of 1 MB into one buffer that is moved up only
// when a placeholder candidate (of up to 64 KB; a longer one is copied
// unchanged) runs past the bytes read. A read or write failure throws
// RtfScanError.

#include <cstddef>
#include <iosfwd>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace Quarne {

class RtfScanError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class RTFReplaceFlexLexer {
public:
    static constexpr std::size_t kMaxPlaceholder = 64 * 1024;
    static constexpr std::size_t kBlock = 1024 * 1024;

    RTFReplaceFlexLexer(std::istream& in, std::ostream& out, const std::map<std::string, std::string>& replacements);

    // Scans the whole input; 0 at its end.
    int yylex();

private:
    // Makes at least `count` bytes from the position readable, as far as
    // the input goes.
    void Fill(std::size_t count);
    // The placeholder at the position: its length, and its name into name;
    // 0 when none is complete there.
    std::size_t MatchPlaceholder(std::string& name) const;
    void Write(const char* data, std::size_t size);

    std::istream& m_in;
    std::ostream& m_out;
    const std::map<std::string, std::string>& m_replacements;
    // Bytes read and not yet scanned: from m_pos to m_size of m_buffer,
    // which holds kBlock + kMaxPlaceholder bytes (left uninitialised: every
    // block is read straight into it).
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_size = 0;
    std::size_t m_pos = 0;
    bool m_bEnd = false;
};

}  // namespace Quarne
