/*
 * Keeps the data-entry view in step with the document: which table is shown, whether it is
 * recalculated, and whether it may be edited. The document speaks to the view through numbered
 * hints in OnUpdate, which lead to a full refresh for a changed unit or to a switch to the
 * document's current table. Both paths rebind the grid and repaint before they may calculate, and
 * stop early for the empty table that stands in when there is none. Calculation goes out as
 * command 40670, governed by a task setting and by attributes of the table itself.
 */
#include "client/tableviews/CorpTableView.h"

#include "client/document/InputModesManager.h"
#include "client/document/QuorbinDoc.h"
#include "client/document/DocumentTableEventListener.h"
#include "client/tableviews/InputChildFrame.h"
#include "common/config/Config.h"
#include "platform/text/Format.h"
#include "platform/ui/qt/CommandRouter.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"
#include "table/grid/TableWnd.h"

namespace Quarne {

namespace {

// Without a document or a configuration the fallback decides, so callers need no null checks of
// their own.
bool TaskProperty(const CQuorbinDoc* doc, const char* key, bool fallback)
{
    const Config* config = doc != nullptr ? doc->GetConfig() : nullptr;
    return config != nullptr ? config->GetBool(key, fallback) : fallback;
}

}  // namespace

CCorpTableView::CCorpTableView(CBaseDoc* document, QWidget* parent) : CInputBaseView(document, parent)
{
    // Printing and preview share this rule: input mode (mode 1) and a real current table.
    const auto inputOn = [this](CommandState& s) {
        CQuorbinDoc* doc = GetQuorbinDoc();
        s.Enable(doc != nullptr && doc->GetMode() == 1 && HasCurrentTable());
    };
    AddUpdate(57607, inputOn);
    AddUpdate(57609, inputOn);
}

void CCorpTableView::SetFrameCaption(const std::string& caption)
{
    if (CInputChildFrame* frame = GetInputFrame())
        frame->setWindowTitle(QString::fromStdString(caption));
}

void CCorpTableView::OnInitialUpdate()
{
    CTable* table = GetDocument() != nullptr ? GetDocument()->GetCurrentTable() : nullptr;
    if (table == nullptr) {
        table = GetEmptyTable();
        SetFrameCaption("定义表结构: 空表 ");
    }
    SetCurrentTable(table);
    CInputBaseView::OnInitialUpdate();
}

// The table being left is saved first, because the modified flag is read through m_pCurrentTable,
// which is then overwritten. A null argument selects the empty table, so calling this with null is
// a valid way to clear the view.
void CCorpTableView::SetCurrentTable(CTable* table)
{
    CQuorbinDoc* doc = GetQuorbinDoc();
    if (doc != nullptr && m_pCurrentTable != nullptr && !IsEmptyTable(m_pCurrentTable) &&
        m_pCurrentTable->GetTableDataModified())
        doc->OnSaveUnitData();
    m_pCurrentTable = table != nullptr ? table : GetEmptyTable();
    RebindTable();
    if (doc != nullptr) {
        GetEditWnd()->ShowTopRow(doc->GetOptions().bShowHRuler != 0);
        GetEditWnd()->ShowLeftCol(doc->GetOptions().bShowVRuler != 0);
    }
    RepaintView();
    if (doc == nullptr || IsEmptyTable(m_pCurrentTable))
        return;
    const bool whenSelected = TaskProperty(doc, "calculate.auto.whenTableSelected", true);
    // A table over the document's float row limit is shown but not calculated on selection,
    // whatever the setting or the cross-table attribute says.
    if (DocumentTableEventListener::IsAboveFloatLimit(m_pCurrentTable, doc->GetFloatRows()))
        return;
    // Attribute 2048 forces both steps even when the task setting is off: the document calculates
    // first, then the command runs.
    const bool crossTable = m_pCurrentTable->GetAttribute(2048);
    if (crossTable)
        doc->CalculateTable(nullptr);
    if (whenSelected || crossTable)
        SendCalculateCommand();
}

void CCorpTableView::RefreshFromDocument()
{
    CQuorbinDoc* doc = GetQuorbinDoc();
    if (doc == nullptr)
        return;
    doc->SetAddingUnit(0);
    CInputChildFrame* frame = GetInputFrame();
    if (frame != nullptr)
        (void)frame->SetTableSwitchAllowed(1, "");
    // Loaded before the tabs are rebuilt, since in the filled-tables mode the choice of tabs rests
    // on which tables hold data for this unit.
    ReloadUnitTables();
    // The tables holding data depend on the unit.
    if (frame != nullptr &&
        doc->GetInputModesManager()->GetDefaultMode() == CInputModesManager::kFilledTables) {
        (void)frame->RebuildTableTabs();
        ReloadUnitTables();
    }
    BindTable();
    RepaintView();
    if (IsEmptyTable(m_pCurrentTable))
        return;
    // Here the table's own "lkx.checked" property is a third trigger beside the task setting and
    // attribute 2048; one of them is enough.
    const Properties* properties = m_pCurrentTable->GetProperties();
    const bool lkx = properties != nullptr && properties->GetBool("lkx.checked", false);
    const bool whenSelected = TaskProperty(doc, "calculate.auto.whenTableSelected", true);
    const bool crossTable = m_pCurrentTable->GetAttribute(2048);
    if (crossTable)
        doc->CalculateTable(nullptr);
    if (lkx || whenSelected || crossTable)
        SendCalculateCommand();
}

void CCorpTableView::ShowCurrentTable()
{
    CTable* table = GetDocument() != nullptr ? GetDocument()->GetCurrentTable() : nullptr;
    SetCurrentTable(table);
    SetFrameCaption(table != nullptr ? Format("[录入状态：%s]", table->GetTableName().c_str())
                                     : std::string("定义表结构: 空表 "));
}

void CCorpTableView::ApplyAggregateReadOnly()
{
    CQuorbinDoc* doc = GetQuorbinDoc();
    if (doc == nullptr)
        return;
    // The flag is written in both directions, so leaving an aggregate unit unlocks the tables
    // again. With bHzReadOnly set, key "1007" gives true and "1001" gives false; an empty key is
    // tested before back(), which needs a character.
    const std::string& key = doc->GetCurrentUnitKey();
    const bool aggregate = !key.empty() && (key.back() == '7' || key.back() == 'H');
    const bool readOnly = doc->GetOptions().bHzReadOnly != 0 && aggregate;
    for (CTable* table : doc->GetTables())
        table->SetReadOnly(readOnly);
}

void CCorpTableView::OnUpdate(CDocView* sender, long hint, void* hintObject)
{
    switch (hint) {
    case 1:
        // The selection goes back to the first store cell before the refresh, so that a range
        // chosen in the previous unit does not carry over.
        if (m_pCurrentTable != nullptr && !IsEmptyTable(m_pCurrentTable)) {
            const CPoint first = m_pCurrentTable->GetFirstStoreCell();
            m_pCurrentTable->m_SelectedRange = m_pCurrentTable->CellsOfCell(first);
        }
        RefreshFromDocument();
        ApplyAggregateReadOnly();
        break;
    case 2:
        ShowCurrentTable();
        break;
    case 3:
        RepaintView();
        break;
    case 4:
        setFocus();
        break;
    // The hint object is read as an int during the call and not kept; null means writable.
    case 1135:
        if (hintObject != nullptr)
            m_bReadOnly = *static_cast<const int*>(hintObject);
        else
            m_bReadOnly = 0;
        break;
    default:
        break;
    }
    CInputBaseView::OnUpdate(sender, hint, hintObject);
}

}  // namespace Quarne
