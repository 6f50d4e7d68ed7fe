/*
 * Shows the records of one form in an editing grid and keeps computed cells, position and buttons
 * in step with the current record. Open loads the tables, then builds the cursor, the script
 * helper and the grid's view of the first table; the moves and Narrow change the cursor and end in
 * Refresh. A cell change reported by the table leads to Refresh too, and m_bCalculating stops the
 * scripts' own writes from starting it again. Until Open has made a cursor, the moves do nothing.
 */
#include "asset/host/CardWindow.h"
#include "asset/host/HostMenuBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "asset/common/EquipCoreEngine.h"
#include "asset/common/ScriptEngineHelper.h"
#include "asset/commonlib/database/AuthorityGuard.h"
#include "asset/commonlib/database/MysqlQuerySource.h"
#include "asset/commonlib/database/TableFactory.h"
#include "asset/commonlib/database/TableFactoryManager.h"
#include "asset/commonlib/grid/AutoCompleteEdit.h"
#include "asset/commonlib/grid/QuellixCellEditorFactory.h"
#include "asset/commonlib/grid/QuellixCellRendererFactory.h"
#include "asset/commonlib/grid/ToolTipTableWnd.h"
#include "platform/ui/MessageSink.h"
#include "script/AuditResult.h"
#include "table/Table.h"

CCardWindow::CCardWindow(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout();
    const struct {
        const char* text;
        void (CCardWindow::*handler)();
    } buttons[] = {{"首条", &CCardWindow::MoveFirst}, {"上一条", &CCardWindow::MovePrev},
                   {"下一条", &CCardWindow::MoveNext}, {"末条", &CCardWindow::MoveLast},
                   {"审核", &CCardWindow::Audit}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.text), this);
        // The caption doubles as the object name, by which Refresh finds the move buttons again;
        // change both places together.
        button->setObjectName(QString::fromUtf8(b.text));
        // The handler is copied into the lambda because the buttons array is gone once the
        // constructor returns.
        connect(button, &QPushButton::clicked, this, [this, handler = b.handler] {
            AssetHost::RunCommand([this, handler] { (this->*handler)(); });
        });
        bar->addWidget(button);
    }
    m_pPosition = new QLabel(QStringLiteral("0/0"), this);
    m_pPosition->setObjectName(QStringLiteral("position"));
    bar->addWidget(m_pPosition);
    bar->addStretch();
    layout->addLayout(bar);

    m_pGrid = std::make_unique<Tessilon::CToolTipTableWnd>();
    // The asset factory before the window, so that the grid puts the
    // library's editors and itself into it; short-code cells get the
    // lookup editor.
    auto* editors = new Tessilon::QuellixCellEditorFactory();
    m_pGrid->SetCellEditorFactory(editors);
    m_pBody = new QHBoxLayout();
    layout->addLayout(m_pBody, 1);
    if (m_pGrid->Create(this, 100)) {
        m_pBody->addWidget(m_pGrid->GetWindow(), 1);
        // The editor stays owned here until it is both created and registered; if either step
        // fails, it is destroyed at the end of this block.
        auto lookup = std::make_unique<Tessilon::CAutoCompleteEdit>();
        if (lookup->CreateEditor(m_pGrid->GetWindow(), Tessilon::QuellixCellEditorFactory::EDITOR_AUTOCOMPLETE) &&
            editors->RegisterCellEditor(Tessilon::QuellixCellEditorFactory::EDITOR_AUTOCOMPLETE, lookup.get()))
            lookup.release();
    }
}

CCardWindow::~CCardWindow()
{
    // The grid and the card leave the table's listeners before anything
    // else goes.
    if (CTable* table = GetTable())
        table->RemoveEventListener(this);
    m_pGrid.reset();
    m_pHelper.reset();
    m_pSource.reset();
}

bool CCardWindow::Open(const std::string& form)
{
    COMMON::CEquipCoreEngine* core = COMMON::CEquipCoreEngine::GetInstance();
    TableFactory* factory = TableFactoryManager::getInstance()->getTableFactory(0);
    if (!factory) {
        MessageBox("程序初始化失败", {}, MB_OK | MB_ICONERROR);
        return false;
    }
    bool opened = false;
    // There are two ways to fail: clean is false when the guarded work did not go through, while
    // opened stays false when the form was not found and its message has been shown.
    const bool clean = Authority::Guarded([&] {
        std::vector<CTable*> tables;
        if (!factory->GetTables(tables, &m_script, &m_settings, form.c_str()) || tables.empty()) {
            MessageBox("没有找到表单" + form, {}, MB_OK | MB_ICONERROR);
            return;
        }
        m_tables = tables;
        m_pSource = std::make_unique<MysqlQuerySource>(core->GetConnection(), m_tables.front(), "", "");
        m_pHelper = std::make_unique<ScriptEngineHelper>(core->GetScriptEngine());
        m_pHelper->Init(m_tables, m_script);
        // The result is dropped because a form without records still opens, with the position 0/0.
        static_cast<void>(m_pSource->Init(Properties()));
        opened = true;
    });
    if (!clean || !opened)
        return false;
    setWindowTitle(QString::fromStdString(form));
    // Unit cells show their unit's name from the first paint on; the
    // table owns its painters.
    auto* renderers = new Tessilon::QuellixCellRendererFactory();
    renderers->SetUnitManager(core->GetUnitManager());
    m_tables.front()->SetCellRendererFactory(renderers);
    m_pGrid->SetTable(m_tables.front());
    m_pGrid->Init();
    m_tables.front()->AddEventListener(this);
    Refresh();
    return true;
}

// The new cursor is built beside the old one and takes its place only after the guarded read went
// through, so a failed read leaves the previous cursor and condition in the members.
bool CCardWindow::Narrow(const std::string& condition)
{
    CTable* table = GetTable();
    if (!table)
        return false;
    std::unique_ptr<MysqlQuerySource> source;
    const bool clean = Authority::Guarded([&] {
        source = std::make_unique<MysqlQuerySource>(COMMON::CEquipCoreEngine::GetInstance()->GetConnection(), table,
                                                    condition.c_str(), "");
        // False for no record: the source then counts none.
        static_cast<void>(source->Init(Properties()));
    });
    if (!clean)
        return false;
    m_pSource = std::move(source);
    // Reload passes m_strCondition itself by reference, so this may be a self-assignment; clearing
    // the member earlier would lose the condition being applied.
    m_strCondition = condition;
    m_pGrid->ClearAuitResult();
    Refresh();
    return true;
}

void CCardWindow::AddLeftPane(QWidget* pane)
{
    // Index 0 puts the newest pane leftmost. It gets no stretch, so the grid, added with stretch
    // 1, takes the spare width.
    m_pBody->insertWidget(0, pane);
}

// The four moves share this path. When the guarded move fails, the audit marks and the position
// label are left as they were.
template <typename Move>
void CCardWindow::Moved(Move&& move)
{
    if (!m_pSource)
        return;
    if (Authority::Guarded([&] { move(*m_pSource); })) {
        // The marks of an audit belong to the record it ran on.
        m_pGrid->ClearAuitResult();
        Refresh();
    }
}

void CCardWindow::MoveFirst()
{
    Moved([](MysqlQuerySource& source) { source.MoveFirst(); });
}

void CCardWindow::MovePrev()
{
    Moved([](MysqlQuerySource& source) { source.MovePrev(); });
}

void CCardWindow::MoveNext()
{
    Moved([](MysqlQuerySource& source) { source.MoveNext(); });
}

void CCardWindow::MoveLast()
{
    Moved([](MysqlQuerySource& source) { source.MoveLast(); });
}

void CCardWindow::Refresh()
{
    // Scripts run only when there is a record to calculate. The flag is up while they write cells,
    // because those writes come back through OnEventCellValueChanged.
    if (m_pHelper && m_pSource && m_pSource->GetCount() > 0 && !m_bCalculating) {
        m_bCalculating = true;
        m_pHelper->RunAllCalcScripts();
        m_bCalculating = false;
    }
    m_pPosition->setText(QString::fromStdString(GetPosition()));
    // Nothing to move through without records.
    const bool any = m_pSource && m_pSource->GetCount() > 0;
    // The audit button is not in this list and stays enabled without records.
    for (const char* name : {"首条", "上一条", "下一条", "末条"})
        if (auto* button = findChild<QPushButton*>(QString::fromUtf8(name)))
            button->setEnabled(any);
    if (QWidget* window = m_pGrid->GetWindow())
        window->update();
}

// A typed value arrives with the flag down and starts one Refresh; the cells the scripts then
// write arrive with it up and are ignored, so the calculation does not call itself.
void CCardWindow::OnEventCellValueChanged(ZelkorTable::EventCellValueChanged* /*event*/)
{
    if (!m_bCalculating)
        Refresh();
}

std::string CCardWindow::GetPosition() const
{
    if (!m_pSource || m_pSource->GetCount() == 0)
        return "0/0";
    // The cursor's index counts from 0 and the label from 1: index 0 of 3 records gives "1/3".
    return std::to_string(m_pSource->GetIndex() + 1) + "/" + std::to_string(m_pSource->GetCount());
}

void CCardWindow::Audit()
{
    CTable* table = GetTable();
    if (!m_pHelper || !table)
        return;
    // The scripts are run for the first table's ID. Without a result the audit ends silently, and
    // marks already in the grid stay.
    std::unique_ptr<CAuditResult> result(m_pHelper->RunAuditScript(table->GetTableID().c_str()));
    if (!result)
        return;
    std::string text;
    for (const auto* info : result->getErrors())
        text += info->m_strMsg + "\n";
    for (const auto* info : result->getWarnings())
        text += info->m_strMsg + "\n";
    // The messages are gathered before this line because the grid takes the result over here. An
    // entry with an empty message still adds a line break, so "passed" is shown only when there
    // are neither errors nor warnings.
    m_pGrid->SetAuitResult(result.release());
    if (text.empty())
        MessageBox("审核通过。", {}, MB_OK | MB_ICONINFORMATION);
    else
        MessageBox(text, {}, MB_OK | MB_ICONWARNING);
}
