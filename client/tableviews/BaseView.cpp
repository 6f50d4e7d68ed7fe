// The base table view: the grid window, the current and the empty table,
// the zoom, the grid's notifications and the view's place in its frames.
#include "client/tableviews/BaseView.h"

#include <algorithm>

#include <QDockWidget>
#include <QMainWindow>
#include <QPaintEvent>
#include <QResizeEvent>

#include "client/document/FhBaseDoc.h"
#include "client/tableviews/ViewFrameHost.h"
#include "client/tableviews/ChildFrame.h"
#include "client/tableviews/ToolFindDlg.h"
#include "report/ui/CellPropertyGrid.h"
#include "table/Cell.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"
#include "table/grid/TableWndNotify.h"

namespace Quarne {

namespace {

// The smallest zoom the combo offers; a fit into a client area smaller than
// the margin would otherwise give a zero or negative scale.
constexpr double kSmallestZoom = 0.10;

}  // namespace

// The find and replace dialogs' door into the view; their GoToCell takes
// the row first, the view's the column first.
struct CBaseView::FindView : IToolFindView {
    // Holds a reference to the view, which owns this object, so a dialog must not use it after the
    // view has gone.
    explicit FindView(CBaseView& view) : m_view(view) {}
    CTable* GetFindTable() override { return m_view.GetTable(); }
    void GoToCell(int row, int col) override { m_view.GoToCell(col, row); }
    void RepaintView() override { m_view.RepaintView(); }
    bool IsReadOnly() override { return m_view.IsReadOnly(); }
    CBaseView& m_view;
};

CBaseView::CBaseView(CBaseDoc* document, QWidget* parent)
    : CBaseView(document, std::make_unique<CTableEditWnd>(), parent)
{
}

// The document may be null, the window may not. The grid gets no table here; that waits for
// BindTable, which OnInitialUpdate calls.
CBaseView::CBaseView(CBaseDoc* document, std::unique_ptr<CTableEditWnd> window, QWidget* parent)
    : QWidget(parent), m_pEditWnd(std::move(window)), m_pDocument(document)
{
    // The view's own table, so that it always has one to show.
    m_pEmptyTable = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "NULLTABLE", "Empty Table");
    m_pEmptyTable->OnNewTable(1, 1, true);
    m_pEmptyTable->CreateRefTable();
    // Until the first update the commands and their updates see this one.
    m_pCurrentTable = m_pEmptyTable.get();

    setFocusPolicy(Qt::StrongFocus);
    // Tells Qt not to fill the background before painting; it belongs together with the empty
    // paintEvent.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (m_pEditWnd->Create(this, kEditWndId)) {
        m_pEditWnd->GetWindow()->setGeometry(rect());
        m_pEditWnd->GetWindow()->show();
    }
    if (m_pDocument != nullptr)
        m_pDocument->AddView(this);

    AddEditCommands();
    AddStructureCommands();
    AddRowColumnCommands();
    AddFormatCommands();
    AddOtherCommands();
    AddChartCommands();
    AddExportCommands();
    AddPrintCommands();
    AddAccelerators();
}

CBaseView::~CBaseView()
{
    // Leaves the document first, so that it sends no update to a view being taken apart. After
    // ReleaseDocument the pointer is null and there is nothing left to do here.
    if (m_pDocument != nullptr)
        m_pDocument->RemoveView(this);
    // The grid stops listening before the tables go.
    m_pEditWnd.reset();
    m_pEmptyTable.reset();
}

void CBaseView::BindTable()
{
    // The grid gets the table first, then the zoom writes its scales into that table, and Init
    // prepares the grid afterwards. ApplyZoom also takes the keyboard focus, so binding a table
    // moves the focus to this view.
    m_pEditWnd->SetTable(m_pCurrentTable);
    if (m_pCurrentTable != nullptr) {
        ApplyZoom();
        m_pEditWnd->Init();
        // The format bar shows the focus cell's font from the start, not
        // the first size of its list.
        SyncFormatCombos();
    }
    // The status bar's cell pane speaks of this table now, not of the cell
    // the last one had.
    ShowFocusCellInStatus();
}

bool CBaseView::IsReadOnly()
{
    // Either source is enough to refuse changes; without a table the flag decides alone.
    return m_bReadOnly != 0 || (m_pCurrentTable != nullptr && m_pCurrentTable->IsReadOnly());
}

bool CBaseView::IsStructureProtected()
{
    const CFhBaseDoc* doc = GetTaskDocument();
    return doc != nullptr && doc->HasDatabase();
}

void CBaseView::UpdatePropertyGrid()
{
    CFhBaseDoc* doc = GetTaskDocument();
    CViewFrameHost* frame = GetMainFrame();
    if (doc == nullptr || frame == nullptr)
        return;
    // A frame without this pane, or a pane holding some other widget, is passed over silently.
    QDockWidget* pane = frame->GetPane(238);
    if (auto* grid = pane != nullptr ? dynamic_cast<CCellPropertyGrid*>(pane->widget()) : nullptr)
        grid->UpdatePropertyGridContent(m_pCurrentTable, doc->GetDictionFactory(), 0);
}

void CBaseView::ShowEmptyTable()
{
    // m_pPrintSetup is the setup of the current table, so the two change together, here as in
    // OnInitialUpdate and ReleaseDocument. A stale setup would belong to a table no longer shown.
    m_pCurrentTable = m_pEmptyTable.get();
    m_pPrintSetup = m_pCurrentTable->GetPrintSetup();
    BindTable();
    RepaintView();
}

bool CBaseView::IsEmptyTable(const CTable* table) const
{
    // Compares addresses, so another table with the same name does not count, and null is not the
    // empty table.
    return table != nullptr && table == m_pEmptyTable.get();
}

CTable* CBaseView::GetEmptyTable()
{
    return m_pEmptyTable.get();
}

void CBaseView::OnInitialUpdate()
{
    if (CChildFrame* frame = GetChildFrame())
        frame->UpdateEnterDirectionButton(GetTabOrder());
    CTable* table = m_pDocument != nullptr ? m_pDocument->GetCurrentTable() : nullptr;
    // Falls back to the view's own table, so the current table is not null from here on unless a
    // subclass makes it so.
    m_pCurrentTable = table != nullptr ? table : m_pEmptyTable.get();
    m_pPrintSetup = m_pCurrentTable->GetPrintSetup();
    BindTable();
}

void CBaseView::OnUpdate(CDocView* /*sender*/, long /*hint*/, void* /*hintObject*/)
{
}

void CBaseView::OnHoldPicture(bool hold)
{
    if (m_pEditWnd)
        m_pEditWnd->HoldPicture(hold);
}

void CBaseView::RebindTable()
{
    // Accepts a null current table: the print setup is cleared too, and the grid is given no
    // table.
    m_pPrintSetup = m_pCurrentTable != nullptr ? m_pCurrentTable->GetPrintSetup() : nullptr;
    BindTable();
}

void CBaseView::ApplyZoom()
{
    // Comes before the tests, so the view takes the focus even when there is no frame to ask for a
    // zoom; focusInEvent passes it on to the grid.
    setFocus();
    CViewFrameHost* frame = GetMainFrame();
    if (frame == nullptr || m_pCurrentTable == nullptr)
        return;
    // The combo gives percent: 50 becomes 0.5 on both axes. Zero means fit, and a negative value
    // leaves the table's scales as they are.
    const double scale = frame->GetZoomScale() * 0.01;
    if (scale < 0)
        return;
    CTable& table = *m_pCurrentTable;
    if (scale > 0) {
        table.SetWndXScale(scale);
        table.SetWndYScale(scale);
        return;
    }
    // Fit: pixels less a margin of 100, five table units a pixel, over the
    // table with its header strips.
    const double height = table.GetTotalHeight() + table.m_nColHeaderHeight;
    const double width = table.GetTotalWidth() + table.m_nRowHeaderWidth;
    // Each axis is fitted on its own. A view 900 pixels wide over 8000 units gives (900 - 100) * 5
    // / 8000 = 0.5; one 60 pixels wide gives -0.025, which is raised to 0.10 below. A float table
    // keeps its height at 1.0, so that just its width is fitted.
    double y = height > 0 ? (this->height() - 100) * 5.0 / height : 1.0;
    double x = width > 0 ? (this->width() - 100) * 5.0 / width : 1.0;
    if (table.IsFloatTable())
        y = 1.0;
    table.SetWndXScale(std::max(x, kSmallestZoom));
    table.SetWndYScale(std::max(y, kSmallestZoom));
}

void CBaseView::GoToCell(int col, int row)
{
    // The scroll call takes no cell, so the focus has to be set before it.
    m_pEditWnd->SetFocusCell(CPoint(col, row));
    m_pEditWnd->EnsureVisibleByScroll();
}

bool CBaseView::SelectCellArea(int col, int row)
{
    CTable* table = m_pCurrentTable;
    if (table == nullptr)
        return false;
    // Points hold the column in x and the row in y, while GetCell takes the row first. The range
    // includes its last cell, hence the -1: a box at column 2, row 3 covering 3 columns and 2 rows
    // selects (2, 3, 4, 4).
    const CPoint box = table->GetMappingBox(CPoint(col, row));
    const CSize size = table->GetCell(box.y, box.x).GetCoveredScale();
    table->m_SelectedRange = CRect(box.x, box.y, box.x + size.cx - 1, box.y + size.cy - 1);
    GoToCell(box.x, box.y);
    return true;
}

int CBaseView::GetTabOrder() const
{
    return m_pEditWnd->GetTabOrder();
}

void CBaseView::SetTabOrder(int order)
{
    m_pEditWnd->SetTabOrder(order);
}

int CBaseView::GetAutoCycle() const
{
    // A static of the grid class, shared by all grids: setting it through one view changes it for
    // the others, unlike the tab order, which is set on this view's grid.
    return CTableWnd::GetAutoCycle();
}

void CBaseView::SetAutoCycle(int cycle)
{
    CTableWnd::SetAutoCycle(cycle);
}

QWidget* CBaseView::GetParentFrame() const
{
    for (QWidget* up = parentWidget(); up != nullptr; up = up->parentWidget()) {
        // A child frame that does not report itself as a frame is passed over and the search goes
        // on upward; GetChildFrame takes the nearest one without that test.
        if (auto* frame = dynamic_cast<CChildFrame*>(up); frame != nullptr && frame->IsFrameWnd())
            return frame;
    }
    CViewFrameHost* frame = GetMainFrame();
    return frame != nullptr ? frame->GetFrameWindow() : nullptr;
}

CViewFrameHost* CBaseView::GetMainFrame() const
{
    // Looks at the top-level window, so the result is null whenever that is not the main frame,
    // and callers have to test it.
    return dynamic_cast<CViewFrameHost*>(window());
}

CChildFrame* CBaseView::GetChildFrame() const
{
    for (QWidget* up = parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (auto* frame = dynamic_cast<CChildFrame*>(up))
            return frame;
    }
    return nullptr;
}

CFhBaseDoc* CBaseView::GetTaskDocument() const
{
    // The cast of a null document is null as well, so callers need just one test.
    return dynamic_cast<CFhBaseDoc*>(m_pDocument);
}

void CBaseView::RepaintView()
{
    // Schedules a repaint instead of painting at once; Qt merges several requests into one.
    if (QWidget* grid = m_pEditWnd->GetWindow())
        grid->update();
}

void CBaseView::ReleaseDocument()
{
    // The grid is moved to the empty table before the document is let go, so that it does not keep
    // a table the document may destroy. SetTable is called directly, without the zoom, focus and
    // status work of BindTable. Clearing the pointer at the end keeps the destructor from removing
    // the view a second time.
    m_pCurrentTable = m_pEmptyTable.get();
    m_pPrintSetup = m_pCurrentTable->GetPrintSetup();
    m_pEditWnd->SetTable(m_pCurrentTable);
    if (m_pDocument != nullptr)
        m_pDocument->RemoveView(this);
    m_pDocument = nullptr;
}

IToolFindView* CBaseView::GetToolFindView()
{
    // Made on first use and then kept, so all callers share one object for the life of the view.
    if (!m_pFindView)
        m_pFindView = std::make_unique<FindView>(*this);
    return m_pFindView.get();
}

bool CBaseView::IsPropertyPaneOpen() const
{
    CViewFrameHost* frame = GetMainFrame();
    QDockWidget* pane = frame != nullptr ? frame->GetPane(238) : nullptr;
    // False for a closed pane as well as a missing one, which spares filling a grid nobody sees.
    return pane != nullptr && pane->isVisible();
}

long CBaseView::OnChildNotify(const NotifyHeader& header, void* /*record*/)
{
    if (header.idFrom != kEditWndId)
        return 0;
    switch (header.code) {
    case TWN_FOCUSCELL:
        OnCellFocusChanged();
        return 0;
    case TWN_EDITING:
        // The one case that can answer nonzero: 1 while the view or its table is read-only.
        return IsReadOnly() ? 1 : 0;
    case WM_LBUTTONUP:
        if (IsPropertyPaneOpen())
            UpdatePropertyGrid();
        return 0;
    default:
        return 0;
    }
}

void CBaseView::ShowFocusCellInStatus()
{
    CTable* table = m_pCurrentTable;
    CViewFrameHost* frame = GetMainFrame();
    if (frame == nullptr)
        return;
    // Without a table the position is (-1, -1) and the cell null, which empties the pane instead
    // of leaving the last text there.
    const CPoint focus = table != nullptr ? table->m_FocusCell : CPoint(-1, -1);
    const CCell* cell = table != nullptr ? table->GetCellPtr(focus.y, focus.x) : nullptr;
    if (cell == nullptr) {
        frame->SetStatusPaneText(4, "");
        return;
    }
    // Label, value and description: "B2", "15" and "Total" give "B2/15 Total". An empty value
    // drops the slash too, giving "B2 Total".
    std::string text = table->GetCellLabel(focus.y, focus.x);
    const std::string value = table->GetCellValue(focus.y, focus.x);
    if (!value.empty())
        text += "/" + value;
    text += " " + cell->GetDescription();
    frame->SetStatusPaneText(4, text);
}

void CBaseView::OnCellFocusChanged()
{
    CTable* table = m_pCurrentTable;
    CViewFrameHost* frame = GetMainFrame();
    if (table == nullptr || frame == nullptr)
        return;
    const CPoint focus = table->m_FocusCell;
    // A focus outside the cells leaves the status pane, the format combos and the property pane as
    // they were.
    if (table->GetCellPtr(focus.y, focus.x) == nullptr)
        return;
    ShowFocusCellInStatus();
    SyncFormatCombos();
    if (IsPropertyPaneOpen())
        UpdatePropertyGrid();
}

void CBaseView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (QWidget* grid = m_pEditWnd ? m_pEditWnd->GetWindow() : nullptr) {
        // No layout manages the grid, so without this it would keep its old size when the view is
        // resized.
        grid->setGeometry(0, 0, event->size().width(), event->size().height());
        grid->update();
    }
}

void CBaseView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The view takes no input of its own; keys are meant for the grid, so the focus is handed
    // straight on.
    if (QWidget* grid = m_pEditWnd->GetWindow())
        grid->setFocus();
}

// The grid covers the view and draws everything; the view erases nothing.
void CBaseView::paintEvent(QPaintEvent* /*event*/)
{
}

}  // namespace Quarne
