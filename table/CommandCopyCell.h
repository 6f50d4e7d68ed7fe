#pragma once

// Copies a cell (from this table or another book) onto a cell of the table.
// The copy takes this table's manager's style equal to the source's, so that
// a cell from another book never points at a foreign style. The constructor
// keeps the source and the cell it replaces; the undo puts the latter back.

#include "table/Cell.h"
#include "table/Command.h"

class CTable;

namespace ZelkorTable {

class GRIVANE_API CommandCopyCell : public Command {
public:
    CommandCopyCell(CTable* table, int row, int col, const CCell& source);

    std::string Name() const override;
    void Execute() override;
    void Unexecute() override;

private:
    CTable* m_pTable;
    int m_nRow;
    int m_nCol;
    CCell m_source;
    CCell m_target;
};

} // namespace ZelkorTable
