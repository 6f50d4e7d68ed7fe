#include "common/scintilla/StyleDefinition.h"

#include <algorithm>
#include <charconv>

#include "platform/text/Text.h"

namespace ScintillaCore {

namespace {

int StyleHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

}  // namespace

int LeadingWholeNumber(std::string_view value)
{
    value = Text::Trim(value);
    long long number = 0;
    const char* first = value.data();
    const char* last = value.data() + value.size();
    if (first != last && *first == '+')
        ++first;
    const auto result = std::from_chars(first, last, number);
    if (result.ec == std::errc::result_out_of_range)
        return (first != last && *first == '-') ? -0x7FFFFFFF : 0x7FFFFFFF;
    return static_cast<int>(std::clamp<long long>(number, -0x7FFFFFFF, 0x7FFFFFFF));
}

COLORREF ParseStyleColour(std::string_view value)
{
    if (value.size() < 7)
        return 0;
    const unsigned r = StyleHexDigit(value[1]) * 16 + StyleHexDigit(value[2]);
    const unsigned g = StyleHexDigit(value[3]) * 16 + StyleHexDigit(value[4]);
    const unsigned b = StyleHexDigit(value[5]) * 16 + StyleHexDigit(value[6]);
    return RGB(r, g, b);
}

StyleDefinition ParseStyleDefinition(std::string_view text)
{
    StyleDefinition style;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos)
            comma = text.size();
        const std::string_view item = Text::Trim(text.substr(start, comma - start));
        start = comma + 1;
        const std::size_t colon = item.find(':');
        const std::string_view word = Text::Trim(item.substr(0, colon));
        const std::string_view value = colon == std::string_view::npos ? std::string_view() : Text::Trim(item.substr(colon + 1));
        if (word == "italics" || word == "notitalics") {
            style.italics = word == "italics";
            style.specified |= STYLE_HAS_ITALICS;
        } else if (word == "bold" || word == "notbold") {
            style.bold = word == "bold";
            style.specified |= STYLE_HAS_BOLD;
        } else if (word == "font") {
            style.font = std::string(value);
            std::replace(style.font.begin(), style.font.end(), '|', ',');
            style.specified |= STYLE_HAS_FONT;
        } else if (word == "fore") {
            style.fore = ParseStyleColour(value);
            style.specified |= STYLE_HAS_FORE;
        } else if (word == "back") {
            style.back = ParseStyleColour(value);
            style.specified |= STYLE_HAS_BACK;
        } else if (word == "size") {
            style.size = LeadingWholeNumber(value);
            style.specified |= STYLE_HAS_SIZE;
        } else if (word == "eolfilled" || word == "noteolfilled") {
            style.eolfilled = word == "eolfilled";
            style.specified |= STYLE_HAS_EOLFILLED;
        } else if (word == "underlined" || word == "notunderlined") {
            style.underlined = word == "underlined";
            style.specified |= STYLE_HAS_UNDERLINED;
        } else if (word == "case") {
            style.caseForce = value.empty() ? 0 : value[0] == 'u' ? 1 : value[0] == 'l' ? 2 : 0;
            style.specified |= STYLE_HAS_CASE;
        } else if (word == "visible" || word == "notvisible") {
            style.visible = word == "visible";
            style.specified |= STYLE_HAS_VISIBLE;
        } else if (word == "changeable" || word == "notchangeable") {
            style.changeable = word == "changeable";
            style.specified |= STYLE_HAS_CHANGEABLE;
        }
        if (comma == text.size())
            break;
    }
    return style;
}

}  // namespace ScintillaCore
