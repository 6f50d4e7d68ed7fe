#pragma once

// Cell and sheet names as a workbook spells them.

#include <set>
#include <string>
#include <string_view>

namespace Xlsx {

// The column letters of a 0-based column: "A".."Z", "AA".."ZZ", "AAA"...
std::string ColumnLetters(int column);

// Reads an A1 reference ("B12", "$B$12") into 0-based row and column; false
// for anything else, a row 0 or a position past 1,048,576 x 16,384.
bool ParseCellReference(std::string_view reference, int& row, int& column);

// Gives names that a workbook accepts: at most 31 characters, none of
// : \ / ? * [ ], no apostrophe at either end, each name once ignoring
// letter case. A refused character becomes "_", a repeated name ends
// " (2)", " (3)", an empty name is "Sheet<n>" with n its 1-based place.
class SheetNamer {
public:
    std::string Add(const std::string& wanted);

private:
    std::set<std::string> m_used;  // upper-cased
    int m_count = 0;
};

}  // namespace Xlsx
