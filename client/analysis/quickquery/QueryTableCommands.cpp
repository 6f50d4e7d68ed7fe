/*
 * Edits the two item lists of the query table as undoable commands and keeps the column count in
 * line with the longer list. Items move as raw pointers: an item is owned either by the table's
 * lists or by the command whose m_bHolding is set, and Execute and Unexecute pass that ownership
 * back and forth. Indexes and saved lists describe the table as it was around the edit, so
 * commands have to be undone in the reverse order of their execution.
 */
#include "client/analysis/quickquery/QueryTableCommands.h"

#include "client/analysis/quickquery/QueryTable.h"
#include "client/analysis/quickquery/QuickProperties.h"

namespace Quarne {

namespace {

bool ValidIndex(const std::vector<QuickProperties*>& items, int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < items.size();
}

}  // namespace

CommandSetCell::CommandSetCell(CQueryTable* table, int index, QuickProperties* item)
    : m_pTable(table), m_nIndex(index), m_pItem(item)
{
}

CommandSetCell::~CommandSetCell()
{
    // Still holding means the insertion did not run or was undone, so no list has the item and
    // nothing else would delete it.
    if (m_bHolding)
        delete m_pItem;
}

void CommandSetCell::Execute()
{
    if (!m_bHolding || m_pItem == nullptr)
        return;
    std::vector<QuickProperties*>& items = m_pTable->GetSecondRowItems();
    // Appended or inserted, the item needs a column of its own when the row
    // already fills the table: without it the item would not show.
    if (static_cast<int>(items.size()) >= m_pTable->GetColumnCount()) {
        m_pTable->AppendColumn();
        m_bColumnAdded = true;
    }
    if (ValidIndex(items, m_nIndex)) {
        items.insert(items.begin() + m_nIndex, m_pItem);
        m_nPlaced = m_nIndex;
    } else {
        // An index outside the list appends, and m_nPlaced records where the item really went:
        // index 9 on a list of 2 gives place 2, where the undo looks for it.
        items.push_back(m_pItem);
        m_nPlaced = static_cast<int>(items.size()) - 1;
    }
    m_bHolding = false;
    m_pTable->RefreshRows();
}

void CommandSetCell::Unexecute()
{
    if (m_bHolding)
        return;
    if (m_bColumnAdded) {
        m_bColumnAdded = false;
        (void)m_pTable->RemoveLastColumn();
    }
    std::vector<QuickProperties*>& items = m_pTable->GetSecondRowItems();
    // The command takes the item back only if it is still at that place. Claiming it while a list
    // keeps it would get it deleted twice.
    if (ValidIndex(items, m_nPlaced) && items[static_cast<std::size_t>(m_nPlaced)] == m_pItem) {
        items.erase(items.begin() + m_nPlaced);
        m_bHolding = true;
    }
    m_pTable->RefreshRows();
}

CommandDeleteCell::CommandDeleteCell(CQueryTable* table, int secondRow, int index)
    : m_pTable(table), m_bSecondRow(secondRow != 0), m_nIndex(index)
{
}

CommandDeleteCell::~CommandDeleteCell()
{
    if (m_bHolding)
        delete m_pItem;
}

void CommandDeleteCell::Execute()
{
    std::vector<QuickProperties*>& items = m_pTable->GetRowItems(m_bSecondRow);
    if (m_bHolding || !ValidIndex(items, m_nIndex))
        return;
    m_pItem = items[static_cast<std::size_t>(m_nIndex)];
    items.erase(items.begin() + m_nIndex);
    m_bHolding = true;
    // With lists of 3 and 2 in a table 3 wide, deleting from the longer leaves 2 and 2 and the
    // third column goes; deleting from the shorter leaves the width alone.
    if (static_cast<int>(m_pTable->LongerListSize()) < m_pTable->GetColumnCount())
        m_bColumnRemoved = m_pTable->RemoveLastColumn();
    (void)m_pTable->RefreshRow(m_bSecondRow ? 1 : 0);
}

void CommandDeleteCell::Unexecute()
{
    if (m_bColumnRemoved) {
        m_bColumnRemoved = false;
        m_pTable->AppendColumn();
    }
    if (m_bHolding) {
        std::vector<QuickProperties*>& items = m_pTable->GetRowItems(m_bSecondRow);
        const int at = std::min<int>(m_nIndex, static_cast<int>(items.size()));
        items.insert(items.begin() + at, m_pItem);
        m_bHolding = false;
    }
    m_pTable->RefreshRows();
}

// The row is copied here and not in Execute, so the command has to be made right before it runs:
// the undo would drop any edit made in between.
CommandSwapCells::CommandSwapCells(CQueryTable* table, int source, int target, int secondRow)
    : m_pTable(table), m_nSource(source), m_nTarget(target), m_bSecondRow(secondRow != 0),
      m_saved(table->GetRowItems(secondRow != 0))
{
}

void CommandSwapCells::Execute()
{
    std::vector<QuickProperties*>& items = m_pTable->GetRowItems(m_bSecondRow);
    if (!ValidIndex(items, m_nSource))
        return;
    QuickProperties* item = items[static_cast<std::size_t>(m_nSource)];
    items.erase(items.begin() + m_nSource);
    if (m_nTarget >= 0 && m_nTarget < static_cast<int>(items.size())) {
        // Taking the item out moved the later entries down by one, hence the minus one for a
        // forward move. In a, b, c, d, source 0 and target 2 give b, a, c, d.
        const int at = m_nTarget < m_nSource ? m_nTarget : std::max(m_nTarget - 1, 0);
        items.insert(items.begin() + at, item);
    } else {
        items.push_back(item);
    }
    (void)m_pTable->RefreshRow(m_bSecondRow ? 1 : 0);
}

void CommandSwapCells::Unexecute()
{
    m_pTable->GetRowItems(m_bSecondRow) = m_saved;
    (void)m_pTable->RefreshRow(m_bSecondRow ? 1 : 0);
}

CommandMoveCell::CommandMoveCell(CQueryTable* table, int sourceSecondRow, int source, int target)
    : m_pTable(table), m_bSourceSecond(sourceSecondRow != 0), m_nSource(source), m_nTarget(target),
      m_savedFirst(table->GetFirstRowItems()), m_savedSecond(table->GetSecondRowItems())
{
}

void CommandMoveCell::Execute()
{
    std::vector<QuickProperties*>& from = m_pTable->GetRowItems(m_bSourceSecond);
    std::vector<QuickProperties*>& to = m_pTable->GetRowItems(!m_bSourceSecond);
    if (!ValidIndex(from, m_nSource))
        return;
    QuickProperties* item = from[static_cast<std::size_t>(m_nSource)];
    from.erase(from.begin() + m_nSource);
    if (m_nTarget >= 0 && m_nTarget < static_cast<int>(to.size()))
        to.insert(to.begin() + m_nTarget, item);
    else
        to.push_back(item);
    // One move changes the longer length by at most one, so one column is enough. Lists of 3 and 3
    // become 2 and 4 and need a column; 3 and 1 become 2 and 2 and give one up.
    const int longer = static_cast<int>(m_pTable->LongerListSize());
    if (longer < m_pTable->GetColumnCount()) {
        m_nColumnChange = m_pTable->RemoveLastColumn() ? -1 : 0;
    } else if (longer > m_pTable->GetColumnCount()) {
        m_pTable->AppendColumn();
        m_nColumnChange = 1;
    }
    m_pTable->RefreshRows();
}

void CommandMoveCell::Unexecute()
{
    m_pTable->GetFirstRowItems() = m_savedFirst;
    m_pTable->GetSecondRowItems() = m_savedSecond;
    if (m_nColumnChange == -1)
        m_pTable->AppendColumn();
    else if (m_nColumnChange == 1)
        (void)m_pTable->RemoveLastColumn();
    m_nColumnChange = 0;
    m_pTable->RefreshRows();
}

}  // namespace Quarne
