/*
 * Shows the current result table of a query document and lets the user sort it, switch the grey
 * heads and print. Commands registered in the constructor lead to the methods below, while
 * document changes arrive through OnUpdate, which refreshes the view and, for new tables, widens
 * their columns first. Sorting reorders the values in the document's own table; the grey heads
 * mode is a static of CCell, so switching it reaches beyond this view.
 */
#include "client/analysis/results/QueryView.h"

#include <QContextMenuEvent>
#include <QMenu>

#include "client/analysis/results/QueryChildFrame.h"
#include "client/analysis/results/QueryDoc.h"
#include "client/analysis/printing/QueryPrint.h"
#include "client/analysis/results/QueryResultSort.h"
#include "platform/gdi/PrintDialogHost.h"
#include "platform/ui/WaitCursor.h"
#include "report/ui/DlgSortOption.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/TextWidthMemo.h"
#include "table/grid/ColumnFit.h"
#include "table/grid/TableEditWnd.h"

namespace Quarne {

std::function<int(Report::CDlgSortOption&)> CQueryView::s_pSortDialogRunner;

CQueryView::CQueryView(CQueryDoc* document, QWidget* parent)
    : CBaseView(document, parent), m_pFitWidths(std::make_unique<ZelkorTable::TextWidthMemo>())
{
    // The document gives back the mode of data entry when it goes.
    CCell::m_nDrawMode = 2;
    AddCommand(40402, [this] { OnSort(); });
    AddCommand(61501, [this] { OnSort(); });
    AddCommand(40396, [this] { OnGreyHeads(); });
    AddUpdate(40396, [](CommandState& state) { state.SetCheck(CCell::m_nDrawMode != 0); });
    AddCommand(40426, [this] { m_bPrintAll = !m_bPrintAll; });
    AddUpdate(40426, [this](CommandState& state) { state.SetCheck(m_bPrintAll); });
}

CQueryView::~CQueryView() = default;

void* CQueryView::ColumnsWidened()
{
    // Only the address matters: a function static keeps one address for the whole run, so OnUpdate
    // can recognise this hint object without reading it.
    static char marker;
    return &marker;
}

CQueryDoc* CQueryView::QueryDocument() const
{
    return dynamic_cast<CQueryDoc*>(GetDocument());
}

void CQueryView::OnUpdate(CDocView* sender, long hint, void* hintObject)
{
    CBaseView::OnUpdate(sender, hint, hintObject);
    if (hint == CQueryDoc::HINT_CURRENT) {
        OnInitialUpdate();
    } else if (hint == CQueryDoc::HINT_TABLES) {
        if (auto* frame = dynamic_cast<CQueryChildFrame*>(GetChildFrame()))
            frame->RefreshTabs();
        // Results just made: a column whose texts would have to shrink below
        // the least readable size grows to hold them, on screen and on paper.
        CQueryDoc* doc = QueryDocument();
        // Widths are settled before OnInitialUpdate below, so the view starts from the final
        // columns. The measuring needs the grid window, so without one the columns stay as they
        // are.
        if (doc != nullptr && GetEditWnd() != nullptr && hintObject != ColumnsWidened())
            for (CTable* table : doc->GetTables())
                if (table != nullptr && !IsEmptyTable(table))
                    WidenNarrowColumns(*table, *GetEditWnd(), m_pFitWidths.get());
        OnInitialUpdate();
        RepaintView();
    }
}

void CQueryView::OnSort()
{
    CTable* table = GetTable();
    if (table == nullptr || IsEmptyTable(table))
        return;
    const SortCandidates candidates = GetSortCandidates(*table);
    Report::CDlgSortOption dialog(this);
    dialog.m_columns = candidates.columns;
    dialog.m_captions = candidates.captions;
    // A runner, when set, answers in place of the modal dialog; OK with no sort column chosen
    // changes nothing.
    const int answer = s_pSortDialogRunner ? s_pSortDialogRunner(dialog) : dialog.DoModal();
    if (answer != IDOK || dialog.m_sortColumns.empty())
        return;
    CWaitCursor wait;
    SortResultRows(*table, dialog.m_sortColumns, dialog.m_ascending);
    RepaintView();
}

void CQueryView::OnGreyHeads()
{
    // Any mode other than 2 becomes 2, so repeated commands give 0, 2, 0 from the constructor's 2.
    CCell::m_nDrawMode = CCell::m_nDrawMode == 2 ? 0 : 2;
    RepaintView();
}

std::vector<CTable*> CQueryView::GetPrintTables()
{
    CQueryDoc* doc = QueryDocument();
    // Print-all without a query document falls through to the current table.
    if (m_bPrintAll && doc != nullptr)
        return doc->GetTables();
    CTable* table = GetTable();
    if (table == nullptr || IsEmptyTable(table))
        return {};
    return {table};
}

void CQueryView::OnFilePrint()
{
    const std::vector<CTable*> tables = GetPrintTables();
    if (tables.empty())
        return;
    PrintDialogData data;
    data.flags = PD_NOSELECTION;
    // The suggested path is built from the first table's name even when the job holds several:
    // tables A, B and C go out under A.
    data.outputFile = DefaultPdfPath(tables.front()->GetTableName());
    std::unique_ptr<CDC> dc = ChoosePrinterDC(data);
    if (!dc)
        return;
    CWaitCursor wait;
    if (PrintQueryTables(*dc, tables, data.dev.paperSize, data.dev.orientation) > 0)
        (void)dc->EndDoc();
    // Each table paged for the job: the grid shows the current one again.
    RebindTable();
}

void CQueryView::contextMenuEvent(QContextMenuEvent* event)
{
    // Menu 553: "作图(&D)" (40387), run through the command route.
    QMenu menu(this);
    QAction* chart = menu.addAction(QStringLiteral("作图(&D)"));
    chart->setObjectName(QStringLiteral("40387"));
    // exec gives null when the menu is dismissed, which cannot equal chart, so the command runs
    // only when the entry is picked.
    if (menu.exec(event->globalPos()) == chart)
        (void)OnCommand(40387);
}

}  // namespace Quarne
