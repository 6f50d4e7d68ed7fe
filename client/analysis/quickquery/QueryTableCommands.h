#pragma once

// The undoable edits of the query table. Each keeps what its Unexecute
// needs; an item that is not in the table belongs to the command holding it
// and is deleted with the command.

#include <vector>

#include "table/Command.h"

namespace Quarne {

class CQueryTable;
class QuickProperties;

// Puts a new item into the output row at the index (appends past the end);
// a list as long as the table is wide gets a column first, also for an
// item appended past its end.
class CommandSetCell : public ZelkorTable::Command {
public:
    CommandSetCell(CQueryTable* table, int index, QuickProperties* item);
    ~CommandSetCell() override;
    std::string Name() const override { return "set cell"; }
    void Execute() override;
    void Unexecute() override;
    // The item while the command holds it, else null.
    QuickProperties* GetHeldItem() const { return m_bHolding ? m_pItem : nullptr; }

private:
    CQueryTable* m_pTable;
    int m_nIndex;
    int m_nPlaced = -1;
    QuickProperties* m_pItem;
    bool m_bHolding = true;
    bool m_bColumnAdded = false;
};

// Takes the item at the index out of row 0 or 1; the last column goes when
// both lists are then shorter than the table is wide.
class CommandDeleteCell : public ZelkorTable::Command {
public:
    CommandDeleteCell(CQueryTable* table, int secondRow, int index);
    ~CommandDeleteCell() override;
    std::string Name() const override { return "delete cell"; }
    void Execute() override;
    void Unexecute() override;
    QuickProperties* GetHeldItem() const { return m_bHolding ? m_pItem : nullptr; }

private:
    CQueryTable* m_pTable;
    bool m_bSecondRow;
    int m_nIndex;
    QuickProperties* m_pItem = nullptr;
    bool m_bHolding = false;
    bool m_bColumnRemoved = false;
};

// Moves one item within a row; a target on the last entry or past it moves
// the item to the end.
class CommandSwapCells : public ZelkorTable::Command {
public:
    CommandSwapCells(CQueryTable* table, int source, int target, int secondRow);
    std::string Name() const override { return "swap"; }
    void Execute() override;
    void Unexecute() override;

private:
    CQueryTable* m_pTable;
    int m_nSource;
    int m_nTarget;
    bool m_bSecondRow;
    std::vector<QuickProperties*> m_saved;
};

// Moves one item from one row into the other, at the target index or at
// the end; the column count follows the longer list.
class CommandMoveCell : public ZelkorTable::Command {
public:
    CommandMoveCell(CQueryTable* table, int sourceSecondRow, int source, int target);
    std::string Name() const override { return "move"; }
    void Execute() override;
    void Unexecute() override;

private:
    CQueryTable* m_pTable;
    bool m_bSourceSecond;
    int m_nSource;
    int m_nTarget;
    std::vector<QuickProperties*> m_savedFirst;
    std::vector<QuickProperties*> m_savedSecond;
    int m_nColumnChange = 0;
};

}  // namespace Quarne
