#pragma once

// The two-row table a quick query is composed on: row 0 is the filter row,
// row 1 the output row, and each column of a row shows one node item of
// that row's list. The column count follows the longer list; every change
// is one undoable command (QueryTableCommands.h) run through Execute.
//
// Cells of a row are marked for the renderers: bit 256 where the list has
// no item or an item of node type 0, bit 128 for an item of another type.
// Rows 0 and 1 show their items' labels; rows below show nothing.

#include <vector>

#include "table/Table.h"

namespace Quarne {

class QuickProperties;

class CQueryTable : public CTable {
public:
    static constexpr std::uint32_t kMeasureBit = 256;
    static constexpr std::uint32_t kDimensionBit = 128;

    CQueryTable();
    ~CQueryTable() override;

    std::string GetCellValue(int row, int col) const override;

    // The lists own their items (deleted with the table).
    std::vector<QuickProperties*>& GetFirstRowItems() { return m_firstRow; }
    std::vector<QuickProperties*>& GetSecondRowItems() { return m_secondRow; }
    std::vector<QuickProperties*>& GetRowItems(bool second) { return second ? m_secondRow : m_firstRow; }

    // Marks the cells of the row from its list; the column count.
    int RefreshRow(int row);
    void RefreshRows();
    // A column at the end, or the last one gone; each followed by
    // CreateRefTable. The last column of a table stays: false then.
    void AppendColumn();
    bool RemoveLastColumn();
    std::size_t LongerListSize() const { return std::max(m_firstRow.size(), m_secondRow.size()); }

private:
    std::vector<QuickProperties*> m_firstRow;
    std::vector<QuickProperties*> m_secondRow;
};

}  // namespace Quarne
