/*
 * Builds a script condition from double clicks on table cells and operators, and compiles it on
 * request. The text lives both in m_strFormula and in the edit box: handlers that extend it read
 * the box first, append to the string and write it back, so typed text survives. The tabs,
 * m_fixedTables and the target selector share one index, which leads from a tab to its table.
 * DoModal clears the way with the unit guard, fills the dialog once, runs it and then drops the
 * cell mode.
 */
#include "client/tableviews/ProduceFormula.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include "client/document/QuorbinDoc.h"
#include "client/document/UnitDataGuard.h"
#include "client/tableviews/SelectTargetStandIn.h"
#include "platform/ui/MessageSink.h"
#include "report/script/ScriptFhEngine.h"
#include "table/Cell.h"
#include "table/CellModeGuard.h"
#include "table/Table.h"
#include "table/grid/TableWnd.h"

namespace Quarne {

namespace {

// The padded text is for the list only; the formula receives the second string, whose leading
// space separates an operator from what stands before it.
struct ProduceOperator {
    const char* shown;
    const char* appended;
    const char* description;
};

// The list is filled in this order and its row number indexes this array directly, so both must
// keep the same order.
constexpr ProduceOperator kProduceOperators[] = {
    {"  ==   ", " ==", "等号 "},
    {"  +   ", " +", "加号"},
    {"  -   ", " -", "减号"},
    {"  *   ", " *", "乘号"},
    {"  /   ", " /", "除号"},
    {"  >   ", " >", "大于号 "},
    {"  >=   ", " >=", "大于等于"},
    {"  <   ", " <", "小于号"},
    {"  <=   ", " <=", "小于等于"},
    {"  !=   ", " !=", "不等于 "},
    {"  &&  ", " &&", "逻辑与  "},
    {"  ||   ", " ||", "逻辑或  "},
    {"  !  ", " !", "逻辑非"},
    {"  substr ", "substr(, )", "截取字符串.\n 例子: dwdm.substr(9, 1) == '0'"},
};

}  // namespace

// The table window, whose double click picks a cell.
struct CProduceFormula::Grid : CTableWnd {
    explicit Grid(CProduceFormula& owner) : m_owner(owner) {}
    bool ProcessDblClkOnCell() override
    {
        m_owner.OnPickCell();
        return true;
    }
    // The dialog owns the grid, so this reference stays valid for the grid's whole life.
    CProduceFormula& m_owner;
};

CProduceFormula::CProduceFormula(QWidget* parent)
    : QDialog(parent), m_pTargets(std::make_unique<CSelectTargetStandIn>(2)), m_pGrid(std::make_unique<Grid>(*this))
{
    setObjectName(QStringLiteral("497"));
    setWindowTitle(QStringLiteral("公式生成器"));
    setSizeGripEnabled(true);

    m_pTabs = new QTabBar(this);
    m_pTabs->setObjectName(QStringLiteral("1370"));
    auto* place = new QGroupBox(this);
    place->setObjectName(QStringLiteral("1425"));
    place->setFlat(true);
    auto* placeLayout = new QVBoxLayout(place);
    placeLayout->setContentsMargins(0, 0, 0, 0);
    if (m_pGrid->Create(place, 1026))
        placeLayout->addWidget(m_pGrid->GetWindow());

    auto* formulaGroup = new QGroupBox(this);
    formulaGroup->setObjectName(QStringLiteral("1488"));
    auto* formulaRow = new QHBoxLayout(formulaGroup);
    formulaRow->addWidget(new QLabel(QStringLiteral("当前公式："), formulaGroup));
    m_pEdit = new QLineEdit(formulaGroup);
    m_pEdit->setObjectName(QStringLiteral("1486"));
    formulaRow->addWidget(m_pEdit, 1);
    auto* check = new QPushButton(QStringLiteral("公式检查"), formulaGroup);
    check->setObjectName(QStringLiteral("1487"));
    formulaRow->addWidget(check);

    auto* operatorGroup = new QGroupBox(this);
    operatorGroup->setObjectName(QStringLiteral("1489"));
    auto* operatorColumn = new QVBoxLayout(operatorGroup);
    m_pOperators = new QListWidget(operatorGroup);
    m_pOperators->setObjectName(QStringLiteral("1448"));
    operatorColumn->addWidget(m_pOperators, 1);
    auto* descriptionLabel = new QLabel(operatorGroup);
    descriptionLabel->setObjectName(QStringLiteral("1552"));
    operatorColumn->addWidget(descriptionLabel);
    m_pDescription = new QLabel(operatorGroup);
    m_pDescription->setObjectName(QStringLiteral("1551"));
    m_pDescription->setWordWrap(true);
    operatorColumn->addWidget(m_pDescription);

    auto* ok = new QPushButton(QStringLiteral("确 定"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("2"));

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(m_pTabs);
    left->addWidget(place, 1);
    body->addLayout(left, 1);
    body->addWidget(operatorGroup);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(formulaGroup);
    layout->addLayout(buttons);

    connect(check, &QPushButton::clicked, this, [this] { OnCheck(); });
    // This reaches the override below, which copies the edit box into m_strFormula before the
    // dialog closes.
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_pTabs, &QTabBar::currentChanged, this, [this](int index) { ShowTab(index); });
    connect(m_pOperators, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { OnOperatorDoubleClick(m_pOperators->row(item)); });
    connect(m_pOperators, &QListWidget::currentRowChanged, this, [this](int row) { OnOperatorSelected(row); });
    resize(900, 640);
}

CProduceFormula::~CProduceFormula() = default;

void CProduceFormula::OnInitDialog()
{
    // A second run would add every tab and operator again. The document, the mode and any starting
    // formula must therefore be set before the first call.
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    m_fixedTables.clear();
    if (m_pDoc)
        for (CTable* table : m_pDoc->GetTables())
            if (!table->IsFloatTable())
                m_fixedTables.push_back(table);
    {
        // The first tab added becomes current and would emit currentChanged, showing a table
        // before the cell mode below is set; ShowTab(0) does it afterwards.
        const QSignalBlocker quiet(m_pTabs);
        for (const CTable* table : m_fixedTables)
            m_pTabs->addTab(QString::fromStdString(table->GetTableName() + "(" + table->GetTableID() + ")"));
    }
    // Without fixed tables there is nothing to pick: the edit box alone works.
    m_pGrid->GetWindow()->setEnabled(!m_fixedTables.empty());
    m_pModes = std::make_unique<CellModeGuard>(1, -1);
    // Without fixed tables index 0 is out of range and this does nothing.
    ShowTab(0);
    m_pTargets->SetTables(m_fixedTables);
    m_pTargets->SetMode(m_nMode);
    for (const ProduceOperator& op : kProduceOperators)
        m_pOperators->addItem(QString::fromUtf8(op.shown));
    // Puts the formula the caller supplied into the edit box.
    UpdateData(false);
}

int CProduceFormula::DoModal()
{
    // The tables show their design while the dialog is open.
    std::unique_ptr<CUnitDataGuard> guard;
    if (m_pDoc && m_pDoc->GetMode() == 1) {
        guard = std::make_unique<CUnitDataGuard>(m_pDoc);
        // A refusal leaves before anything is built or cleared, with m_strFormula unchanged.
        if (!guard->IsAllowed())
            return IDCANCEL;
        // Clearing has to wait for the guard's consent, since it empties the tables of the current
        // unit.
        m_pDoc->ClearAllTables();
    }
    OnInitDialog();
    setWindowState(windowState() | Qt::WindowMaximized);
    const int result = exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    // The mode is given back before the local unit guard is destroyed on return.
    m_pModes.reset();
    return result;
}

// True copies the edit box into m_strFormula, false copies the string into the box and overwrites
// what was typed there.
void CProduceFormula::UpdateData(bool fromControls)
{
    if (fromControls)
        m_strFormula = m_pEdit->text().toStdString();
    else
        m_pEdit->setText(QString::fromStdString(m_strFormula));
}

// Reads the box itself, which can be ahead of m_strFormula while the user types.
std::string CProduceFormula::GetEditText() const
{
    return m_pEdit->text().toStdString();
}

// Only this path saves typing at closing time. After a cancel m_strFormula still holds what the
// last pick, operator or check stored, so the caller must look at DoModal's result before using
// it.
void CProduceFormula::accept()
{
    UpdateData(true);
    QDialog::accept();
}

CTable* CProduceFormula::GetShownTable() const
{
    return m_pGrid->GetTable();
}

void CProduceFormula::ShowTab(int index)
{
    // The tab bar reports -1 when it has no current tab.
    if (index < 0 || index >= static_cast<int>(m_fixedTables.size()))
        return;
    m_pGrid->SetTable(m_fixedTables[static_cast<std::size_t>(index)]);
    m_pGrid->Init();
    m_pGrid->GetWindow()->update();
}

// Lets the target selector decide whether the focused cell may be used, and appends its qualified
// name only if it was accepted.
void CProduceFormula::OnPickCell()
{
    UpdateData(true);
    const int index = m_pTabs->currentIndex();
    CTable* table = GetShownTable();
    if (!table || index < 0)
        return;
    const CPoint cell = table->m_FocusCell;
    // A cell that is already a target is left alone, so double-clicking it again adds nothing. The
    // selector takes x before y, while the table's cell calls below take y before x.
    if (m_pTargets->FindTarget(index, cell.x, cell.y) >= 0)
        return;
    m_strTableID = table->GetTableID();
    if (!m_pTargets->SelectTable(index)) {
        m_pTargets->ShowMessage();
        return;
    }
    // Only a cell that became a target is named (a label or a heading cell
    // is no indicator).
    if (m_pTargets->GetTargets().empty() || m_pTargets->FindTarget(index, cell.x, cell.y) < 0)
        return;
    const CCell& picked = table->GetCell(cell.y, cell.x);
    const std::string name = picked.GetName().empty() ? table->GetCellLabel(cell.y, cell.x) : picked.GetName();
    // The space separates the new name from earlier text: "T1.A ==" and a pick of B in table T2
    // give "T1.A == T2.B", while an empty formula becomes just "T2.B".
    if (!m_strFormula.empty())
        m_strFormula += " ";
    m_strFormula += m_strTableID + "." + name;
    UpdateData(false);
    m_pGrid->GetWindow()->update();
}

// The operator goes to the end of the text, wherever the cursor stands: "T1.A" and row 0 give
// "T1.A ==".
void CProduceFormula::OnOperatorDoubleClick(int index)
{
    UpdateData(true);
    if (index >= 0 && index < static_cast<int>(std::size(kProduceOperators)))
        m_strFormula += kProduceOperators[index].appended;
    UpdateData(false);
}

void CProduceFormula::OnOperatorSelected(int index)
{
    // Row -1, meaning no selection, keeps the last description on show.
    if (index >= 0 && index < static_cast<int>(std::size(kProduceOperators)))
        m_pDescription->setText(QString::fromUtf8(kProduceOperators[index].description));
}

void CProduceFormula::OnCheck()
{
    UpdateData(true);
    // An empty formula gets no verdict and no message.
    if (m_strFormula.empty())
        return;
    // A missing document and a document without an engine end in the same error message.
    CScriptFhEngine* engine = m_pDoc ? m_pDoc->GetScriptEngine() : nullptr;
    if (!engine) {
        (void)MessageBox("系统错误,无法检查!", {}, MB_OK | MB_ICONERROR);
        return;
    }
    // The engine's own report of the error would only repeat the verdict.
    const ScriptErrorReporter previous = CScriptEngine::GetErrorReporter();
    // The reporter is static, shared beyond this engine, so the previous one must be put back
    // right after compiling, whatever the result.
    CScriptEngine::SetErrorReporter(nullptr);
    // The temporary string from PredealScript lives until this statement ends, long enough for
    // Compile to read it.
    CompiledScript* script = engine->Compile(CScriptEngine::PredealScript(m_strFormula).c_str(), nullptr, 0);
    CScriptEngine::SetErrorReporter(previous);
    if (script) {
        // The script was compiled only for the verdict; it is released here without being run.
        engine->DestroyScript(script);
        (void)MessageBox("公式语法正确!", {}, MB_OK | MB_ICONINFORMATION);
    } else {
        (void)MessageBox("公式存在语法错误,请检查!", {}, MB_OK | MB_ICONERROR);
    }
}

}  // namespace Quarne
