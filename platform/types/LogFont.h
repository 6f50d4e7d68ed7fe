#pragma once

// The logical-font record of the table's styles, with the field names and
// order of its Windows original. The face name is UTF-8 here (the original
// held 32 bytes of GBK): compare and store it as text.

#include <cstdint>
#include <string>

struct LogFont {
    std::int32_t lfHeight = 0;
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 0;
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    std::string lfFaceName;

    bool operator==(const LogFont&) const = default;
    auto operator<=>(const LogFont&) const = default;
};

using LOGFONTA = LogFont;

constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr int GB2312_CHARSET = 134;
