#include "query/ui/QueryView.h"

#include <algorithm>

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/ui/MessageSink.h"
#include "query/QueryParam.h"
#include "query/ui/ChildFrame.h"
#include "query/ui/QueryViewPreview.h"
#include "report/ui/CellPropertyGrid.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"
#include "table/grid/TableWndNotify.h"

namespace Query {

namespace {
constexpr unsigned kTableWndId = 105;
}  // namespace

CQueryView::CQueryView() : m_pEditWnd(std::make_unique<CTableEditWnd>())
{
    AddEditCommands();
    AddLineCommands();
    AddOutputCommands();
}

CQueryView::~CQueryView()
{
    Detach();
    // The grid lets go of the tables before they or the empty table go.
    m_pEditWnd->SetTable(nullptr);
    m_pEditWnd.reset();
}

bool CQueryView::Create(QWidget* parent, CChildFrame* frame, CQueryDoc* document)
{
    m_pFrame = frame;
    m_pHolder = new QWidget(parent);
    m_pHolder->setObjectName(QStringLiteral("59648"));
    auto* layout = new QVBoxLayout(m_pHolder);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!m_pEditWnd->Create(m_pHolder, kTableWndId))
        return false;
    QWidget* grid = m_pEditWnd->GetWindow();
    grid->setObjectName(QString::number(kTableWndId));
    layout->addWidget(grid);
    SetCommandHook(m_pHolder, this);
    m_pEditWnd->SetTable(GetEmptyTable());
    m_pEditWnd->Init();
    m_pDocument = document;
    if (m_pDocument)
        m_pDocument->AddView(this);
    return true;
}

void CQueryView::Detach()
{
    // A preview ends with its window and gives the main window back.
    ClosePrintPreview();
    m_pEndedPreview.reset();
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    m_pDocument = nullptr;
    if (m_pHolder)
        SetCommandHook(m_pHolder, nullptr);
    if (m_pEditWnd && m_pEditWnd->GetWindow())
        m_pEditWnd->SetTable(GetEmptyTable());
    ReleaseTables();
}

CTable* CQueryView::GetTable() const
{
    CTable* table = m_pDocument ? m_pDocument->GetTable() : nullptr;
    return table ? table : GetEmptyTable();
}

void CQueryView::OnUpdate(int hint)
{
    if (!m_pDocument || !m_pFrame)
        return;
    if (hint == CQueryDoc::HINT_TABLES) {
        // The grid never keeps a table the document has let go.
        m_pEditWnd->SetTable(GetEmptyTable());
        CTableView::SetTable(GetEmptyTable(), false);
        m_pFrame->SetTables(m_pDocument->GetTables());
    } else if (hint == CQueryDoc::HINT_SELECTION) {
        CTable* table = GetTable();
        m_pEditWnd->SetTable(table);
        CTableView::SetTable(table, false);
        InitTableWnd();
        m_pFrame->FollowCurrentTable(m_pDocument->GetSelTable());
    }
}

void CQueryView::InitTableWnd()
{
    QWidget* window = m_pEditWnd->GetWindow();
    if (window)
        window->setFocus();
    CTable* table = GetTable();
    if (table) {
        double x = m_dZoom;
        double y = m_dZoom;
        if (m_dZoom > -0.00001 && m_dZoom < 0.000001) {
            const QWidget* area = m_pHolder ? m_pHolder : window;
            FitScales(*table, area ? area->width() : 0, area ? area->height() : 0, x, y);
        }
        table->SetWndYScale(y);
        table->SetWndXScale(x);
    }
    if (window) {
        m_pEditWnd->Init();
        window->update();
    }
}

void CQueryView::FitScales(const CTable& table, int width, int height, double& xScale, double& yScale)
{
    const float usableWidth = static_cast<float>(width - 100);
    const float usableHeight = static_cast<float>(height - 100);
    const double tableHeight = static_cast<double>(table.GetTotalHeight()) + table.m_nColHeaderHeight;
    const double tableWidth = static_cast<double>(table.GetTotalWidth()) + table.m_nRowHeaderWidth;
    // A table of no size on an axis keeps that axis as it is drawn.
    yScale = tableHeight > 0 ? static_cast<double>(usableHeight * 5.0f) / tableHeight : 1.0;
    xScale = tableWidth > 0 ? static_cast<double>(usableWidth * 5.0f) / tableWidth : 1.0;
    if (table.IsFloatTable())
        yScale = 1.0;
}

bool CQueryView::RefuseChange(bool beep)
{
    CTable* table = GetTable();
    if (!table->IsReadOnly())
        return false;
    if (beep)
        QApplication::beep();
    (void)MessageBox("表格被保护，不能修改!", {}, MB_OK);
    return true;
}

void CQueryView::Run(ZelkorTable::Command* command)
{
    GetTable()->Execute(command);
    Repaint();
}

void CQueryView::Repaint()
{
    if (QWidget* window = m_pEditWnd->GetWindow())
        window->update();
}

CRect CQueryView::Selection()
{
    CTable* table = GetTable();
    table->ValidSelectedArea();
    return table->m_SelectedRange;
}

bool CQueryView::HasCells() const
{
    const CTable* table = GetTable();
    return table->GetRowCount() > 0 && table->GetColumnCount() > 0;
}

CPoint CQueryView::FocusBox() const
{
    CTable* table = GetTable();
    const CPoint focus = table->m_FocusCell;
    if (!HasCells() || focus.x < 0 || focus.y < 0 || focus.x >= table->GetColumnCount() ||
        focus.y >= table->GetRowCount())
        return CPoint(0, 0);
    return table->GetMappingBox(focus);
}

void CQueryView::GoToCell(int col, int row)
{
    m_pEditWnd->SetFocusCell(CPoint(col, row));
    m_pEditWnd->EnsureVisibleByScroll();
}

void CQueryView::RefreshPropertyPane()
{
    if (!m_pFrame || !m_pFrame->IsCellPropertyPaneOpen())
        return;
    CTable* table = GetTable();
    m_pFrame->GetPropertyGrid()->UpdatePropertyGridContent(table, table->GetDictionFactory(), 1);
}

long CQueryView::OnChildNotify(const NotifyHeader& header, void* /*record*/)
{
    if (header.idFrom != kTableWndId)
        return 0;
    if (header.code == TWN_FOCUSCELL || header.code == WM_LBUTTONUP)
        RefreshPropertyPane();
    else if (header.code == NM_DBLCLK)
        return OnTableDoubleClick() ? 1 : 0;
    return 0;
}

}  // namespace Query
