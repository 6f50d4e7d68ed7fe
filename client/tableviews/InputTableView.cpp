/*
 * Carries out the data-entry commands on the current table: calculating, auditing, finding,
 * replacing and sorting float rows. The constructor registers the commands by ID, some with a
 * state that enables them, and the handlers work on m_pCurrentTable and the document's current
 * unit. Notifications of the grid come in beside them: Return at the end of the float rows appends
 * a row, and a focus move refreshes the frame's cell information. One listener serves every table
 * bound here and is taken off again before the view goes.
 */
#include "client/tableviews/InputTableView.h"

#include <QAction>
#include <QDialog>
#include <QKeySequence>

#include "client/document/QuorbinDoc.h"
#include "client/document/UnitDataGuard.h"
#include "client/tableviews/ViewFrameHost.h"
#include "client/tableviews/DlgReplace.h"
#include "client/tableviews/FloatTableDialogs.h"
#include "client/tableviews/InputChildFrame.h"
#include "client/tableviews/TableModelEventListener.h"
#include "client/tableviews/ToolFindDlg.h"
#include "common/config/Config.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/qt/CommandRouter.h"
#include "report/task/DfFhTaskInfo.h"
#include "table/Table.h"
#include "table/TableModel.h"
#include "table/grid/TableEditWnd.h"
#include "table/grid/TableWndNotify.h"

namespace Quarne {

CInputTableView::CInputTableView(CBaseDoc* document, QWidget* parent)
    : CCorpTableView(document, parent), m_pListener(std::make_unique<CTableModelEventListener>())
{
    AddInputCommands();
    auto* find = new QAction(this);
    find->setObjectName(QStringLiteral("40286"));
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // The shortcut works while the focus is in the view or one of its children, such as the grid,
    // and not elsewhere in the window.
    find->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(find, &QAction::triggered, this, [this] { OnFind(); });
    addAction(find);
}

CInputTableView::~CInputTableView()
{
    // The listener is a member and dies after this body, so the tables must let go of it now; they
    // would otherwise be left with a dangling pointer.
    RemoveListeners();
}

// Goes through all the document's tables, not just the current one, because BindTable leaves the
// listener on each table shown before.
void CInputTableView::RemoveListeners()
{
    if (CFhBaseDoc* doc = GetTaskDocument())
        for (CTable* table : doc->GetTables())
            table->RemoveEventListener(m_pListener.get());
}

void CInputTableView::AddInputCommands()
{
    AddCommand(40670, [this] { OnCalculateTable(); });
    AddCommand(32846, [this] { OnAuditTable(); });
    AddCommand(40663, [this] { OnAuditAllTables(); });
    AddCommand(40286, [this] { OnFind(); });
    AddCommand(57641, [this] { OnReplace(); });
    AddCommand(40311, [this] { OnSortFloatRows(); });
    // Both audit commands share this state: the browse option off, a mode other than 3 and a
    // current unit. Calculation and sorting below ask IsReadOnly in place of the option.
    const auto auditState = [this](CommandState& s) {
        CQuorbinDoc* doc = GetQuorbinDoc();
        s.Enable(doc != nullptr && doc->GetOptions().bBrowseStatus == 0 && doc->GetMode() != 3 &&
                 !doc->GetCurrentUnitKey().empty());
    };
    AddUpdate(32846, auditState);
    AddUpdate(40663, auditState);
    AddUpdate(40670, [this](CommandState& s) {
        CQuorbinDoc* doc = GetQuorbinDoc();
        s.Enable(doc != nullptr && doc->GetMode() != 3 && !doc->GetCurrentUnitKey().empty() && !IsReadOnly());
    });
    AddUpdate(40311, [this](CommandState& s) {
        CQuorbinDoc* doc = GetQuorbinDoc();
        s.Enable(doc != nullptr && m_pCurrentTable != nullptr && !IsEmptyTable(m_pCurrentTable) && !IsReadOnly() &&
                 m_pCurrentTable->IsFloatTable() && !doc->GetCurrentUnitKey().empty());
    });
}

void CInputTableView::OnInitialUpdate()
{
    CCorpTableView::OnInitialUpdate();
    if (CQuorbinDoc* doc = GetQuorbinDoc())
        SetFrameCaption(doc->GetTaskInfo().getName());
}

void CInputTableView::OnUpdate(CDocView* sender, long hint, void* hintObject)
{
    CQuorbinDoc* doc = GetQuorbinDoc();
    // In other modes the hint is dropped and the base view never sees it; the scroll to the cell
    // below still runs.
    if (doc != nullptr && (doc->GetMode() == 1 || doc->GetMode() == 3))
        CCorpTableView::OnUpdate(sender, hint, hintObject);
    GetEditWnd()->EnsureVisibleByScroll();
}

void CInputTableView::BindTable()
{
    CCorpTableView::BindTable();
    if (m_pCurrentTable != nullptr && !IsEmptyTable(m_pCurrentTable))
        m_pCurrentTable->AddEventListener(m_pListener.get());
}

// Return is used up here and does not reach the base class. For a focus move the base class goes
// first, so the frame reads the cell information after the view has dealt with the move.
long CInputTableView::OnChildNotify(const NotifyHeader& header, void* record)
{
    if (header.idFrom == kEditWndId && header.code == TWN_RETURN && record != nullptr) {
        const auto* move = static_cast<const NMHDR_CELLMOVE*>(record);
        OnReturnInCell(move->col, move->row);
        return 0;
    }
    const long result = CCorpTableView::OnChildNotify(header, record);
    if (header.idFrom == kEditWndId && header.code == TWN_FOCUSCELL)
        if (CInputChildFrame* frame = GetInputFrame())
            frame->UpdateCellInfo();
    return result;
}

// Appends a float row only when Return is pressed in the last cell of the last row of a float
// block. In a table of 5 columns that is column 4; column 3 does nothing.
void CInputTableView::OnReturnInCell(int col, int row)
{
    CTable* table = m_pCurrentTable;
    if (table == nullptr || table->IsReadOnly() || row < 0 || row >= table->GetRowCount())
        return;
    // The template row counts too, so a block with no rows yet can get its first one this way.
    if (!table->IsFloatRow(row) && !table->IsFloatTemplRow(row))
        return;
    if (col + 1 != table->GetColumnCount())
        return;
    // A float row below means that this is not the end of the block. The row count is tested
    // first, so that the last row of the table does not ask about a row beyond it.
    if (row + 1 < table->GetRowCount() && table->IsFloatRow(row + 1))
        return;
    OnAppendFloatRow();
}

void CInputTableView::OnCalculateTable()
{
    CQuorbinDoc* doc = GetQuorbinDoc();
    if (doc == nullptr || doc->GetCurrentUnitKey().empty() || m_pCurrentTable == nullptr ||
        IsEmptyTable(m_pCurrentTable))
        return;
    CWaitCursor wait;
    doc->CalculateTable(m_pCurrentTable->GetTableID().c_str());
    RepaintView();
    // Figures that did not change would show no sign of the run.
    if (CViewFrameHost* frame = GetMainFrame())
        frame->SetStatusPaneText(0, "运算完成");
}

void CInputTableView::OnAuditTable()
{
    CQuorbinDoc* doc = GetQuorbinDoc();
    if (doc == nullptr || m_pCurrentTable == nullptr || IsEmptyTable(m_pCurrentTable))
        return;
    const Config* config = doc->GetConfig();
    // The setting is off unless the config says otherwise. The calculation has to be sent before
    // the audit, which would otherwise judge the figures as they stood.
    if (config != nullptr && config->GetBool("calculate.auto.beforeAudit", false))
        SendCalculateCommand();
    // Only a pass is announced here; a failed audit ends without a message from this method.
    if (doc->AuditTable(m_pCurrentTable))
        (void)MessageBox("审核通过。", {}, MB_OK | MB_ICONINFORMATION);
}

void CInputTableView::OnAuditAllTables()
{
    CQuorbinDoc* doc = GetQuorbinDoc();
    if (doc != nullptr && doc->AuditAllTables())
        (void)MessageBox("套表审核通过。", {}, MB_OK | MB_ICONINFORMATION);
}

void CInputTableView::OnFind()
{
    CFhBaseDoc* doc = GetTaskDocument();
    if (!m_pFindDlg) {
        // Made on first use and then kept, so the history file is settled once, while the view to
        // search is set again on every call.
        m_pFindDlg = std::make_unique<CToolFindDlg>(this);
        m_pFindDlg->m_strHistoryFile = (doc != nullptr ? doc->GetTaskDir() : std::string()) + "/Find.txt";
    }
    m_pFindDlg->SetView(GetToolFindView());
    m_pFindDlg->Show();
}

void CInputTableView::OnReplace()
{
    if (!m_pReplaceDlg)
        m_pReplaceDlg = std::make_unique<CDlgReplace>(this);
    m_pReplaceDlg->SetTargetView(GetToolFindView());
    m_pReplaceDlg->Show();
}

// Sorting works by reloading: the dialog takes the order, then the model is emptied and reads the
// current unit again. Cancelling the dialog leaves the model as it was.
void CInputTableView::OnSortFloatRows()
{
    CQuorbinDoc* doc = GetQuorbinDoc();
    CTable* table = m_pCurrentTable;
    if (doc == nullptr || table == nullptr || !table->IsFloatTable())
        return;
    // The model reads the unit anew in the new order: edits are saved or
    // dropped by the user's word first, and a refusal sorts nothing.
    CUnitDataGuard guard(doc);
    // This must come before the dialog and the Clear below, which would throw away edits still
    // held in the model.
    if (!guard.IsAllowed())
        return;
    CDlgSortFloatTable dialog(this);
    dialog.m_pTable = table;
    dialog.m_pConfig = doc->GetConfig();
    if (dialog.DoModal() != IDOK)
        return;
    if (ZelkorTable::TableModel* model = table->GetTableModel()) {
        // The order matters: the old rows go first, the properties are then read from the same
        // config the dialog was given, and the load comes last so that it works with them.
        model->Clear();
        model->ResetProperties(doc->GetConfig());
        (void)model->Load(doc->GetCurrentUnitKey().c_str());
    }
    RepaintView();
}

}  // namespace Quarne
