/*
 * Turns column numbers into letters, reads A1 references back into positions, and makes sheet
 * names that a workbook takes. SheetNamer remembers the names it gave, so one object must serve a
 * whole workbook for the names to be unique in it.
 */
#include "common/xlsx/SheetNames.h"

#include <cstddef>

#include "platform/text/Text.h"

namespace Xlsx {

namespace {

constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
constexpr std::size_t kMaxSheetName = 31;

// The first characters of a UTF-8 text.
std::string Utf8Prefix(const std::string& text, std::size_t characters)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character, so only the other bytes count and the
        // cut does not split one.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (n == characters)
                return text.substr(0, i);
            ++n;
        }
    }
    return text;
}

}  // namespace

std::string ColumnLetters(int column)
{
    std::string letters;
    // Letters work as digits 1 to 26 with no zero, hence the n - 1. For column 27, n 28 gives 'B',
    // then n 1 gives 'A', so "AB".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters;
}

bool ParseCellReference(std::string_view reference, int& row, int& column)
{
    std::size_t i = 0;
    if (i < reference.size() && reference[i] == '$')
        ++i;
    long col = 0;
    std::size_t letters = 0;
    for (; i < reference.size(); ++i, ++letters) {
        char c = reference[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z')
            break;
        col = col * 26 + (c - 'A' + 1);
        // Checked at each letter, so a long run cannot overflow col; "XFD" is exactly 16384.
        if (col > kMaxColumns)
            return false;
    }
    if (letters == 0)
        return false;
    if (i < reference.size() && reference[i] == '$')
        ++i;
    long r = 0;
    std::size_t digits = 0;
    for (; i < reference.size(); ++i, ++digits) {
        const char c = reference[i];
        if (c < '0' || c > '9')
            return false;
        r = r * 10 + (c - '0');
        if (r > kMaxRows)
            return false;
    }
    if (digits == 0 || r == 0)
        return false;
    row = static_cast<int>(r - 1);
    column = static_cast<int>(col - 1);
    return true;
}

std::string SheetNamer::Add(const std::string& wanted)
{
    ++m_count;
    std::string name;
    for (char c : wanted) {
        switch (c) {
        case ':': case '\\': case '/': case '?': case '*': case '[': case ']':
            name += '_';
            break;
        default:
            name += c;
        }
    }
    if (name.empty())
        name = "Sheet" + std::to_string(m_count);
    name = Utf8Prefix(name, kMaxSheetName);
    if (name.front() == '\'')
        name.front() = '_';
    // Done after the cut, which can leave an apostrophe at the end.
    if (name.back() == '\'')
        name.back() = '_';
    std::string unique = name;
    // The base is shortened to make room: " (2)" leaves it 27 characters. Names compare in upper
    // case, so "data" after "Data" becomes "data (2)".
    for (int n = 2; m_used.count(Text::AsciiUpper(unique)) != 0; ++n) {
        const std::string suffix = " (" + std::to_string(n) + ")";
        unique = Utf8Prefix(name, kMaxSheetName - suffix.size()) + suffix;
    }
    m_used.insert(Text::AsciiUpper(unique));
    return unique;
}

}  // namespace Xlsx
