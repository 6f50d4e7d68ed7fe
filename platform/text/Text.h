#pragma once

// Text inside the system is UTF-8 in std::string. GBK is only an encoding at
// the edges (DBF, settings files, exchange files); it is converted through
// iconv as GB18030, which reads every GBK byte sequence and writes every GBK
// character with the same bytes.
//
// The lossless pair GbkToUtf8/Utf8ToGbk maps a byte that is no valid GB18030
// to the code point U+DC80 + byte and back, so that damaged or scrambled bytes
// survive a load-then-save. The strict pair reports the first byte it cannot
// convert instead.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Export.h"

namespace Text {

// Lossless conversions (never fail).
PLATFORM_API std::string GbkToUtf8(std::string_view gbk);
PLATFORM_API std::string Utf8ToGbk(std::string_view utf8);

// Strict conversions: return false and set badOffset to the offset of the
// first byte of the input that cannot be converted; out is then unspecified.
PLATFORM_API bool GbkToUtf8Strict(std::string_view gbk, std::string& out,
                                  std::size_t* badOffset = nullptr);
PLATFORM_API bool Utf8ToGbkStrict(std::string_view utf8, std::string& out,
                                  std::size_t* badOffset = nullptr);

// True when the byte starts a two- or four-byte GBK/GB18030 character.
inline bool IsGbkLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
// "0" to "9" only, whatever the locale.
inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Length in bytes of the GBK form of a UTF-8 text.
PLATFORM_API std::size_t GbkLength(std::string_view utf8);

// The longest prefix of a UTF-8 text whose GBK form fits maxBytes; never
// splits a character.
PLATFORM_API std::string GbkTruncate(std::string_view utf8, std::size_t maxBytes);

// Truncates GBK bytes at a byte limit without splitting a double-byte
// character.
PLATFORM_API std::string_view GbkTruncateBytes(std::string_view gbk, std::size_t maxBytes);

// Compares the GBK forms of two UTF-8 texts as unsigned bytes: <0, 0, >0.
PLATFORM_API int GbkCompare(std::string_view a, std::string_view b);

// Upper-cases the ASCII letters of GBK bytes, leaving both bytes of a
// double-byte character alone (trail bytes 0x61-0x7A are not letters).
PLATFORM_API std::string GbkUpper(std::string_view gbk);

// Upper-cases the ASCII letters of a UTF-8 text (its multi-byte characters
// hold no byte below 0x80, so this is safe byte by byte).
PLATFORM_API std::string AsciiUpper(std::string_view utf8);

// ASCII-only case-insensitive equality.
PLATFORM_API bool EqualsNoCase(std::string_view a, std::string_view b);

// Trims the white space of the C locale (space, \t, \n, \v, \f, \r).
PLATFORM_API std::string_view Trim(std::string_view text);

}  // namespace Text
