/*
 * Turns command IDs, menu choices, keys and document hints into edits of the view's current table.
 * Enabling and execution are split: the update handlers look at the focus row and the read-only
 * flag, and the row handlers then test the float area again and say why they refuse. The handlers
 * work on m_pCurrentTable and its focus cell, change the rows first, and repaint last. Where the
 * unit may have to be read again, a CUnitDataGuard is asked first and its refusal ends the
 * command. Audit hints come in through OnUpdate and may switch the child frame to another table
 * before a cell is selected.
 */
#include "client/tableviews/InputBaseView.h"

#include <list>
#include <memory>
#include <string>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

#include "client/document/QuorbinDoc.h"
#include "client/document/UnitDataGuard.h"
#include "client/tableviews/ViewFrameHost.h"
#include "client/tableviews/AuditCellHints.h"
#include "client/tableviews/TableNumberDialogs.h"
#include "client/tableviews/InputChildFrame.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/qt/CommandRouter.h"
#include "report/database/FhDBFDatabase.h"
#include "report/unit/ITreeNodeBuilder.h"
#include "table/Table.h"
#include "table/TableModel.h"
#include "table/grid/TableWndNotify.h"

namespace Quarne {

CInputBaseView::CInputBaseView(CBaseDoc* document, QWidget* parent) : CBaseView(document, parent)
{
    m_bDataEntry = 1;
    AddFloatRowCommands();
}

// The cast gives null for a document of another class as well as for none, so callers test the
// result before use.
CQuorbinDoc* CInputBaseView::GetQuorbinDoc() const
{
    return dynamic_cast<CQuorbinDoc*>(GetDocument());
}

// Null when the view sits in a frame of another class; ShowAuditMarks can then select a cell only
// in the table already shown.
CInputChildFrame* CInputBaseView::GetInputFrame() const
{
    return dynamic_cast<CInputChildFrame*>(GetChildFrame());
}

int CInputBaseView::FocusRow() const
{
    return m_pCurrentTable != nullptr ? m_pCurrentTable->m_FocusCell.y : -1;
}

bool CInputBaseView::CanAppendRows()
{
    CTable* table = m_pCurrentTable;
    // Reading the row before the null test does no harm: FocusRow gives -1 without a table, and
    // the condition below stops at the table test.
    const int row = FocusRow();
    return table != nullptr && table->IsFloatTable() && (table->IsFloatRow(row) || table->IsFloatTemplRow(row)) &&
           !IsReadOnly();
}

bool CInputBaseView::CanDeleteRows()
{
    CTable* table = m_pCurrentTable;
    return table != nullptr && table->IsFloatTable() && table->IsFloatRow(FocusRow()) && !IsReadOnly();
}

// Two failures have two messages: fixedMessage when there is no table or it is not a float table,
// outsideMessage when the focus row lies outside the float area. The insert commands pass
// templateAllowed as true, so the template row can be a starting point for new rows; the delete
// commands pass false, so it cannot be their target.
bool CInputBaseView::CheckFloatTable(const char* fixedMessage, const char* outsideMessage, bool templateAllowed)
{
    CTable* table = m_pCurrentTable;
    if (table == nullptr || !table->IsFloatTable()) {
        (void)MessageBox(fixedMessage, {}, MB_OK);
        return false;
    }
    const int row = FocusRow();
    if (!table->IsFloatRow(row) && !(templateAllowed && table->IsFloatTemplRow(row))) {
        (void)MessageBox(outsideMessage, {}, MB_OK);
        return false;
    }
    return true;
}

// An empty unit key, no tree builder and a key the tree does not know all give false.
bool CInputBaseView::HasSubordinateUnits()
{
    CQuorbinDoc* doc = GetQuorbinDoc();
    if (doc == nullptr || doc->GetCurrentUnitKey().empty())
        return false;
    IUnitTreeBuilder* builder = doc->GetUnitTreeBuilder();
    const ITreeNodeBuilder::Node* node = builder != nullptr ? builder->GetNode(doc->GetCurrentUnitKey().c_str()) : nullptr;
    return node != nullptr && !node->children.empty();
}

void CInputBaseView::AddFloatRowCommands()
{
    AddCommand(40795, [this] { OnAppendFloatRow(); });
    AddCommand(40314, [this] { OnInsertFloatRows(); });
    AddCommand(40394, [this] { OnDeleteFloatRow(); });
    AddCommand(40315, [this] { OnDeleteFloatRows(); });
    AddCommand(120, [this] { OnExtractSubordinateData(); });
    // Only under the main frame; elsewhere the items stay as they are.
    const auto appendState = [this](CommandState& s) {
        if (GetMainFrame() != nullptr)
            s.Enable(CanAppendRows());
    };
    const auto deleteState = [this](CommandState& s) {
        if (GetMainFrame() != nullptr)
            s.Enable(CanDeleteRows());
    };
    AddUpdate(40795, appendState);
    AddUpdate(40314, appendState);
    AddUpdate(40394, deleteState);
    AddUpdate(40315, deleteState);
    // The focus row plays no part here, since the extraction concerns the whole table.
    // HasSubordinateUnits stands last, so the tree is searched only for an editable float table.
    AddUpdate(120, [this](CommandState& s) {
        s.Enable(m_pCurrentTable != nullptr && m_pCurrentTable->IsFloatTable() && !IsReadOnly() &&
                 HasSubordinateUnits());
    });
}

void CInputBaseView::ReloadUnitTables()
{
    CQuorbinDoc* doc = GetQuorbinDoc();
    if (doc == nullptr)
        return;
    m_pCurrentTable = doc->GetCurrentTable() != nullptr ? doc->GetCurrentTable() : GetEmptyTable();
    // Clearing comes before the key test, so that without a current unit the tables end up empty
    // and not filled with the values of the last one.
    doc->ClearAllTables();
    if (!doc->GetCurrentUnitKey().empty()) {
        (void)doc->LoadUnitData();
        m_bReadOnly = doc->GetOptions().bBrowseStatus != 0 ? 1 : 0;
    } else {
        // Without a unit there is no key to enter data under, so the view is locked.
        m_bReadOnly = 1;
    }
}

void CInputBaseView::OnAppendFloatRow()
{
    if (!CheckFloatTable("非浮动表不能增加行", "只能在浮动区域增加行!", true))
        return;
    setFocus();
    CTable* table = m_pCurrentTable;
    // Kept for the second attempt, which must insert at the row the user chose even if reading the
    // unit again moves the focus cell.
    const int focus = FocusRow();
    int row = table->InsertFloatRow(focus, 1, 1);
    if (row == -1) {
        // The model may have lost its unit: once more after the unit's data
        // are read again, which asks to save edits first. A refusal ends
        // the command.
        if (CQuorbinDoc* doc = GetQuorbinDoc()) {
            doc->SetAddingUnit(0);
            // The guard lives to the end of this block, so its destructor has run before the
            // second InsertFloatRow below. Declared outside the block, it would still be open
            // during that attempt.
            CUnitDataGuard guard(doc);
            if (!guard.IsAllowed())
                return;
        }
        // Reading the unit again can give the view another table, in which the remembered row
        // would mean something else.
        if (m_pCurrentTable != table)
            return;
        row = table->InsertFloatRow(focus, 1, 1);
        if (row == -1)
            return;
    }
    table->m_FocusCell.y = row;
    // The rectangle holds cell indexes with both ends included, so one cell has equal corners:
    // column 3 and new row 12 give (3, 12, 3, 12). OnDeleteFloatRows counts its rows by the same
    // rule.
    table->m_SelectedRange = CRect(table->m_FocusCell.x, row, table->m_FocusCell.x, row);
    GoToCell(table->m_FocusCell.x, row);
    RepaintView();
}

void CInputBaseView::OnInsertFloatRows()
{
    if (!CheckFloatTable("非浮动表不能增加行", "只能在浮动区域增加行!", true))
        return;
    CDlgInputNumber dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    // Set after the dialog has closed, so that the user does not answer it under a wait cursor.
    CWaitCursor wait;
    (void)m_pCurrentTable->InsertFloatRow(FocusRow(), dialog.m_nCount, dialog.m_nInsertAfter);
    QApplication::beep();
    RepaintView();
}

void CInputBaseView::OnDeleteFloatRow()
{
    if (!CheckFloatTable("非浮动表不能删行", "只能删除浮动的行!", false))
        return;
    setFocus();
    CTable* table = m_pCurrentTable;
    const int row = FocusRow();
    // A subtotal row of an LKX table is refused without a word.
    if (table->GetRowProperty(row, "isLKX") == "true")
        return;
    if (table->DeleteFloatRow(row, 1) == -1)
        return;
    setFocus();
    const int rows = table->GetRowCount();
    // The count is taken after the deletion. Deleting row 4 of 10 keeps the focus at 4, where the
    // following row now stands; deleting the last row, 9, leaves 9 rows and moves the focus to 8.
    const int focus = row < rows ? row : rows - 1;
    table->m_SelectedRange = CRect(table->m_FocusCell.x, focus, table->m_FocusCell.x, focus);
    GoToCell(table->m_FocusCell.x, focus);
    RepaintView();
}

void CInputBaseView::OnDeleteFloatRows()
{
    if (!CheckFloatTable("非浮动表不能删除行", "只能删除浮动的行!", false))
        return;
    CWaitCursor wait;
    CTable* table = m_pCurrentTable;
    CRect area = table->m_SelectedRange;
    // A selection drawn upwards can have its top below its bottom; the loop would then check
    // nothing and the row count would be wrong. Rows 9 to 6 become 6 to 9, which gives a count of
    // 4. The copy is turned, not the table's own range.
    area.NormalizeRect();
    // Rows past the table are no float rows either.
    for (int row = area.top; row <= area.bottom; ++row) {
        // The whole range is checked before any row goes, so one refused row cancels the command
        // with the table unchanged. The bounds come first because the other two tests need an
        // existing row.
        if (row < 0 || row >= table->GetRowCount() || !table->IsFloatRow(row) ||
            table->GetRowProperty(row, "isLKX") == "true") {
            QApplication::beep();
            (void)MessageBox("选择的区域中有非浮动行或类款项合计行，不能删除!", {}, MB_OK);
            return;
        }
    }
    (void)table->DeleteFloatRow(area.top, area.bottom - area.top + 1);
    RepaintView();
}

void CInputBaseView::OnExtractSubordinateData()
{
    if (MessageBox("确认提取下级单位浮动表数据吗？", {}, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CQuorbinDoc* doc = GetQuorbinDoc();
    CTable* table = m_pCurrentTable;
    if (doc == nullptr || table == nullptr || doc->GetCurrentDatabase() == nullptr || doc->GetCurrentUnitKey().empty())
        return;
    IUnitTreeBuilder* builder = doc->GetUnitTreeBuilder();
    const ITreeNodeBuilder::Node* node = builder != nullptr ? builder->GetNode(doc->GetCurrentUnitKey().c_str()) : nullptr;
    if (node == nullptr)
        return;
    // The codes of the direct children are copied before the guard is built; no tree node is used
    // after this loop.
    std::list<std::string> children;
    for (const auto& child : node->children)
        children.push_back(child->code);
    // The appended rows reach the table when the guard reads the unit
    // again; edits are saved or dropped by the user's word first.
    CUnitDataGuard guard(doc);
    if (!guard.IsAllowed())
        return;
    doc->GetCurrentDatabase()->AppendFloatTable(table, doc->GetCurTaskTime(), doc->GetCurrentUnitKey().c_str(),
                                                children);
    // The guard is still open here and ends after the repaint, so the model is loaded at this
    // point for the repaint to show the new rows.
    if (ZelkorTable::TableModel* model = table->GetTableModel())
        (void)model->Load(doc->GetCurrentUnitKey().c_str());
    RepaintView();
}

void CInputBaseView::ShowAuditMarks(long hint, void* hintObject)
{
    CFhBaseDoc* doc = GetTaskDocument();
    if (doc == nullptr || hintObject == nullptr)
        return;
    const AuditCellRef* focus = nullptr;
    if (!ApplyAuditCellHint(doc->GetTables(), hint, hintObject, &focus))
        return;
    if (hint == 6 && focus != nullptr) {
        CInputChildFrame* frame = GetInputFrame();
        // A table already shown is not selected again, which spares the user the switch prompt of
        // SelectTable. If SelectTable refuses, the cell selection stays as it was, but the marks
        // are still repainted.
        const bool shown = focus->m_pTable == m_pCurrentTable || (frame != nullptr && frame->SelectTable(focus->m_pTable));
        if (shown)
            (void)SelectCellArea(focus->m_nCol, focus->m_nRow);
    }
    RepaintView();
}

void CInputBaseView::OnUpdate(CDocView* sender, long hint, void* hintObject)
{
    CBaseView::OnUpdate(sender, hint, hintObject);
    switch (hint) {
    case 5:
    case 6:
        ShowAuditMarks(hint, hintObject);
        break;
    case 7:
        ShowEmptyTable();
        break;
    default:
        break;
    }
}

// The menu is built anew for each call, so the state of 40542 fits the table current at that
// moment. Menu and actions carry their IDs as object names.
QMenu* CInputBaseView::CreateInputMenu(QWidget* parent)
{
    static const struct {
        unsigned id;
        const char* text;
    } items[] = {{32786, "清除内容(&D)"}, {57635, "剪切(&T)"},     {57634, "复制(&C)"},
                 {57637, "粘贴(&P)"},     {40387, "作图(&D)"},     {40533, "数据透视(&V)"},
                 {40542, "类款项数据透视(&L)"}};
    static const struct {
        unsigned id;
        const char* text;
    } directions[] = {{32791, "向下"}, {32790, "向上"}, {32792, "向左"}, {32793, "向右"}, {32789, "自动控制"}};
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("1000"));
    const auto add = [this](QMenu* to, unsigned id, const char* text) {
        QAction* action = to->addAction(QString::fromUtf8(text));
        action->setObjectName(QString::number(id));
        QObject::connect(action, &QAction::triggered, this, [this, id] {
            // The router of the main frame takes the command where there is one; a view without
            // that frame runs its own handler.
            if (CViewFrameHost* frame = GetMainFrame())
                (void)frame->GetRouter().Execute(id, CommandSource::User);
            else
                (void)OnCommand(id);
        });
        return action;
    };
    for (const auto& item : items) {
        QAction* action = add(menu, item.id, item.text);
        if (item.id == 40542) {
            const Properties* properties = m_pCurrentTable != nullptr ? m_pCurrentTable->GetProperties() : nullptr;
            action->setEnabled(properties != nullptr && properties->GetBool("lkx.checked", false));
        }
    }
    QMenu* guide = menu->addMenu(QStringLiteral("录入导向(&R)"));
    for (const auto& item : directions)
        (void)add(guide, item.id, item.text);
    return menu;
}

long CInputBaseView::OnChildNotify(const NotifyHeader& header, void* record)
{
    if (header.idFrom == kEditWndId && header.code == WM_CONTEXTMENU && record != nullptr) {
        const auto* mouse = static_cast<const TABLEWND_MOUSEMSG*>(record);
        // exec returns when the menu has closed, and the pointer then deletes it. With the view as
        // its only owner, a menu would be left behind by each right click until the view itself
        // goes.
        std::unique_ptr<QMenu> menu(CreateInputMenu(this));
        (void)menu->exec(QPoint(mouse->point.x, mouse->point.y));
        return 1;
    }
    return CBaseView::OnChildNotify(header, record);
}

void CInputBaseView::keyPressEvent(QKeyEvent* event)
{
    // F6: the audit pane goes to its next message; the key goes on.
    if (event->key() == Qt::Key_F6)
        if (CViewFrameHost* frame = GetMainFrame())
            (void)frame->GetRouter().Execute(40901, CommandSource::Code);
    CBaseView::keyPressEvent(event);
}

}  // namespace Quarne
