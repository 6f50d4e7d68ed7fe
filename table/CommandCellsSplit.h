#pragma once

// Merges or splits a rectangle of cells. Both first split every merged area
// that the rectangle touches; a merge then makes the rectangle one area owned
// by its top-left cell. The constructor keeps copies of every involved cell,
// which the undo puts back. Listeners hear a design change of kind 4 with the
// rectangle, on execution and on undo.

#include <map>

#include "platform/types/Geometry.h"
#include "table/Cell.h"
#include "table/Command.h"

class CTable;

namespace ZelkorTable {

class GRIVANE_API CommandCellsSplit : public Command {
public:
    enum ACTION { MERGE = 0, SPLIT = 1 };

    // Any action other than MERGE splits.
    CommandCellsSplit(CTable* table, CRect cells, ACTION action);

    std::string Name() const override;
    void Execute() override;
    void Unexecute() override;

private:
    CTable* m_pTable;
    CRect m_rcCells;
    ACTION m_action;
    int m_nColCount;
    std::map<int, CCell> m_cells;  // key: row * column count + column
};

} // namespace ZelkorTable
