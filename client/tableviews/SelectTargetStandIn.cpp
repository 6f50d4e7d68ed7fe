/*
 * Collects the table cells a user picks into a list of targets, each with a caption and its place.
 * A pick enters through SelectTable, which first lets FloatAreaCheck ask about mixed float areas
 * and then has AddSelection append the selected block or the single focus cell. Targets refer to
 * tables by their index in m_tables, so that order must hold while targets exist. A refused repeat
 * leaves its text in m_strMessage for a later ShowMessage.
 */
#include "client/tableviews/SelectTargetStandIn.h"

#include <set>

#include "platform/ui/MessageSink.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace Quarne {

namespace {

bool SelectorCellUsable(CTable& table, int row, int col)
{
    // The range test comes first so that GetCell is asked only for a position inside the table.
    if (row < 0 || col < 0 || row >= table.GetRowCount() || col >= table.GetColumnCount())
        return false;
    const CCell& cell = table.GetCell(row, col);
    return cell.IsEffective() && cell.IsStore();
}

}  // namespace

CTable* CSelectTargetStandIn::TableAt(int table) const
{
    return table >= 0 && table < static_cast<int>(m_tables.size()) ? m_tables[static_cast<std::size_t>(table)]
                                                                    : nullptr;
}

int CSelectTargetStandIn::FindTarget(int table, int col, int row) const
{
    CTable* t = TableAt(table);
    if (!t || !SelectorCellUsable(*t, row, col))
        return -1;
    // Must be built just as in AddCell, or no target matches: table 2, row 3, column 4 with 10
    // columns gives 2000 + 30 + 4 = 2034.
    const int key = table * 1000 + row * t->GetColumnCount() + col;
    for (std::size_t i = 0; i < m_targets.size(); ++i)
        if (m_targets[i].key == key)
            return static_cast<int>(i);
    return -1;
}

bool CSelectTargetStandIn::IsSelected(int table, int col, int row) const
{
    for (const Target& target : m_targets)
        if (target.table == table && target.row == row && target.col == col)
            return true;
    return false;
}

int CSelectTargetStandIn::AddCell(int table, int col, int row)
{
    CTable* t = TableAt(table);
    if (!t || !SelectorCellUsable(*t, row, col))
        return 0;
    const CCell& cell = t->GetCell(row, col);
    Target target;
    const std::string name = cell.GetName().empty() ? t->GetCellLabel(row, col) : cell.GetName();
    target.caption = cell.GetDescription() + " " + name;
    target.key = table * 1000 + row * t->GetColumnCount() + col;
    target.table = table;
    target.row = row;
    target.col = col;
    m_targets.push_back(target);
    return 1;
}

int CSelectTargetStandIn::AddSelection(int table)
{
    CTable* t = TableAt(table);
    if (!t)
        return 0;
    const CPoint focus = t->m_FocusCell;
    if (focus.x < 0 || focus.y < 0)
        return 0;
    CRect block = t->m_SelectedRange;
    block.NormalizeRect();
    // A selection equal to the focus cell's own range counts as a single pick. Only a single pick
    // reports a repeat; in a block, cells already picked are passed over silently.
    if (block != t->CellsOfCell(focus)) {
        for (int row = block.top; row <= block.bottom; ++row)
            for (int col = block.left; col <= block.right; ++col)
                if (!IsSelected(table, col, row))
                    (void)AddCell(table, col, row);
        return 1;
    }
    if (IsSelected(table, focus.x, focus.y)) {
        m_strMessage = "该指标已经选过";
        return 0;
    }
    (void)AddCell(table, focus.x, focus.y);
    return 1;
}

bool CSelectTargetStandIn::FloatAreaCheck(int table)
{
    // Clearing at the start of each SelectTable keeps the message of an earlier pick from being
    // shown for this one.
    m_strMessage.clear();
    CTable* t = TableAt(table);
    if (!t || !t->IsFloatTable())
        return true;
    std::set<int> floatTables;
    std::set<int> floatRows;
    for (const Target& target : m_targets) {
        CTable* other = TableAt(target.table);
        if (other && other->IsFloatTable() && other->IsFloatTemplRow(target.row)) {
            floatTables.insert(target.table);
            if (target.table == table)
                floatRows.insert(target.row);
        }
    }
    if (floatTables.empty())
        return true;
    CRect block = t->m_SelectedRange;
    block.NormalizeRect();
    bool mixed = false;
    for (int row = block.top; row <= block.bottom && !mixed; ++row) {
        if (!t->IsFloatTemplRow(row))
            continue;
        // One usable cell in a template row not yet picked from is enough: with earlier float
        // picks only in row 2 of this table, a cell in template row 5 brings up the question.
        for (int col = block.left; col <= block.right && !mixed; ++col)
            if (SelectorCellUsable(*t, row, col) && (!floatTables.count(table) || !floatRows.count(row)))
                mixed = true;
    }
    if (!mixed)
        return true;
    return MessageBox("所选择指标中包含浮动指标,且与已选择的浮动指标不在同一浮动区域,系统无法保证结果正确性! "
                      "请问继续吗?",
                      {}, MB_YESNO | MB_ICONWARNING) != IDNO;
}

int CSelectTargetStandIn::SelectTable(int table)
{
    if (!FloatAreaCheck(table))
        return 0;
    return AddSelection(table);
}

void CSelectTargetStandIn::ShowMessage()
{
    if (!m_strMessage.empty())
        (void)MessageBox(m_strMessage);
}

}  // namespace Quarne
