/*
 * Runs a modal choice of units by wiring a core, which does the selecting and querying, to a panel
 * that shows it. Init only stores what the caller supplies; DoModal creates the window, core and
 * panel, connects the panel's callbacks, and tears everything down again when the window closes.
 * Through those callbacks the user can compose a condition in the formula generator or run the
 * chosen condition over the tables. Init must come before DoModal, since the opening step already
 * uses the tree builder and task folder.
 */
#include "report/ui/DlgUnitSelect.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "report/ui/DlgFormulaGenerator.h"
#include "report/ui/UnitQueryProgress.h"
#include "report/ui/UnitSelectCore.h"
#include "report/ui/UnitSelectPanel.h"
#include "report/unit/IUnitManager.h"
#include "script/JSScriptRuntime.h"
#include "table/Table.h"

namespace Report {
namespace {

// The wait cursor for the whole of a query.
class UnitSelectWaitCursor {
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. Doing it in the
    // destructor covers the early return in OnBtnQuery as well.
    UnitSelectWaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~UnitSelectWaitCursor() { QApplication::restoreOverrideCursor(); }
    UnitSelectWaitCursor(const UnitSelectWaitCursor&) = delete;
    UnitSelectWaitCursor& operator=(const UnitSelectWaitCursor&) = delete;
};

}  // namespace

CDlgUnitSelect::CDlgUnitSelect(QWidget* parent) : m_pParent(parent) {}

CDlgUnitSelect::~CDlgUnitSelect() = default;

// The folder and the table list are copied, while the tables and services behind the pointers are
// not. A null builder, loader, engine or unit manager is tolerated: the steps that need it are
// skipped.
void CDlgUnitSelect::Init(const std::string& taskDir, const std::vector<CTable*>& tables, IUnitTreeBuilder* builder,
                          ZelkorTable::DictionFactory* dictions, ILoadTableData* loader, CScriptEngine* engine,
                          IUnitManager* unitManager)
{
    m_strTaskDir = taskDir;
    m_tables = tables;
    m_pUnitTreeBuilder = builder;
    m_pDictionFactory = dictions;
    m_pLoader = loader;
    m_pScriptEngine = engine;
    m_pUnitManager = unitManager;
}

// The dialog is a local object, so core and panel are rebuilt for each call. Closing the window by
// any way other than acceptance gives IDCANCEL.
int CDlgUnitSelect::DoModal()
{
    QDialog dialog(m_pParent);
    dialog.setObjectName(QStringLiteral("425"));
    dialog.setWindowTitle(QStringLiteral("选择单位"));
    m_pDialog = &dialog;
    m_pCore = std::make_unique<CUnitSelectCore>(m_setSelUnits);
    m_pCore->SetWholeWordFromNameCursor(true);
    UnitSelectIds ids;
    ids.selectAllId = "1150";
    ids.countId = "2012";
    ids.saveDefineText = "保存为方案";
    ids.childButtons = true;
    m_pPanel = std::make_unique<CUnitSelectPanel>(dialog, *m_pCore, ids);
    auto* ok = new QPushButton(QStringLiteral("确认"), &dialog);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), &dialog);
    cancel->setObjectName(QStringLiteral("2"));
    cancel->setAutoDefault(false);
    m_pPanel->ExtraRow()->addStretch(1);
    m_pPanel->ExtraRow()->addWidget(ok);
    m_pPanel->ExtraRow()->addWidget(cancel);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(m_pPanel->Layout());
    dialog.resize(560, 440);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    m_pPanel->onCondition = [this] { OnBtnCondition(); };
    m_pPanel->onQuery = [this] { OnBtnQuery(); };
    (void)OnInitDialog();
    const int result = dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    // The panel goes first because it was built on both the core and the dialog; the core follows,
    // and the dialog itself dies on return. Clearing m_pDialog keeps GetSafeHwnd from handing out
    // a dead window.
    m_pPanel.reset();
    m_pCore.reset();
    m_pDialog = nullptr;
    return result;
}

// Expects the core and panel to exist already, so it can run only from within DoModal. The tree is
// built before the panel shows it; without a builder both steps are skipped and the conditions are
// still loaded.
bool CDlgUnitSelect::OnInitDialog()
{
    m_pCore->SetBuilder(m_pUnitTreeBuilder);
    if (m_pUnitTreeBuilder) {
        m_pUnitTreeBuilder->Build();
        m_pPanel->Build(nullptr);
    }
    m_pPanel->SetTaskDir(m_strTaskDir);
    m_pCore->LoadConditions(m_strTaskDir);
    m_pPanel->FillConditions(1);
    JSScriptRuntime::GetInstance();
    m_pPanel->RefreshCount();
    return true;
}

// The tables' design modes are noted before the generator opens and put back afterwards, whether
// the user accepted or not. A null table is noted as false, which keeps the indexes aligned, and
// is skipped when restoring.
void CDlgUnitSelect::OnBtnCondition()
{
    std::vector<bool> designModes;
    for (CTable* table : m_tables)
        designModes.push_back(table && table->IsDesignMode());
    std::string formula;
    bool accepted = false;
    {
        CDlgFormulaGenerator generator(m_pDictionFactory, m_pDialog);
        generator.Init(m_tables);
        accepted = generator.DoModal() == IDOK;
        // The formula is taken out while the generator still exists; the block ends its life
        // before the design modes are restored.
        formula = generator.m_strFormula;
    }
    for (std::size_t i = 0; i < m_tables.size(); ++i)
        if (m_tables[i])
            m_tables[i]->SetDesignMode(designModes[i]);
    // Only ASCII letters are raised, so Chinese text in the formula is unchanged: " a1>5 " becomes
    // "A1>5".
    if (accepted)
        m_pPanel->SelectOrAddCondition(std::string(Text::Trim(Text::AsciiUpper(formula))));
}

// Does nothing without a loader, an engine or a first table, whose ID the query needs. The
// condition is resolved before the units are gathered, so a refused one costs no query.
void CDlgUnitSelect::OnBtnQuery()
{
    if (!m_pLoader || !m_pScriptEngine || m_tables.empty() || !m_tables.front())
        return;
    UnitSelectWaitCursor wait;
    std::string condition;
    if (m_pCore->ResolveCondition(m_pPanel->ConditionIndex(), m_pPanel->ConditionItemText(),
                                  m_pPanel->ConditionItemData(), m_pPanel->ConditionTyped(),
                                  condition) != CUnitSelectCore::QueryResult::Done)
        return;
    // Stays empty when there is no unit manager; the list is then moved into the source and must
    // not be used here afterwards.
    std::vector<std::string> units;
    if (m_pUnitManager)
        m_pUnitManager->GetAllUnits(units);
    CLoaderQuerySource source(m_pLoader, std::move(units));
    CUnitQueryProgressDlg progress;
    (void)m_pCore->RunQuery(condition, m_tables, m_tables.front()->GetTableID(), *m_pScriptEngine, source,
                            &progress);
    m_pPanel->Repaint();
}

}  // namespace Report
