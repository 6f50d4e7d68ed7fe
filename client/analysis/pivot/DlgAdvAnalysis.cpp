/*
 * Runs a cross analysis from choices that the toolbar handlers gather into one query object, a
 * settings object and a set of units. A new indicator choice is laid out at once as a template in
 * the shown table; a run swaps that table for the query's result. The dialog owns the shown table
 * and its table window, while the task tables belong to the document and are fetched again before
 * each layout or run. The document has to be set before the window is used, since the handlers
 * take the tables, dictionaries and engine from it.
 */
#include "client/analysis/pivot/DlgAdvAnalysis.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QResizeEvent>
#include <QToolBar>
#include <QVBoxLayout>

#include "charts/dialog/ChartOfSelection.h"
#include "client/analysis/pivot/DlgAdvAnalysisGuide.h"
#include "client/document/QuorbinDoc.h"
#include "client/document/UnitDataGuard.h"
#include "client/tableviews/FrameResources.h"
#include "client/units/dialogs/DlgUnitSel.h"
#include "common/config/Config.h"
#include "platform/gdi/Dc.h"
#include "platform/ui/MessageSink.h"
#include "query/CompileTemplate.h"
#include "query/ui/DlgQueryConditions.h"
#include "report/factory/DBFScriptDataSource.h"
#include "report/script/ScriptFhEngine.h"
#include "report/ui/DlgSelectScalars.h"
#include "report/ui/TableBrackmere.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/grid/TableWnd.h"

namespace Quarne {

namespace {

// Copies of the task tables without their models, for the dialogs that
// clear or rewrite the tables they are given: the task tables keep the
// current unit's data.
struct AnalysisTableCopies {
    // Null sources are skipped, so an index into the copies can differ from the index into the
    // source list.
    explicit AnalysisTableCopies(const std::vector<CTable*>& sources)
    {
        for (CTable* source : sources) {
            if (!source)
                continue;
            auto copy = std::make_unique<CTable>(source->GetStyleManager(), source->GetTableID().c_str(),
                                                 source->GetTableName().c_str());
            copy->Copy(source);
            copy->SetTableModel(nullptr);
            owned.push_back(std::move(copy));
            // The raw pointer stays valid when the owning vector grows, because only the
            // unique_ptr moves and not the table. The copies die with this struct, so a dialog or
            // compiler given them must end first.
            tables.push_back(owned.back().get());
        }
    }
    std::vector<std::unique_ptr<CTable>> owned;
    std::vector<CTable*> tables;
};

// The table window fills the area of static 1225 as the dialog resizes.
class AdvAnalysisWindow : public QDialog {
public:
    explicit AdvAnalysisWindow(QWidget* parent) : QDialog(parent) {}
    QWidget* area = nullptr;
    QWidget* grid = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QDialog::resizeEvent(event);
        // Nothing here puts the grid into the layout, so it has to take over the area's rectangle
        // by hand. The grid stays null when the table window could not be created.
        if (area && grid)
            grid->setGeometry(area->geometry());
    }
};

// The indicator key of a scalar choice: "T02[B2]" gives "T02.B2".
std::string ScalarKey(const std::string& item)
{
    // In "T02[B2]" the brackets are at 3 and 6: the first 3 characters give "T02", and 6 - 3 - 1 =
    // 2 characters from position 4 give "B2". Text without an opening bracket comes back
    // unchanged; without a closing one the rest of the text is the field name.
    const std::size_t open = item.find('[');
    if (open == std::string::npos)
        return item;
    const std::size_t close = item.find(']', open);
    return item.substr(0, open) + "." +
           item.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

}  // namespace

// The header only declares this type, so the destructor must be defined below this point, where
// unique_ptr can see the complete struct.
struct CDlgAdvAnalysis::Window {
    std::unique_ptr<QDialog> dialog;
};

CDlgAdvAnalysis::CDlgAdvAnalysis(QWidget* parent) : m_pParent(parent), m_pSettings(std::make_unique<Config>())
{
    // An empty table stands in until the first choice. ShowTable ignores a null result, so
    // m_pTable is never null afterwards and the window, chart and export handlers use it without a
    // check.
    m_pTable = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "A", "");
    m_pTable->OnNewTable(10, 1, 1, 2);
    m_pTable->SetReadOnly(true);
}

CDlgAdvAnalysis::~CDlgAdvAnalysis()
{
    // The window and its grid go before the table they show.
    m_pWindow.reset();
    m_pTableWnd.reset();
}

void CDlgAdvAnalysis::SetDocument(CQuorbinDoc* document)
{
    m_pDocument = document;
    if (!document)
        return;
    m_tables = document->GetTables();
    m_pDictionFactory = document->GetDictionFactory();
    m_pUnitManager = document->GetUnitManager();
    // Without a unit manager the builder stays null, which turns OnUnits into a command that does
    // nothing.
    m_pUnitTreeBuilder = document->GetUnitManager() ? document->GetUnitTreeBuilder() : nullptr;
    m_pScriptDataSource = document->GetScriptDataSource();
    m_pScriptEngine = document->GetScriptEngine();
}

QDialog* CDlgAdvAnalysis::GetWindow() const
{
    return m_pWindow ? m_pWindow->dialog.get() : nullptr;
}

QDialog* CDlgAdvAnalysis::Create()
{
    // The window is built once and kept until the destructor, so a second call returns the same
    // one.
    if (!m_pWindow)
        OnInitDialog();
    return m_pWindow->dialog.get();
}

void CDlgAdvAnalysis::OnInitDialog()
{
    m_pWindow = std::make_unique<Window>();
    auto* window = new AdvAnalysisWindow(m_pParent);
    m_pWindow->dialog.reset(window);
    window->setObjectName(QStringLiteral("11002"));
    window->setWindowTitle(QStringLiteral("多维分析"));
    window->setWindowIcon(qApp ? qApp->windowIcon() : QIcon());
    window->setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    window->setSizeGripEnabled(true);

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(window);
    bar->setObjectName(QStringLiteral("586"));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const struct {
        unsigned id;
        const char* caption;
        const char* tip;
    } buttons[] = {{294, "分类指标", "查询指标"}, {296, "统计指标", "统计指标"}, {293, "条件", "条件"},
                   {295, "单位", "过滤单位"},     {40614, "执行", "执行查询"}, {298, "图表", "图表"},
                   {299, "导出Excel", "导出"},    {297, "退出", "退出"}};
    for (const auto& button : buttons) {
        QAction* action = bar->addAction(CommandIcon(button.id), QString::fromUtf8(button.caption));
        action->setObjectName(QString::number(button.id));
        action->setToolTip(QString::fromUtf8(button.tip));
        // The lambda outlives this loop and the local button array, so it captures a copy of the
        // number instead of a reference to the entry.
        const unsigned id = button.id;
        QObject::connect(action, &QAction::triggered, window, [this, id] { (void)RunCommand(id); });
    }
    layout->addWidget(bar);
    auto* area = new QWidget(window);
    area->setObjectName(QStringLiteral("1225"));
    layout->addWidget(area, 1);
    window->area = area;

    m_pTableWnd = std::make_unique<CTableWnd>();
    if (m_pTableWnd->Create(window, 100)) {
        window->grid = m_pTableWnd->GetWindow();
        m_pTableWnd->SetTable(m_pTable.get());
        m_pTableWnd->Init();
    }
    window->resize(1024, 768);
    // The window is not shown yet, so the layout is forced to run now; otherwise the area would
    // not have its real geometry when the grid copies it in the next step.
    layout->activate();
    if (window->grid)
        window->grid->setGeometry(area->geometry());
}

bool CDlgAdvAnalysis::RunCommand(unsigned id)
{
    // True means the number belongs to a command, not that the command changed something: a
    // cancelled dialog or a refused run gives true as well.
    switch (id) {
    case 294: OnClassIndicators(); return true;
    case 296: OnStatIndicators(); return true;
    case 40614: OnRun(); return true;
    case 293: OnCondition(); return true;
    case 295: OnUnits(); return true;
    case 298: OnChart(); return true;
    case 299: OnExport(); return true;
    case 297:
        if (QDialog* window = GetWindow())
            window->reject();
        return true;
    default: return false;
    }
}

void CDlgAdvAnalysis::RefreshTables()
{
    // Without a document the tables set directly in m_tables are used. The query gets its table
    // list only here, so this must come before Preview and Execute.
    if (m_pDocument)
        m_tables = m_pDocument->GetTables();
    m_query.SetTables(m_tables);
}

void CDlgAdvAnalysis::OnClassIndicators()
{
    // The guide edits its own copies of the choices. They go back into the query only on IDOK, so
    // cancelling leaves both the query and the shown table as they were.
    CDlgAdvAnalysisGuide guide(GetWindow());
    guide.m_tables = m_tables;
    guide.m_horiScalars = m_query.m_horiScalars;
    guide.m_vertScalars = m_query.m_vertScalars;
    guide.m_bNeedSum = m_query.m_bNeedSum;
    guide.m_bSumOnTop = m_query.m_bSumOnTop;
    guide.m_bIndent = m_query.m_bIndent;
    if (guide.DoModal() != IDOK)
        return;
    m_query.m_horiScalars = guide.m_horiScalars;
    m_query.m_vertScalars = guide.m_vertScalars;
    m_query.m_bNeedSum = guide.m_bNeedSum;
    m_query.m_bSumOnTop = guide.m_bSumOnTop;
    m_query.m_bIndent = guide.m_bIndent;
    RefreshTables();
    Preview();
}

bool CDlgAdvAnalysis::SelectScalars(std::vector<std::string>& chosen)
{
    // The copies live until the dialog has closed; only strings leave this method. On cancel the
    // caller's list is not touched.
    AnalysisTableCopies copies(m_tables);
    Report::CDlgSelectScalars dialog(GetWindow());
    Report::CDlgSelectScalars::STSCALARS record;
    dialog.Init(copies.tables, m_pDictionFactory, &record);
    if (dialog.DoModal() != IDOK)
        return false;
    chosen = record.scalars;
    return true;
}

void CDlgAdvAnalysis::OnStatIndicators()
{
    // The new choice replaces the old list instead of adding to it, hence the question, which is
    // skipped when there is nothing to lose.
    if (!m_query.m_statScalars.empty() &&
        MessageBox("重选指标会覆盖当前指标，继续选择吗?", "提示", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    std::vector<std::string> chosen;
    if (!SelectScalars(chosen))
        return;
    std::vector<std::string> keys;
    for (const std::string& item : chosen)
        keys.push_back(ScalarKey(item));
    m_query.m_statScalars = std::move(keys);
    RefreshTables();
    Preview();
}

void CDlgAdvAnalysis::OnCondition()
{
    AnalysisTableCopies copies(m_tables);
    Query::CDlgQueryConditions dialog(GetWindow());
    dialog.SetTables(copies.tables);
    dialog.SetDictFactory(m_pDictionFactory);
    // The settings object is the link to the run: OnRun reads "Condition" from it. The shown table
    // is not laid out again here, so a condition takes effect with the next run.
    dialog.m_pProperties = m_pSettings.get();
    (void)dialog.DoModal();
}

void CDlgAdvAnalysis::OnUnits()
{
    if (!m_pUnitTreeBuilder)
        return;
    CDlgUnitSel dialog(GetWindow());
    dialog.m_pDocument = m_pDocument;
    dialog.m_pUnitTreeBuilder = m_pUnitTreeBuilder;
    // The dialog starts from the present choice, and only IDOK replaces it. An empty set later
    // stands for all units.
    dialog.m_setSelUnits = m_units;
    if (dialog.DoModal() == IDOK)
        m_units = dialog.m_setSelUnits;
}

void CDlgAdvAnalysis::OnChart()
{
    (void)ZelkorChart::ShowSelectionChart(m_pTable.get());
}

void CDlgAdvAnalysis::OnExport()
{
    Report::CTableBrackmere().SaveOneTableAsExcelFile(m_pTable.get());
}

void CDlgAdvAnalysis::Preview()
{
    // After a run m_pTable holds the result, so a new indicator choice overwrites that result with
    // the template.
    m_query.Layout(*m_pTable, m_pDictionFactory);
    if (m_pTableWnd) {
        m_pTableWnd->SetTable(m_pTable.get());
        m_pTableWnd->Init();
        if (QWidget* grid = m_pTableWnd->GetWindow())
            grid->update();
    }
}

void CDlgAdvAnalysis::ShowTable(std::unique_ptr<CTable> table)
{
    // A run without a result leaves the former table on show.
    if (!table)
        return;
    // The window lets go of the old table before it goes.
    if (m_pTableWnd)
        m_pTableWnd->SetTable(table.get());
    m_pTable = std::move(table);
    m_pTable->SetReadOnly(true);
    if (m_pTableWnd) {
        // The engine keeps the design's widths: a column too narrow for its
        // labels or figures grows to fit them.
        CImageDC fit(1, 1, m_pTableWnd->GetDrawInfo().ppiX);
        // The small image context serves only for measuring, at the window's own resolution; the
        // table window prepares it first so that the measurements match what it draws.
        m_pTableWnd->OnPrepareDC(&fit);
        // Columns only grow: a width of 80 with a fit of 120 becomes 120, while 150 with the same
        // fit stays 150. This comes before Init, so the window starts with the final widths.
        for (int c = 0; c < m_pTable->GetColumnCount(); ++c)
            m_pTable->SetColWidth(c, std::max(m_pTable->GetColWidth(c, 0), m_pTable->GetFitWidth(c, &fit)));
        m_pTable->CreateRefTable();
        m_pTableWnd->Init();
        if (QWidget* grid = m_pTableWnd->GetWindow())
            grid->update();
    }
}

void CDlgAdvAnalysis::OnRun()
{
    // Only the horizontal list is required; the vertical and statistic lists may be empty.
    if (m_query.m_horiScalars.empty()) {
        MessageBox("请至少选择一个横向分类指标!", {}, MB_OK | MB_ICONWARNING);
        return;
    }
    RefreshTables();
    std::vector<std::string> units(m_units.begin(), m_units.end());
    std::unique_ptr<CTable> result;
    {
        // Every unit passes through the task tables.
        std::unique_ptr<CUnitDataGuard> guard;
        // The guard must outlive Execute, so it is declared in the block around it, while the
        // result is declared outside and survives. If the guard refuses, the method returns and
        // the shown table stays.
        if (m_pDocument) {
            guard = std::make_unique<CUnitDataGuard>(m_pDocument);
            if (!guard->IsAllowed())
                return;
        }
        std::string condition = m_pSettings->GetString("Condition", "");
        if (!condition.empty()) {
            // The compiler gets copies, as the dialogs do, and they are gone again before Execute
            // reads units through the real task tables.
            AnalysisTableCopies copies(m_tables);
            CCompileTemplate compiler(copies.tables);
            (void)compiler.CompileLogicExpr(condition);
        }
        result = m_query.Execute(m_pUnitManager, m_pScriptDataSource, m_pScriptEngine, m_pDictionFactory, condition,
                                 std::move(units));
    }
    // Shown only after the block has ended, when the guard has already been released.
    ShowTable(std::move(result));
}

int CDlgAdvAnalysis::DoModal()
{
    QDialog* window = Create();
    // A runner set from outside gets the finished but unshown window, and its answer is returned
    // as it is.
    if (s_pRunner)
        return s_pRunner(*this);
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return window->exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// --- the command ------------------------------------------------------------------

namespace {

void RunAdvAnalysis(CQuorbinDoc& document)
{
    // The dialog lives for this one call, so the indicators, condition and units chosen in it are
    // gone at the next opening.
    CDlgAdvAnalysis dialog;
    dialog.SetDocument(&document);
    (void)dialog.DoModal();
}

}  // namespace

void InstallAdvAnalysisCommand()
{
    // Has to run before the document's command can reach this dialog through the pointer.
    CQuorbinDoc::s_pAdvAnalysisRunner = &RunAdvAnalysis;
}

}  // namespace Quarne
