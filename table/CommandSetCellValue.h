#pragma once

// Sets the value of one cell, through the model when the table is bound.
// Nothing happens for a cell the table does not let the user edit, nor for a
// value that the cell's code dictionary does not know; the undo of such a
// command does nothing either. Otherwise the table is marked modified (unless
// it is a float table, whose model keeps that state) and listeners hear the
// change; the undo writes the old value back, tells them with the two values
// exchanged, and restores the modified flag the table had before.

#include <string>

#include "table/Command.h"

class CTable;

namespace ZelkorTable {

class GRIVANE_API CommandSetCellValue : public Command {
public:
    CommandSetCellValue(CTable* table, int row, int col, const char* value);

    std::string Name() const override;
    void Execute() override;
    void Unexecute() override;

private:
    CTable* m_pTable;
    int m_nRow;  // where the value stands: the row the table last answered
    int m_nCol;
    std::string m_strNewValue;
    std::string m_strOldValue;
    bool m_bOldModified = false;
    bool m_bApplied = false;
};

} // namespace ZelkorTable
