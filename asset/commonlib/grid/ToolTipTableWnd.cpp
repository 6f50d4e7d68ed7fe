/*
 * Adds an edit menu, select-all, a statistics box and audit marks to the table editing window.
 * After creation the window's command hook is this object: its own focus notices are handled here,
 * while other notices and child commands go to the nearest hook above. SetAuitResult takes
 * ownership of a result, flags its cells and fills a map from position to entry; focus changes
 * then use that map to recolour cells and to show or hide the tooltip. The map holds plain
 * pointers into the result, so the two have to be replaced and cleared together.
 */
#include "asset/commonlib/grid/ToolTipTableWnd.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QToolTip>
#include <QWidget>

#include "asset/commonlib/grid/DlgShowTableCol.h"
#include "platform/text/Format.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/grid/TableWndNotify.h"

namespace Tessilon {

namespace {

// The owner the window reported to before this window took its notices:
// the nearest ancestor that handles them.
CommandHook* ToolTipOwner(QWidget* window)
{
    // The search starts at the parent, since the window's own hook is this object after OnCreate;
    // starting at the window could hand a notice back to the handler that is passing it on.
    QWidget* parent = window ? window->parentWidget() : nullptr;
    if (!parent)
        return nullptr;
    if (auto* hook = dynamic_cast<CommandHook*>(parent))
        return hook;
    return FindCommandHook(parent);
}

// The table's cell for writing its run flags; null outside the table.
CCell* AuditCellAt(CTable* table, int row, int col)
{
    return table && table->GetCellPtr(row, col) ? &table->GetCell(row, col) : nullptr;
}

}  // namespace

CToolTipTableWnd::CToolTipTableWnd()
{
    AddCommand(ID_EDIT_SELECT_ALL, [this] { OnEditSelectAll(); });
    AddCommand(ID_EDIT_COUNT, [this] { OnEditCount(); });
    AddUpdate(ID_EDIT_UNDO, [this](CommandState& state) { state.Enable(GetTable() && GetTable()->CanUndo()); });
    AddUpdate(ID_EDIT_REDO, [this](CommandState& state) { state.Enable(GetTable() && GetTable()->CanRedo()); });
}

CToolTipTableWnd::~CToolTipTableWnd()
{
    // The flags live in the table's cells, not in this object, so they are taken off here; a table
    // still attached has to be alive at this point.
    ClearAuitResult();
    // A window that lives on would otherwise keep a hook to a destroyed object.
    if (QWidget* window = GetWindow())
        SetCommandHook(window, nullptr);
}

int CToolTipTableWnd::OnCreate()
{
    if (CTableEditWnd::OnCreate() != 0)
        return -1;
    // The window's own notices come here first: the focus change is ours,
    // the rest go on to the owner.
    if (QWidget* window = GetWindow())
        SetCommandHook(window, this);
    return 0;
}

long CToolTipTableWnd::OnChildNotify(const NotifyHeader& header, void* record)
{
    if (header.code == TWN_FOCUSCELL && header.from == GetWindow()) {
        OnFocusCellChanged();
        return 0;
    }
    CommandHook* owner = ToolTipOwner(GetWindow());
    return owner ? owner->OnChildNotify(header, record) : 0;
}

bool CToolTipTableWnd::OnChildCommand(QWidget* from, unsigned id, int code)
{
    CommandHook* owner = ToolTipOwner(GetWindow());
    return owner && owner->OnChildCommand(from, id, code);
}

QMenu* CToolTipTableWnd::NewEditMenu()
{
    auto* menu = new QMenu(QStringLiteral("编辑(&E)"));
    menu->setObjectName(QStringLiteral("2009"));
    CTable* table = GetTable();
    // A missing table counts as read-only, so the && in the undo, redo and paste tests stops
    // before table is used.
    const bool readOnly = !table || table->IsReadOnly();
    // The edges are inclusive: one selected cell has left equal to right and top equal to bottom,
    // which disables the count, while columns 2 to 4 of one row enable it.
    const CRect area = table ? table->m_SelectedRange : CRect();
    const struct {
        unsigned id;
        const char* text;
        const char* keys;
    } entries[] = {{ID_EDIT_UNDO, "撤销", "Ctrl+Z"},      {ID_EDIT_REDO, "恢复", "Ctrl+Y"}, {0, nullptr, nullptr},
                   {ID_EDIT_COPY, "复制", "Ctrl+C"},      {ID_EDIT_PASTE, "粘贴", "Ctrl+V"},
                   {ID_EDIT_SELECT_ALL, "全选", "Ctrl+A"}, {0, nullptr, nullptr},
                   {ID_EDIT_COUNT, "统计", "Ctrl+T"}};
    for (const auto& entry : entries) {
        if (!entry.id) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromUtf8(entry.text) + '\t' + QString::fromLatin1(entry.keys));
        action->setObjectName(QString::number(entry.id));
        bool enabled = true;
        if (entry.id == ID_EDIT_UNDO)
            enabled = !readOnly && table->CanUndo();
        else if (entry.id == ID_EDIT_REDO)
            enabled = !readOnly && table->CanRedo();
        else if (entry.id == ID_EDIT_PASTE)
            enabled = !readOnly && table->IsCellEditable(table->m_FocusCell.y, table->m_FocusCell.x);
        else if (entry.id == ID_EDIT_COUNT)
            enabled = !(area.left == area.right && area.top == area.bottom);
        action->setEnabled(enabled);
        const unsigned id = entry.id;
        // The menu is the connection's context, so the connection ends when the caller deletes the
        // menu. The id is captured by value because entry is gone by the time an action fires.
        QObject::connect(action, &QAction::triggered, menu, [this, id] { OnCommand(id); });
    }
    return menu;
}

void CToolTipTableWnd::OnRButtonDown(unsigned flags, CPoint point)
{
    QWidget* window = GetWindow();
    if (window) {
        QMenu* menu = NewEditMenu();
        menu->exec(window->mapToGlobal(QPoint(point.x, point.y)));
        delete menu;
    }
    // The base passes the click on with the point in screen pixels.
    const QPoint screen = window ? window->mapToGlobal(QPoint(point.x, point.y)) : QPoint(point.x, point.y);
    CTableEditWnd::OnRButtonDown(flags, CPoint(screen.x(), screen.y()));
}

void CToolTipTableWnd::OnEditSelectAll()
{
    CTable* table = GetTable();
    if (!table)
        return;
    // Right and bottom are last indexes, not counts: 5 columns and 10 rows give (0, 0, 4, 9).
    table->m_SelectedRange = CRect(0, 0, table->GetColumnCount() - 1, table->GetRowCount() - 1);
    if (QWidget* window = GetWindow())
        window->update();
}

void CToolTipTableWnd::OnEditCount()
{
    CTable* table = GetTable();
    if (!table)
        return;
    CDlgTongji box(GetWindow());
    box.Compute(*table);
    box.DoModal();
}

void CToolTipTableWnd::SetAuitResult(CAuditResult* result)
{
    // Passing the result already held is allowed: release lets go of it first, or the reset inside
    // ClearAuitResult would delete the object about to be marked again.
    std::unique_ptr<CAuditResult> next(result == m_pAuditResult.get() ? m_pAuditResult.release() : result);
    // The marks of the result before leave their cells first.
    ClearAuitResult();
    m_pAuditResult = std::move(next);
    if (!result)
        return;
    for (const auto* list : {&result->getErrors(), &result->getWarnings()})
        for (const CAuditResult::AuditInfo* entry : *list) {
            if (!entry)
                continue;
            for (const auto& ref : entry->m_cells) {
                CCell* cell = AuditCellAt(GetTable(), ref->m_nRow, ref->m_nCol);
                // Cells outside the table are left out.
                if (!cell)
                    continue;
                cell->SetAuditErrorFlag(2);
                // The assignment replaces an earlier entry. Errors are walked before warnings, so
                // a cell that both name answers with the warning's message.
                m_auditCells[{ref->m_nRow, ref->m_nCol}] = entry;
            }
        }
    // The focus may already be on a marked cell, so its highlight and message are set here without
    // waiting for a focus notice.
    if (GetTable() && IsAuditCell(GetTable()->m_FocusCell)) {
        SetFocusCellColor(GetTable()->m_FocusCell, 1);
        ShowAuditMessage(GetTable()->m_FocusCell);
    }
    // The marks show at once, not at the next click.
    if (QWidget* window = GetWindow())
        window->update();
}

void CToolTipTableWnd::ClearAuitResult()
{
    // The map is what finds the flagged cells again, so the flags go back to 0 before it is
    // cleared.
    for (const auto& [cell, entry] : m_auditCells)
        if (CCell* marked = AuditCellAt(GetTable(), cell.first, cell.second))
            marked->SetAuditErrorFlag(0);
    const bool marked = !m_auditCells.empty();
    m_auditCells.clear();
    m_pAuditResult.reset();
    HideAuditMessage();
    if (QWidget* window = GetWindow(); window && marked)
        window->update();
}

bool CToolTipTableWnd::IsAuditCell(CPoint cell) const
{
    return m_auditCells.count({cell.y, cell.x}) != 0;
}

std::string CToolTipTableWnd::GetAuditMsg(CPoint cell) const
{
    const auto found = m_auditCells.find({cell.y, cell.x});
    return found == m_auditCells.end() ? std::string() : found->second->m_strMsg;
}

void CToolTipTableWnd::SetFocusCellColor(CPoint cell, int flag)
{
    const auto found = m_auditCells.find({cell.y, cell.x});
    if (found == m_auditCells.end() || !GetTable())
        return;
    // The whole entry is recoloured, not just the given cell: when an entry names (2, 1) and (2,
    // 3), focus on either one changes both.
    for (const auto& ref : found->second->m_cells) {
        CCell* marked = AuditCellAt(GetTable(), ref->m_nRow, ref->m_nCol);
        if (!marked)
            continue;
        marked->SetAuditErrorFlag(0);
        marked->SetAuditErrorFlag(flag);
        InvalidateBoxOnCell(CPoint(ref->m_nCol, ref->m_nRow));
    }
}

void CToolTipTableWnd::OnFocusCellChanged()
{
    CTable* table = GetTable();
    if (!table)
        return;
    const CPoint focus = table->m_FocusCell;
    // The old entry goes back to 2 before the new one is set to 1. When both cells belong to one
    // entry, the reverse order would leave the focused entry at 2. Row -1 means that no focus has
    // been recorded yet.
    if (m_ptPrevFocus.y != -1 && !(m_ptPrevFocus == focus))
        SetFocusCellColor(m_ptPrevFocus, 2);
    if (IsAuditCell(focus)) {
        // A further notice for the same cell hides the message, and later ones keep it hidden;
        // here it shows again once the focus has gone elsewhere and come back.
        if (focus == m_ptPrevFocus) {
            HideAuditMessage();
        } else {
            SetFocusCellColor(focus, 1);
            ShowAuditMessage(focus);
        }
    } else {
        HideAuditMessage();
    }
    m_ptPrevFocus = focus;
}

void CToolTipTableWnd::ShowAuditMessage(CPoint cell)
{
    // The message is text, never markup of its own.
    const QString message = QString::fromStdString(GetAuditMsg(cell)).toHtmlEscaped();
    // The text is kept before the window is checked, so GetShownTip answers without a window too.
    m_strShownTip = QStringLiteral("错误信息:<br><hr color=red><br><font color=black>%1</font>").arg(message).toStdString();
    QWidget* window = GetWindow();
    if (!window)
        return;
    const CRect rect = GetClientRectFromPoint(cell);
    const QPoint at = window->mapToGlobal(QPoint((rect.left + rect.right) / 2, rect.top));
    QToolTip::showText(at, QString::fromStdString(m_strShownTip), window);
}

void CToolTipTableWnd::HideAuditMessage()
{
    m_strShownTip.clear();
    QToolTip::hideText();
}

CRect CToolTipTableWnd::GetClientRectFromPoint(CPoint cell)
{
    CTable* table = GetTable();
    QWidget* window = GetWindow();
    if (!table || !window)
        return CRect();
    const CRect client(0, 0, window->width(), window->height());
    const CRect cells = table->CellsOfCell(cell);
    CRect scrolling;
    // A cell that starts left of or above the scrolling part (quadrant 4) gets the default
    // rectangle.
    if (!GetCellsInQuadrant(4, &scrolling) || cells.left < scrolling.left || cells.top < scrolling.top)
        return CRect();
    CRect rect = table->GetRectOnCells(cells);
    CSize offset;
    GetOffsetSizeInQuadrant(4, offset);
    // The scroll offset is taken off in logical units, so this has to come before Tbl_LPtoDP
    // converts the rectangle to device units.
    rect.left -= offset.cx;
    rect.right -= offset.cx;
    rect.top -= offset.cy;
    rect.bottom -= offset.cy;
    Tbl_LPtoDP(&rect);
    if (rect.right < 0)
        rect.right = client.right;
    if (rect.bottom < 0)
        rect.bottom = client.bottom;
    // Widens the rectangle by 4 on each side and cuts it at the window: in a window 800 wide, 2 to
    // 798 becomes 0 to 800, not -2 to 802.
    rect = CRect(std::max(rect.left - 4, client.left), std::max(rect.top - 4, client.top),
                 std::min(rect.right + 4, client.right), std::min(rect.bottom + 4, client.bottom));
    return rect;
}

}  // namespace Tessilon
