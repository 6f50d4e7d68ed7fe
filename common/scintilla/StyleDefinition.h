#pragma once

// The style texts of the editors' settings ("print.header.style",
// "print.footer.style"): comma-separated items, each a word or a word, a
// colon and a value ("font:Courier|New, size:12, bold, fore:#FF0000"). A pure
// function, so that the print code and its tests share one reading.

#include <string>
#include <string_view>

#include "platform/types/Color.h"

namespace ScintillaCore {

// Which items a style text named.
constexpr unsigned STYLE_HAS_FONT = 0x001;
constexpr unsigned STYLE_HAS_SIZE = 0x002;
constexpr unsigned STYLE_HAS_FORE = 0x004;
constexpr unsigned STYLE_HAS_BACK = 0x008;
constexpr unsigned STYLE_HAS_BOLD = 0x010;
constexpr unsigned STYLE_HAS_ITALICS = 0x020;
constexpr unsigned STYLE_HAS_EOLFILLED = 0x040;
constexpr unsigned STYLE_HAS_UNDERLINED = 0x080;
constexpr unsigned STYLE_HAS_CASE = 0x100;
constexpr unsigned STYLE_HAS_VISIBLE = 0x200;
constexpr unsigned STYLE_HAS_CHANGEABLE = 0x400;

struct StyleDefinition {
    std::string font;  // every "|" of the text turned into ","
    int size = 0;      // points
    COLORREF fore = 0;
    COLORREF back = RGB(255, 255, 255);
    bool bold = false;
    bool italics = false;
    bool eolfilled = false;
    bool underlined = false;
    int caseForce = 0;  // 0 mixed, 1 upper, 2 lower
    bool visible = true;
    bool changeable = false;
    unsigned specified = 0;  // STYLE_HAS_... bits
};

// Reads a style text; unknown words are ignored and a later item overrides
// an earlier one.
StyleDefinition ParseStyleDefinition(std::string_view text);

// "#RRGGBB" as COLORREF (red in the low byte). The first character is not
// looked at; a digit that is no hexadecimal digit counts as 0; a value
// shorter than seven characters is black.
COLORREF ParseStyleColour(std::string_view value);

// The leading whole number of a text, as atoi read it (blanks before it
// skipped): 0 when there is none, clamped to the int range.
int LeadingWholeNumber(std::string_view value);

}  // namespace ScintillaCore
