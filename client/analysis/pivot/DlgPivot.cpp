/*
 * Shows a pivot result in a read-only grid under a toolbar, from which it can be flipped, printed
 * or saved. The dialog gives the pivot its source, units, dictionaries and data before the view's
 * first Rebuild, which builds a table, takes it over and binds the grid to it. Toolbar clicks pass
 * through one command function: flip and close are handled by the dialog, other ids by the view. A
 * grid is bound to the empty table before its own table is freed, and printing works on a copy.
 */
#include "client/analysis/pivot/DlgPivot.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QIcon>
#include <QResizeEvent>
#include <QToolBar>

#include "charts/dialog/ChartOfSelection.h"
#include "client/analysis/pivot/Pivot.h"
#include "client/tableviews/FrameResources.h"
#include "platform/ui/MessageSink.h"
#include "table/Table.h"

namespace Quarne {

namespace {

// The view sits below the toolbar.
constexpr int kViewTop = 32;

// Keeps the view under the bar as the dialog resizes.
class PivotDialogWindow : public QDialog {
public:
    explicit PivotDialogWindow(QWidget* parent) : QDialog(parent) {}
    // Null until OnInitDialog sets it, so a resize before then moves nothing.
    QWidget* view = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QDialog::resizeEvent(event);
        // A window lower than the bar gives the view height 0 rather than a negative one: 20 - 32
        // becomes 0.
        if (view)
            view->setGeometry(0, kViewTop, width(), std::max(0, height() - kViewTop));
    }
};

}  // namespace

// --- the print view -------------------------------------------------------------

CPrintView::CPrintView(const CTable& table, QWidget* parent) : CBaseView(nullptr, parent)
{
    m_pTable = std::make_unique<CTable>(table.GetStyleManager(), table.GetTableID().c_str(), table.GetTableName().c_str());
    m_pTable->Copy(&table);
    m_pTable->CreateRefTable();
    m_bReadOnly = 1;
    m_pCurrentTable = m_pTable.get();
    RebindTable();
}

// m_pTable is destroyed before the CBaseView part, which would otherwise still point at a freed
// table while it is torn down.
CPrintView::~CPrintView()
{
    // The grid lets go of the copy before it goes.
    m_pCurrentTable = GetEmptyTable();
    RebindTable();
}

// --- the pivot view -------------------------------------------------------------

CPivotView::CPivotView(CPivot* pivot, QWidget* parent) : CBaseView(nullptr, parent), m_pPivot(pivot)
{
    m_bReadOnly = 1;
    // Both handlers read m_pResult when they run, so they follow each Rebuild and do nothing
    // harmful while it is null.
    AddCommand(40536, [this] {
        if (m_pResult)
            (void)ZelkorChart::ShowSelectionChart(m_pResult.get());
    });
    AddUpdate(40536, [this](CommandState& s) { s.Enable(m_pResult && ZelkorChart::CanChartSelection(m_pResult.get())); });
}

CPivotView::~CPivotView()
{
    m_pCurrentTable = GetEmptyTable();
    RebindTable();
}

void CPivotView::Rebuild()
{
    // The grid shows the empty table while the old result goes.
    m_pCurrentTable = GetEmptyTable();
    RebindTable();
    m_pResult.reset();
    m_pPivot->SetColumnsAsSeries(m_bColumnsAsSeries);
    // If the build fails, m_pResult stays null and the grid keeps the empty table bound above.
    if (m_pPivot->Build()) {
        auto list = m_pPivot->TakeResult();
        if (!list.empty())
            m_pResult = std::move(list.front());
    }
    if (m_pResult) {
        m_pResult->CreateRefTable();
        m_pCurrentTable = m_pResult.get();
        RebindTable();
    }
    RepaintView();
}

void CPivotView::OnFilePrint()
{
    if (!m_pResult)
        return;
    CPrintView print(*m_pResult);
    print.OnFilePrint();
}

void CPivotView::OnFilePrintPreview()
{
    if (!m_pResult)
        return;
    // The window is the parent here, so hide keeps the copy from appearing inside it. The copy
    // leaves its parent when it is destroyed at the end of the function.
    CPrintView print(*m_pResult, window());
    print.hide();
    print.OnFilePrintPreview();
}

// --- the dialog -------------------------------------------------------------------

CDlgPivot::CDlgPivot(int kind, CTable* table, std::map<std::string, std::string> units,
                     ZelkorTable::DictionFactory* dictions, MnDatabase* data, QWidget* parent)
    : m_nKind(kind), m_pTable(table), m_units(std::move(units)), m_pDictions(dictions), m_pData(data), m_pParent(parent)
{
}

CDlgPivot::~CDlgPivot()
{
    // The view (a child of the window) goes before the pivot it builds with.
    m_pDialog.reset();
}

// The window is built once; DoModal after Create opens the same one.
QDialog* CDlgPivot::Create()
{
    if (!m_pDialog)
        OnInitDialog();
    return m_pDialog.get();
}

void CDlgPivot::OnInitDialog()
{
    auto* window = new PivotDialogWindow(m_pParent);
    m_pDialog.reset(window);
    window->setObjectName(QStringLiteral("583"));
    window->setWindowTitle(QStringLiteral("数据透视"));
    window->setWindowIcon(qApp ? qApp->windowIcon() : QIcon());

    auto* bar = new QToolBar(window);
    bar->setObjectName(QString::number(0xE800));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setGeometry(0, 0, 1200, kViewTop);
    const struct {
        unsigned id;
        const char* text;
    } buttons[] = {{57607, "打印"}, {57609, "打印预览"}, {40388, "另存为excel文件"}, {40535, "行为系列"}};
    for (const auto& button : buttons) {
        QAction* action = bar->addAction(CommandIcon(button.id), QString::fromUtf8(button.text));
        // UpdateButtons finds the action again by this decimal id.
        action->setObjectName(QString::number(button.id));
        action->setToolTip(button.id == 40388 ? QStringLiteral("把当前表另存为excel文件") : action->text());
        // Copied into the lambda, since the local button array is gone by the time of a click.
        const unsigned id = button.id;
        QObject::connect(action, &QAction::triggered, window, [this, id] { (void)RunCommand(id); });
        if (id == 40535)
            m_pFlip = action;
    }

    if (m_nKind == 1)
        m_pPivot = std::make_unique<CLKXPivot>();
    else
        m_pPivot = std::make_unique<CDefaultPivot>();
    // This call also takes over the table's selection. All four settings must be in place before
    // Rebuild below runs the pivot.
    m_pPivot->SetSourceTable(m_pTable);
    m_pPivot->Units() = m_units;
    m_pPivot->SetDictionFactory(m_pDictions);
    m_pPivot->SetDataTable(m_pData);

    // The window owns the view as its child; m_pView is a plain pointer that is valid as long as
    // m_pDialog lives.
    m_pView = new CPivotView(m_pPivot.get(), window);
    m_pView->setObjectName(QStringLiteral("pivotview"));
    window->view = m_pView;
    // A selection down one column lists its cells side by side, each under
    // its item's name: its rows are the series. Any other starts with the
    // columns as series.
    const CRect& selection = m_pTable ? m_pTable->m_SelectedRange : CRect();
    // Rows 2 to 9 of one column give 7 <= 0, so the rows are the series. One row of five columns
    // gives 0 <= 4 and a single cell 0 <= 0, so the columns are.
    m_pView->m_bColumnsAsSeries = m_nKind == 1 || selection.bottom - selection.top <= selection.right - selection.left;
    m_pView->Rebuild();
    m_pFlip->setText(m_pView->m_bColumnsAsSeries ? QStringLiteral("行为系列") : QStringLiteral("列为系列"));
    window->resize(1024, 768);
    // Qt holds back the resize event of a hidden window until it is shown, so the view is placed
    // here too: 1024 by 736 below the bar.
    m_pView->setGeometry(0, kViewTop, window->width(), window->height() - kViewTop);
    UpdateButtons();
}

bool CDlgPivot::RunCommand(unsigned id)
{
    if (id == 40535) {
        OnFlip();
        return true;
    }
    if (id == 40538) {
        if (m_pDialog)
            m_pDialog->done(0);
        return true;
    }
    const bool done = m_pView && m_pView->OnCommand(id);
    UpdateButtons();
    return done;
}

// Rebuild frees the old table, so a pointer got from the view's GetResult does not outlive a flip.
void CDlgPivot::OnFlip()
{
    m_pView->m_bColumnsAsSeries = !m_pView->m_bColumnsAsSeries;
    m_pView->Rebuild();
    // The caption names the orientation the next click gives.
    m_pFlip->setText(m_pView->m_bColumnsAsSeries ? QStringLiteral("行为系列") : QStringLiteral("列为系列"));
    UpdateButtons();
}

void CDlgPivot::UpdateButtons()
{
    // The flip action is not in this list, so its state is not asked from the view.
    for (unsigned id : {57607u, 57609u, 40388u}) {
        CommandState state;
        state.id = id;
        (void)m_pView->OnUpdateCommand(state);
        if (auto* action = m_pDialog->findChild<QAction*>(QString::number(id)))
            action->setEnabled(state.enabled);
    }
}

int CDlgPivot::DoModal()
{
    QDialog* window = Create();
    if (s_pRunner)
        return s_pRunner(*this);
    // The OR adds the maximised bit and keeps the window's other state bits.
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return window->exec();
}

}  // namespace Quarne
