// The grid window's focus cell, what it tells its owner, and how it follows
// the structural changes of its table.

#include <QWidget>

#include <algorithm>

#include "table/Table.h"
#include "table/TableEvent.h"
#include "table/grid/TableWnd.h"
#include "table/grid/TableWndNotify.h"
#include "table/grid/TableWndTableEventListener.h"

// Moves the listener registration from the old table to the new one, with m_bListening recording
// whether m_pListener is registered. The old table is still called here, so it must be alive; an
// owner about to destroy its table passes null first. Null leaves the window without a table and
// not listening.
void CTableWnd::SetTable(CTable* table)
{
    if (m_pTable && m_bListening)
        m_pTable->RemoveEventListener(m_pListener.get());
    m_bListening = false;
    m_pTable = table;
    if (!m_pTable)
        return;
    m_pTable->AddEventListener(m_pListener.get());
    m_bListening = true;
    // The anchor starts at the focus cell the table already holds; SetTabOrder sets it the same
    // way later.
    m_ptReturnAnchor = m_pTable->m_FocusCell;
}

// Unhooks the listener but keeps m_pTable. Clearing the flag keeps a later SetTable from removing
// the listener a second time.
void CTableWnd::OnWindowDestroyed()
{
    if (m_pTable && m_bListening)
        m_pTable->RemoveEventListener(m_pListener.get());
    m_bListening = false;
}

bool CTableWnd::HasCells() const
{
    return m_pTable && m_pTable->GetRowCount() > 0 && m_pTable->GetColumnCount() > 0;
}

void CTableWnd::SetTabOrder(int order)
{
    m_nTabOrder = order;
    if (m_pTable)
        m_ptReturnAnchor = m_pTable->m_FocusCell;
}

// A table without rows or columns has no cell to hold the focus.
void CTableWnd::SetFocusCell(CPoint cell)
{
    // std::clamp needs its lower bound not above its upper one; without columns the upper bound
    // would be -1.
    if (!HasCells())
        return;
    cell.x = std::clamp(cell.x, 0, m_pTable->GetColumnCount() - 1);
    cell.y = std::clamp(cell.y, 0, m_pTable->GetRowCount() - 1);
    // The focus is stored as the cell the table maps the clamped one to, so m_FocusCell can differ
    // from the cell asked for. The clamp comes first, so the lookup gets a cell inside the table.
    const CPoint origin = m_pTable->GetMappingBox(cell);
    Repaint();
    m_pTable->m_FocusCell = origin;
    // The scroll reads m_FocusCell, so it follows the store. The owner is told last, when focus
    // and scroll position already agree.
    EnsureVisibleByScroll();
    if (QWidget* window = GetWindow())
        SendNotifyToOwner(window, TWN_FOCUSCELL);
}

// Returns the owner's reply, or 0 without a window, which reads like an owner that did not react.
// The record lives on this stack frame, so the owner has to copy what it wants to keep.
int CTableWnd::SendCellMove(int code, CPoint cell, unsigned key, unsigned direction)
{
    QWidget* window = GetWindow();
    if (!window)
        return 0;
    NMHDR_CELLMOVE record;
    record.hdr.from = window;
    // toUInt gives 0 for an object name that is not a number.
    record.hdr.idFrom = window->objectName().toUInt();
    record.hdr.code = code;
    record.pTable = m_pTable;
    record.col = cell.x;
    record.row = cell.y;
    record.vkey = static_cast<std::int32_t>(key);
    record.direction = static_cast<std::int32_t>(direction);
    return static_cast<int>(SendNotifyToOwner(window, code, &record));
}

// True means the host took the click. Without a window the answer is false, as if the host had
// declined it.
bool CTableWnd::ProcessClickOnCell()
{
    QWidget* window = GetWindow();
    return window && SendNotifyToOwner(window, NM_CLICK) != 0;
}

bool CTableWnd::ProcessDblClkOnCell()
{
    QWidget* window = GetWindow();
    return window && SendNotifyToOwner(window, NM_DBLCLK) != 0;
}

void CTableWnd::OnContextMenu(CPoint point)
{
    QWidget* window = GetWindow();
    if (!window)
        return;
    TABLEWND_MOUSEMSG message;
    message.point = point;
    SendNotifyToOwner(window, WM_CONTEXTMENU, &message);
}

void CTableWnd::OnRButtonDown(unsigned, CPoint) {}
void CTableWnd::OnChar(unsigned, unsigned, unsigned) {}
long CTableWnd::OnImeChar(unsigned) { return 0; }

// --- Structural changes ----------------------------------------------------------

void CTableWnd::WhenDeleteOneRow(int row)
{
    if (!m_pTable)
        return;
    const int rows = m_pTable->GetRowCount();
    CPoint& origin = m_pTable->m_ScrollOrigin;
    // With row 5 on top, deleting row 2 makes it 4, so the same rows stay in view. Deleting row 5
    // itself leaves the index alone.
    if (row < origin.y)
        --origin.y;
    // The outer max wins for a table without rows: rows - 1 is -1 there, and the origin becomes 0.
    origin.y = std::max(0, std::min(origin.y, rows - 1));
    if (m_pTable->IsHeadFreezed()) {
        CRect& frozen = m_pTable->m_FreezeArea;
        // Frozen rows 1 to 3 become 0 to 2 when row 0 goes and 1 to 2 when row 2 goes; deleting
        // row 4 leaves them alone.
        if (row < frozen.top) {
            --frozen.top;
            --frozen.bottom;
        } else if (row <= frozen.bottom) {
            --frozen.bottom;
        }
        // The lower limits differ on purpose of the empty pane: if row 0 was the one frozen row,
        // the area ends as top 0 and bottom -1, a bottom above its top.
        frozen.bottom = std::max(std::min(frozen.bottom, rows - 1), -1);
        frozen.top = std::max(0, std::min(frozen.top, rows - 1));
    }
    InitForDisp();
}

// The same steps as for a row, on the x origin and the left and right edges of the frozen area.
void CTableWnd::WhenDeleteOneCol(int col)
{
    if (!m_pTable)
        return;
    const int cols = m_pTable->GetColumnCount();
    CPoint& origin = m_pTable->m_ScrollOrigin;
    if (col < origin.x)
        --origin.x;
    origin.x = std::max(0, std::min(origin.x, cols - 1));
    if (m_pTable->IsHeadFreezed()) {
        CRect& frozen = m_pTable->m_FreezeArea;
        if (col < frozen.left) {
            --frozen.left;
            --frozen.right;
        } else if (col <= frozen.right) {
            --frozen.right;
        }
        frozen.right = std::max(std::min(frozen.right, cols - 1), -1);
        frozen.left = std::max(0, std::min(frozen.left, cols - 1));
    }
    InitForDisp();
}

void CTableWnd::WhenInsertOneRow(int row)
{
    if (!m_pTable)
        return;
    CRect& frozen = m_pTable->m_FreezeArea;
    // A row inserted inside the pane joins it: frozen rows 0 to 1 with an insert at 1 become 0 to
    // 2.
    if (m_pTable->IsHeadFreezed() && frozen.top <= row && row <= frozen.bottom)
        ++frozen.bottom;
    // An insert at the top row itself also counts: with origin 5 and row 5 the origin becomes 6.
    if (m_pTable->m_ScrollOrigin.y >= row)
        ++m_pTable->m_ScrollOrigin.y;
    InitForDisp();
}

void CTableWnd::WhenInsertOneCol(int col)
{
    if (!m_pTable)
        return;
    CRect& frozen = m_pTable->m_FreezeArea;
    if (m_pTable->IsHeadFreezed() && frozen.left <= col && col <= frozen.right)
        ++frozen.right;
    if (m_pTable->m_ScrollOrigin.x >= col)
        ++m_pTable->m_ScrollOrigin.x;
    InitForDisp();
}

// --- The table's events ------------------------------------------------------------

void TableWndTableEventListener::OnEventDeleteRow(ZelkorTable::EventDeleteRow* event)
{
    if (!m_pWnd || !event)
        return;
    // The scroll origin and frozen area are corrected before the repaint is asked for.
    m_pWnd->WhenDeleteOneRow(event->GetRow());
    m_pWnd->Repaint();
}

void TableWndTableEventListener::OnEventInsertRow(ZelkorTable::EventInsertRow* event)
{
    if (!m_pWnd || !event)
        return;
    m_pWnd->WhenInsertOneRow(event->GetRow());
    m_pWnd->Repaint();
}

void TableWndTableEventListener::OnEventDeleteCol(ZelkorTable::EventDeleteCol* event)
{
    if (!m_pWnd || !event)
        return;
    m_pWnd->WhenDeleteOneCol(event->GetCol());
    m_pWnd->Repaint();
}

void TableWndTableEventListener::OnEventInsertCol(ZelkorTable::EventInsertCol* event)
{
    if (!m_pWnd || !event)
        return;
    m_pWnd->WhenInsertOneCol(event->GetCol());
    m_pWnd->Repaint();
}

// Moves no origin or pane, so the event itself is not read.
void TableWndTableEventListener::OnEventMiscTableDesign(ZelkorTable::EventMiscTableDesign*)
{
    if (m_pWnd)
        m_pWnd->Repaint();
}

void TableWndTableEventListener::OnEventCellValueChanged(ZelkorTable::EventCellValueChanged* event)
{
    // The event's table is compared with the window's own. Repaint is called without naming the
    // cell.
    if (m_pWnd && event && event->GetTable() == m_pWnd->GetTable())
        m_pWnd->Repaint();
}

void TableWndTableEventListener::OnEventDelFloatRow(ZelkorTable::EventDelFloatRow* event)
{
    if (!m_pWnd || !event)
        return;
    // A deleted float row shifts the scroll origin and frozen area just as an ordinary deleted row
    // does.
    m_pWnd->WhenDeleteOneRow(event->GetRow());
    m_pWnd->Repaint();
}
