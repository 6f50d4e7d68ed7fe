#pragma once

// The multi-column sort of a result table: the candidate columns (from the
// data area's left column to the last) with their captions (the texts above
// the data area, joined), and the sort itself, which reorders the values of
// the data rows and leaves every cell's format where it is. Equal rows keep
// their order.

#include <string>
#include <vector>

class CTable;

namespace Quarne {

struct SortCandidates {
    std::vector<int> columns;
    std::vector<std::string> captions;
};

SortCandidates GetSortCandidates(const CTable& table);
// A column counts as numeric when its cell in the first data row is.
void SortResultRows(CTable& table, const std::vector<int>& columns, const std::vector<bool>& ascending);

}  // namespace Quarne
