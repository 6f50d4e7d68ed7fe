#pragma once

// The byte encodings of field values, shared by the table file and the typed
// field access of both lines (exported for them only). Internal to the library. Every reader takes the field's bytes
// with their length and never looks past them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dbf/DbfExport.h"

DBF_CORE_BEGIN

namespace FieldCodec {

inline std::uint32_t ReadLe32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
inline std::uint16_t ReadLe16(const unsigned char* p) { return std::uint16_t(p[0] | p[1] << 8); }
inline void WriteLe32(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}
inline void WriteLe16(unsigned char* p, std::uint16_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
inline std::uint32_t ReadBe32(const unsigned char* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}
inline void WriteBe32(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// A 'B' field: an IEEE double, little-endian; a field shorter than 8 bytes
// holds the low bytes only.
DBF_API double ReadDouble(const unsigned char* p, std::size_t width);
DBF_API void WriteDouble(unsigned char* p, std::size_t width, double value);

// The decimal value of a text in the manner of atof: leading white space, an
// optional sign, digits with a point and an exponent; what follows is
// ignored, and a text without a number is 0.
DBF_API double ParseNumber(const unsigned char* p, std::size_t width);
DBF_API double ParseNumber(std::string_view text);

// An 'N' or 'F' field: printf "%W.Df", spaces first, the first W characters
// when the text is longer.
DBF_API void WriteNumber(unsigned char* p, std::size_t width, int decimals, double value);

// The bytes up to the first zero byte (at most width).
DBF_API std::string_view Bytes(const unsigned char* p, std::size_t width);
// Without trailing spaces only, and without trailing C white space.
DBF_API std::string_view TrimSpaces(std::string_view bytes);
DBF_API std::string_view TrimWhite(std::string_view bytes);

// The text of a field: its bytes up to the first zero byte without trailing
// spaces (with allWhite, without trailing C white space), as UTF-8.
DBF_API void ReadText(std::string& out, const unsigned char* p, std::size_t width, bool allWhite);

// Sets out to the UTF-8 form of GBK bytes, reusing out's storage for ASCII.
DBF_API void AssignText(std::string& out, std::string_view gbk);

// Equality of two GBK names ignoring the case of ASCII letters (never of a
// trail byte).
DBF_API bool EqualsNoCase(std::string_view a, std::string_view b);

// Fills the field with spaces and copies the GBK bytes in, cut at the width
// without splitting a character.
DBF_API void WriteText(unsigned char* p, std::size_t width, std::string_view gbk);

// A 'T' field: the Julian day number in bytes 0 to 2 as "%Y%m%d", or
// "Invalid DateTime" for blanks and for dates outside 0100-01-01 to 9999-12-31.
DBF_API std::string ReadDateTime(const unsigned char* p, std::size_t width);

}  // namespace FieldCodec

DBF_CORE_END
