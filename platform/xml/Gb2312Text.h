#pragma once

// The bytes of XML text under the declaration "gb2312". Strict readers
// (libxml2, xmllint) decode such a file as GB2312 proper, so a character
// outside it cannot be written as its GB18030 bytes; it is written as a
// numeric character reference, which every reader, older installations
// included, turns back into the same character. A character of GB2312 is
// written as its two bytes, the same bytes GB18030 gives it.
//
// References are valid only in character data and attribute values: the
// writer keeps names to characters that have bytes of their own.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Export.h"

namespace Xml {

// True when the code point has the same two bytes in GB2312 and in GB18030
// (ASCII counts as its own byte).
PLATFORM_API bool Gb2312Has(char32_t cp);

// For each code point of the BMP its two bytes (lead << 8 | trail) where
// GB2312 and GB18030 agree, else 0; 65,536 entries, built on first use.
PLATFORM_API const std::uint16_t* Gb2312ByteTable();

// Appends the UTF-8 text as "gb2312" bytes and references, each line feed
// as CR LF when crlf is set; returns how many bytes it took, leaving an
// incomplete sequence at the end for the next call. The text must be valid
// UTF-8 (the writer checks every text first); a byte that starts no valid
// sequence is written as a reference to U+FFFD.
PLATFORM_API std::size_t AppendGb2312(std::string& out, std::string_view utf8, bool crlf = false);

// Appends the bytes with each line feed as CR LF.
PLATFORM_API void AppendCrLf(std::string& out, std::string_view bytes);

}  // namespace Xml
