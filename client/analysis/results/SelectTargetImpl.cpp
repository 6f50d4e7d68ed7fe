/*
 * Keeps an ordered list of the cells picked as targets from a set of tables and refuses the same
 * target twice. m_nMode decides what counts as the same: in mode 0 a row within a column area, in
 * mode 1 a column, otherwise the single cell; Normalise applies this before positions are compared
 * or stored. SelectTable and SelectAll first check the float rows, which may raise a question, and
 * then add through AddCell. DescribeTargets turns the list into descriptions in mode 2 only.
 */
#include "client/analysis/results/SelectTargetImpl.h"

#include <algorithm>

#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "report/tables/TableUtil.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/ZmRCArray.h"

namespace Quarne {

// Steps through the areas from the left, each search starting one past the end of the area before.
// With areas at columns 2-3 and 5-7, column 6 has index 1: the first pass sets from to 4, the
// second finds 5-7, and 5 is returned. A column outside the areas comes back unchanged.
int AreaFirstColumn(const CTable* table, int col)
{
    const ZmRCArray& columns = table->GetColArray();
    const int area = columns.GetAreaIndex(col);
    if (area < 0)
        return col;
    CRect range;
    int from = 0;
    for (int k = 0; k <= area; ++k) {
        columns.GetArea(from, range);
        if (range.left < 0)
            return col;
        from = range.right + 1;
    }
    return range.left;
}

// Counted from 1, so that 0 can stand for a column outside the areas.
int AreaNumberOf(const CTable* table, int col)
{
    const int area = table->GetColArray().GetAreaIndex(col);
    return area < 0 ? 0 : area + 1;
}

CTable* CSelectTargetImpl::Table(int t) const
{
    return t >= 0 && static_cast<std::size_t>(t) < m_tables.size() ? m_tables[static_cast<std::size_t>(t)] : nullptr;
}

void CSelectTargetImpl::ShowMessage()
{
    if (!m_strMessage.empty())
        MessageBox(m_strMessage, "", MB_OK | MB_ICONINFORMATION);
}

// Rewrites c and r in place; callers hand in their own by-value copies. In mode 0, with an area at
// columns 5-7, columns 5, 6 and 7 of a row all become column 5; in mode 1 each row becomes the
// data area's top row.
void CSelectTargetImpl::Normalise(int t, int& c, int& r) const
{
    const CTable* table = Table(t);
    if (table == nullptr)
        return;
    if (m_nMode == 0)
        c = AreaFirstColumn(table, c);
    else if (m_nMode == 1)
        r = table->GetDataAreaRect().top;
}

// Cells are numbered along the rows: with 10 columns, row 3, column 4 gives 34, and outside modes
// 0 and 1 table 2 makes it 2034. The duplicate checks compare table, row and column instead of
// this key.
long CSelectTargetImpl::KeyOf(int t, int c, int r) const
{
    const CTable* table = Table(t);
    const long n = table ? table->GetColumnCount() : 0;
    Normalise(t, c, r);
    if (m_nMode == 0)
        return r * n + c;
    if (m_nMode == 1)
        return c + n * r;
    return t * 1000L + r * n + c;
}

bool CSelectTargetImpl::IsSelected(int t, int c, int r) const
{
    Normalise(t, c, r);
    return std::any_of(m_targets.begin(), m_targets.end(), [&](const SelectTarget& target) {
        return target.table == t && target.row == r && target.col == c;
    });
}

bool CSelectTargetImpl::IsMarkable(int t, int c, int r) const
{
    const CTable* table = Table(t);
    const CCell* cell = table ? table->GetCellPtr(r, c) : nullptr;
    return cell != nullptr && cell->IsEffective() && cell->IsStore();
}

int CSelectTargetImpl::FindTarget(int t, int c, int r) const
{
    Normalise(t, c, r);
    if (!IsMarkable(t, c, r))
        return -1;
    for (std::size_t i = 0; i < m_targets.size(); ++i)
        if (m_targets[i].table == t && m_targets[i].row == r && m_targets[i].col == c)
            return static_cast<int>(i);
    return -1;
}

int CSelectTargetImpl::AddCell(int t, int c, int r)
{
    if (!IsMarkable(t, c, r) || IsSelected(t, c, r))
        return 0;
    const long key = KeyOf(t, c, r);
    Normalise(t, c, r);
    SelectTarget target;
    CTableUtil::GetCellDesc(Table(t), c, r, target.caption, 1);
    target.key = key;
    target.table = t;
    target.row = r;
    target.col = c;
    m_targets.push_back(target);
    return 1;
}

int CSelectTargetImpl::AddSelection(int t)
{
    CTable* table = Table(t);
    if (table == nullptr)
        return 0;
    const CPoint focus = table->m_FocusCell;
    if (focus.x < 0 || focus.y < 0)
        return 0;
    CRect block = table->m_SelectedRange;
    block.NormalizeRect();
    const CCell* cell = table->GetCellPtr(focus.y, focus.x);
    const CSize extent = cell ? cell->GetCoveredScale() : CSize(1, 1);
    // The range the focus cell covers: at column 2, row 3 with an extent of 2 by 1 it is columns
    // 2-3 of row 3. A selection equal to it counts as one cell and can report a repeat; anything
    // else is taken as a block.
    const CRect current(focus.x, focus.y, focus.x + extent.cx - 1, focus.y + extent.cy - 1);
    if (block != current) {
        for (int r = block.top; r <= block.bottom; ++r)
            for (int c = block.left; c <= block.right; ++c)
                if (!IsSelected(t, c, r))
                    (void)AddCell(t, c, r);
        // A block answers 1 even when none of its cells could be added, so this is not a count,
        // unlike AddAll's result.
        return 1;
    }
    if (IsSelected(t, focus.x, focus.y)) {
        m_strMessage = "该指标已经选过";
        return 0;
    }
    return AddCell(t, focus.x, focus.y);
}

int CSelectTargetImpl::AddAll(int t)
{
    CTable* table = Table(t);
    if (table == nullptr)
        return 0;
    int added = 0;
    // In modes 0 and 1 the first markable cell of an area's row or of a column makes the target;
    // the later ones find it selected and add 0.
    for (int r = 0; r < table->GetRowCount(); ++r)
        for (int c = 0; c < table->GetColumnCount(); ++c)
            added += AddCell(t, c, r);
    return added;
}

bool CSelectTargetImpl::AskMixedFloatAreas()
{
    return MessageBox("所选择指标中包含浮动指标,且与已选择的浮动指标不在同一浮动区域,系统无法保证结果正确性! 请问继续吗?", "",
                      MB_YESNO | MB_ICONWARNING) != IDNO;
}

// Passes at once for a table that is not a float table or while no float indicator is selected.
// Otherwise each effective, storable cell of the block in a float template row must share its row
// with a target of this table: with a target in template row 5, a block over template rows 5 and 6
// fails at row 6.
bool CSelectTargetImpl::FloatAreaPasses(int t, const CRect& block)
{
    CTable* table = Table(t);
    if (table == nullptr || !table->IsFloatTable())
        return true;
    std::set<std::string> ids;
    CollectFloatIndicatorTables(ids);
    if (ids.empty())
        return true;
    std::set<int> rows;
    CollectFloatIndicatorRows(t, rows);
    const bool sameTable = ids.count(table->GetTableID()) != 0;
    for (int r = std::max(block.top, 0); r <= block.bottom && r < table->GetRowCount(); ++r) {
        if (!table->IsFloatTemplRow(r))
            continue;
        for (int c = std::max(block.left, 0); c <= block.right && c < table->GetColumnCount(); ++c) {
            const CCell* cell = table->GetCellPtr(r, c);
            if (cell != nullptr && cell->IsStore() && cell->IsEffective() && (!sameTable || rows.count(r) == 0))
                return false;
        }
    }
    return true;
}

int CSelectTargetImpl::SelectTable(int t)
{
    m_strMessage.clear();
    CTable* table = Table(t);
    if (table == nullptr)
        return 0;
    CRect block = table->m_SelectedRange;
    block.NormalizeRect();
    // The question is raised only when the check fails, and an answer other than No goes on.
    if (!FloatAreaPasses(t, block) && !AskMixedFloatAreas())
        return 0;
    return AddSelection(t);
}

int CSelectTargetImpl::SelectAll(int t)
{
    m_strMessage.clear();
    CTable* table = Table(t);
    if (table == nullptr)
        return 0;
    const CRect whole(0, 0, table->GetColumnCount() - 1, table->GetRowCount() - 1);
    if (!FloatAreaPasses(t, whole) && !AskMixedFloatAreas())
        return 0;
    return AddAll(t);
}

void CSelectTargetImpl::RemoveTarget(int index)
{
    m_strMessage.clear();
    if (index >= 0 && static_cast<std::size_t>(index) < m_targets.size())
        m_targets.erase(m_targets.begin() + index);
}

void CSelectTargetImpl::RemoveAll()
{
    m_strMessage.clear();
    m_targets.clear();
}

void CSelectTargetImpl::SwapTargets(int index, bool up)
{
    const int other = up ? index - 1 : index + 1;
    const int count = static_cast<int>(m_targets.size());
    // Index 0 moved up gives other = -1, and the last index moved down gives other = count; both
    // leave the list alone.
    if (index < 0 || index >= count || other < 0 || other >= count)
        return;
    std::swap(m_targets[static_cast<std::size_t>(index)], m_targets[static_cast<std::size_t>(other)]);
}

void CSelectTargetImpl::CollectFloatIndicatorTables(std::set<std::string>& ids) const
{
    for (const SelectTarget& target : m_targets) {
        const CTable* table = Table(target.table);
        if (table == nullptr)
            continue;
        // A target counts as float by its field, not its row: it is enough that some template row
        // of its table holds the same field name, upper and lower case alike.
        const std::string field = table->GetCellDBFieldName(target.row, target.col);
        if (field.empty())
            continue;
        bool found = false;
        for (int r = 0; r < table->GetRowCount() && !found; ++r) {
            if (!table->IsFloatTemplRow(r))
                continue;
            for (int c = 0; c < table->GetColumnCount() && !found; ++c)
                found = Text::EqualsNoCase(table->GetCellDBFieldName(r, c), field);
        }
        if (found)
            ids.insert(table->GetTableID());
    }
}

void CSelectTargetImpl::CollectFloatIndicatorRows(int t, std::set<int>& rows) const
{
    const CTable* table = Table(t);
    if (table == nullptr || !table->IsFloatTable())
        return;
    for (const SelectTarget& target : m_targets)
        if (target.table == t && table->IsFloatTemplRow(target.row))
            rows.insert(target.row);
}

void CSelectTargetImpl::DescribeTargets(std::vector<TargetDescription>& out) const
{
    out.clear();
    if (m_nMode != 2)
        return;
    for (const SelectTarget& target : m_targets) {
        const CTable* table = Table(target.table);
        const CCell* cell = table ? table->GetCellPtr(target.row, target.col) : nullptr;
        // Skipped targets leave no gap, so positions in out need not match those in m_targets.
        if (cell == nullptr)
            continue;
        TargetDescription row;
        // Cuts the caption at its last space: "Income Tax Total" becomes "Income Tax", and a
        // caption without a space stays whole.
        const std::size_t space = target.caption.rfind(' ');
        row.caption = space == std::string::npos ? target.caption : target.caption.substr(0, space);
        row.name = cell->GetName();
        if (row.name.empty())
            row.name = table->GetCellLabel(target.row, target.col);
        row.tableId = table->GetTableID();
        row.columnKey = row.tableId + "." + row.name;
        switch (cell->GetDataType()) {
        case 0: row.dataType = "text"; break;
        case 1: row.dataType = "numeric"; break;
        case 3: row.dataType = "date"; break;
        default: row.dataType = "Text"; break;
        }
        row.textWidth = cell->GetTextWidth();
        out.push_back(row);
    }
}

}  // namespace Quarne
