#pragma once

// How a fill stores a text into a cell of a plain, unbound table that shows
// its cells' own texts: what CTable::SetCellValue does there, without its
// lookups, for fills that write every cell of thousands of records.

#include <cctype>
#include <string>
#include <string_view>
#include <typeinfo>

#include "table/Cell.h"
#include "table/Table.h"

// Whether a text ending in the character may end in blanks that
// FillTrimmedRight removes: not when it ends in printable ASCII, which no
// locale counts as blank.
inline bool FillMayEndInBlank(char last)
{
    return !(last > ' ' && last < 0x7f);
}

// The text without trailing blanks, as SetCellValue stores it.
inline std::string_view FillTrimmedRight(std::string_view text)
{
    // Most texts (codes, numbers) end in printable ASCII: nothing to look up.
    if (text.empty() || !FillMayEndInBlank(text.back()))
        return text;
    std::size_t end = text.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(0, end);
}

inline void FillTrimRight(std::string& text)
{
    text.resize(FillTrimmedRight(text).size());
}

// Whether SetCellValue of the table stores the trimmed text into the cell
// owning the position: unbound (or in design mode), exactly a CTable, and
// the plain display.
inline bool FillStoresInPlace(const CTable* table)
{
    return (!table->GetTableModel() || table->IsDesignMode()) && CCell::m_nDispContent == 0
        && typeid(*table) == typeid(CTable);
}
