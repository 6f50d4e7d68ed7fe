/*
 * Checks and applies hints 5 and 6: the cells of one message are marked or unmarked in the shared
 * AuditCellRegistry, and a grid then moves its focus and repaints. The grid overload relies on the
 * registry overload, which also picks the cell to focus.
 */
#include "client/tableviews/AuditCellHints.h"

#include <algorithm>

#include <QWidget>

#include "client/document/AuditCellRegistry.h"
#include "table/Table.h"
#include "table/grid/TableWnd.h"

bool IsOpenAuditCell(const std::vector<CTable*>& tables, const AuditCellRef* ref)
{
    // The pointer is only compared until it is found in tables; the size checks below read through
    // it, so they must come after.
    if (!ref || !ref->m_pTable || std::find(tables.begin(), tables.end(), ref->m_pTable) == tables.end())
        return false;
    return ref->m_nRow >= 0 && ref->m_nCol >= 0 && ref->m_nRow < ref->m_pTable->GetRowCount() &&
           ref->m_nCol < ref->m_pTable->GetColumnCount();
}

bool ApplyAuditCellHint(const std::vector<CTable*>& tables, long hint, const void* object, const AuditCellRef** focus)
{
    // Cleared before the early returns, so a caller finds null after false too.
    if (focus)
        *focus = nullptr;
    const auto* hinted = static_cast<const CCheckMsgAuditMessage*>(object);
    if ((hint != 5 && hint != 6) || !hinted || !hinted->message)
        return false;
    AuditCellRegistry& registry = AuditCellRegistry::GetInstance();
    for (const auto& ref : hinted->message->m_cells) {
        if (!IsOpenAuditCell(tables, ref.get()))
            continue;
        if (hint == 6)
            registry.MarkCell(ref->m_pTable, ref->m_nRow, ref->m_nCol);
        else
            registry.UnmarkCell(ref->m_pTable, ref->m_nRow, ref->m_nCol);
    }
    if (hint == 6 && focus && IsOpenAuditCell(tables, hinted->cell))
        *focus = hinted->cell;
    return true;
}

bool ApplyAuditCellHint(const std::vector<CTable*>& tables, long hint, const void* object, CTableWnd* grid)
{
    const AuditCellRef* focus = nullptr;
    if (!ApplyAuditCellHint(tables, hint, object, &focus))
        return false;
    if (grid) {
        // CPoint takes x before y, hence the column first.
        if (focus && focus->m_pTable == grid->GetTable())
            grid->SetFocusCell(CPoint(focus->m_nCol, focus->m_nRow));
        if (QWidget* window = grid->GetWindow())
            window->update();
    }
    return true;
}
