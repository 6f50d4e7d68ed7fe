#pragma once

// Changes one attribute of a column: its width, empty flag, hidden flag or a
// page mark. The constructor records the old value; execution and undo set
// the new and the old value and tell the listeners of a design change (kinds
// 1, 3, 7, 10 and 12 for the five attributes). The empty flag changes, and is
// announced, only when the wanted value differs from the current one.
//
// So that the undo gives back exactly what was there, the old width is the
// stored one (also of a column hidden from view), and the cells of a column
// whose empty flag the undo toggles back get their own store bits back.

#include <vector>

#include "table/Command.h"

class CTable;

namespace ZelkorTable {

class GRIVANE_API CommandColOperation : public Command {
public:
    enum ACTION { WIDTH = 0, EMPTY = 1, HIDE = 2, SPLIT_PAGE = 3, JOIN_PAGE = 4 };

    CommandColOperation(CTable* table, int col, int value, ACTION kind);

    std::string Name() const override;
    void Execute() override;
    void Unexecute() override;

private:
    void Apply(int value);

    CTable* m_pTable;
    int m_nCol;
    int m_nNewValue;
    ACTION m_kind;
    int m_nOldValue = 0;
    std::vector<bool> m_storeBits;  // EMPTY: the store bits of the column's cells
};

} // namespace ZelkorTable
