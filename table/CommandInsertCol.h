#pragma once

// Inserts a column at the index; undone by deleting it again.
// An index the table refuses inserts nothing, and its undo then deletes
// nothing either.

#include "table/Command.h"

class CTable;

namespace ZelkorTable {

class GRIVANE_API CommandInsertCol : public Command {
public:
    CommandInsertCol(CTable* table, int col);

    std::string Name() const override;
    void Execute() override;
    void Unexecute() override;

private:
    CTable* m_pTable;
    int m_nCol;
    bool m_bInserted = false;
};

} // namespace ZelkorTable
