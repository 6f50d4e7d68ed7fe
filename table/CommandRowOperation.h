#pragma once

// Changes one attribute of a row: its height, empty flag, hidden flag,
// float-template mark or a page mark. The constructor records the old value;
// execution and undo set the new and the old value and tell the listeners of
// a design change (kinds 0, 2, 6, 8, 9 and 11 for the six attributes). The
// empty flag and the float-template mark change, and are announced, only when
// the wanted value differs from the current one.
//
// So that the undo gives back exactly what was there, the old height is the
// stored one (also of a row hidden from view), the float-template mark is the
// descriptor's own bit (also on an empty row), and the cells of a row whose
// empty flag the undo toggles back get their own store bits back.

#include <vector>

#include "table/Command.h"

class CTable;

namespace ZelkorTable {

class GRIVANE_API CommandRowOperation : public Command {
public:
    enum ACTION { HEIGHT = 0, EMPTY = 1, HIDE = 2, FLOAT_TEMPLATE = 3, SPLIT_PAGE = 4, JOIN_PAGE = 5 };

    CommandRowOperation(CTable* table, int row, int value, ACTION kind);

    std::string Name() const override;
    void Execute() override;
    void Unexecute() override;

private:
    void Apply(int value);

    CTable* m_pTable;
    int m_nRow;
    int m_nNewValue;
    ACTION m_kind;
    int m_nOldValue = 0;
    std::vector<bool> m_storeBits;  // EMPTY: the store bits of the row's cells
};

} // namespace ZelkorTable
