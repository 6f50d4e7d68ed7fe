/*
 * Runs the modal step in which asset workloads are entered before depreciation goes on. Init
 * stores the asset ids and borrowed pointers; DoModal then has OnInitDialog fetch the form, attach
 * a data model, load the rows and hand the table to the grid. OnOK closes the open cell edit, runs
 * the audit script, asks for confirmation and saves through the model. The table belongs to the
 * table factory, so the destructor takes the dialog's own model off it.
 */
#include "asset/finance/DlgSetWork.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "asset/common/ScriptEngineHelper.h"
#include "asset/common/TableScriptEngineFactory.h"
#include "asset/commonlib/database/AuthorityGuard.h"
#include "asset/commonlib/database/MySqlTableModelFactory.h"
#include "asset/commonlib/database/TableFactory.h"
#include "asset/commonlib/database/TableFactoryManager.h"
#include "asset/commonlib/grid/AutoCompleteEdit.h"
#include "asset/commonlib/grid/QuellixCellEditorFactory.h"
#include "asset/finance/TableModel_SZJGZL.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "script/AuditResult.h"
#include "table/Properties.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"

CDlgSetWork::CDlgSetWork(QWidget* parent)
    : QDialog(parent),
      m_pGrid(std::make_unique<CTableEditWnd>()),
      m_pFactory(std::make_unique<TableScriptEngineFactory>())
{
    // The helper is given a plain pointer, so the script factory must exist before it and outlive
    // it.
    m_pHelper = std::make_unique<ScriptEngineHelper>(m_pFactory.get());
    setObjectName(QStringLiteral("132"));
    setWindowTitle(QStringLiteral("设置工作量"));
    auto* layout = new QVBoxLayout(this);
    auto* editors = new Tessilon::QuellixCellEditorFactory();
    m_pGrid->SetCellEditorFactory(editors);
    if (m_pGrid->Create(this, 5000)) {
        m_pGrid->GetWindow()->setObjectName(QStringLiteral("5000"));
        layout->addWidget(m_pGrid->GetWindow(), 1);
        auto lookup = std::make_unique<Tessilon::CAutoCompleteEdit>();
        // The unique_ptr lets go of the lookup editor once it is both created and registered; if
        // either step fails, the editor is deleted here.
        if (lookup->CreateEditor(m_pGrid->GetWindow(), Tessilon::QuellixCellEditorFactory::EDITOR_AUTOCOMPLETE) &&
            editors->RegisterCellEditor(Tessilon::QuellixCellEditorFactory::EDITOR_AUTOCOMPLETE, lookup.get()))
            lookup.release();
    }
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    const struct {
        const char* id;
        const char* text;
    } captions[] = {{"1000", "打印"}, {"1", "确定"}, {"2", "取消"}};
    for (const auto& caption : captions) {
        auto* button = new QPushButton(QString::fromUtf8(caption.text), this);
        button->setObjectName(QString::fromLatin1(caption.id));
        buttons->addWidget(button);
        if (std::string(caption.id) == "1") {
            button->setDefault(true);
            connect(button, &QPushButton::clicked, this, [this] { OnOK(); });
        } else if (std::string(caption.id) == "2") {
            connect(button, &QPushButton::clicked, this, &QDialog::reject);
        }
    }
    layout->addLayout(buttons);
    resize(800, 500);
}

CDlgSetWork::~CDlgSetWork()
{
    // The cached table keeps no pointer to what goes with the dialog.
    if (m_pTable && m_pOwnModel && m_pTable->GetTableModel() == m_pOwnModel.get())
        m_pTable->SetTableModel(nullptr);
    // Resetting the grid here makes it go before m_pOwnModel. Left to member order, the model
    // would go first, because it is declared after the grid.
    m_pGrid.reset();
    m_pHelper.reset();
}

void CDlgSetWork::Init(const std::set<std::string>& ids, IProperties* properties, mysqlpp::Connection* connection,
                       ZelkorTable::DictionFactory* dictions)
{
    m_ids = ids;
    m_pProperties = properties;
    m_pConnection = connection;
    m_pDictions = dictions;
}

std::string CDlgSetWork::TemplateName() const
{
    // With the setting "GZL" and some ids the name becomes "GZL1"; without ids it stays "GZL".
    // Null properties count as an empty setting.
    std::string name = m_pProperties ? m_pProperties->GetString("设置折旧工作量", "") : std::string();
    if (!m_ids.empty())
        name += "1";
    return name;
}

ZelkorTable::TableModel* CDlgSetWork::GetModel() const
{
    return m_pTable ? m_pTable->GetTableModel() : nullptr;
}

bool CDlgSetWork::OnInitDialog()
{
    // Turns true only as the last step of the lambda. The early returns leave just the lambda, so
    // a missing form or grid window gives false while the window state is still set.
    bool ready = false;
    Authority::Guarded([&] {
        const std::string name = TemplateName();
        TableFactory* factory = TableFactoryManager::getInstance()->getTableFactory(0);
        std::vector<CTable*> tables;
        if (!factory || !factory->GetTables(tables, &m_script, nullptr, name.c_str()) || tables.empty())
            return;
        // A model registered under the form's name comes first. The dialog builds its own only
        // when there is none, and must then supply the connection and properties itself.
        ZelkorTable::TableModel* model = MySqlTableModelFactory::getInstance()->getTableModel(name);
        if (!model) {
            m_pOwnModel = std::make_unique<TableModel_SZJGZL>();
            m_pOwnModel->SetConnection(m_pConnection);
            m_pOwnModel->ResetProperties(m_pProperties);
            model = m_pOwnModel.get();
        }
        m_pTable = tables.front();
        m_pTable->SetDictionFactory(m_pDictions);
        m_pTable->SetDesignMode(false);
        m_pTable->CreateRefTable();
        // The shared table first drops whatever model it held; the new model learns its table
        // before it is attached.
        m_pTable->SetTableModel(nullptr);
        if (auto* base = dynamic_cast<TableModelBase*>(model))
            base->SetTable(m_pTable);
        m_pTable->SetTableModel(model);
        // Ids "7" and "12" give "12,7": the set sorts them as text, and the last comma is removed.
        // No ids give an empty list.
        std::string list;
        for (const std::string& id : m_ids)
            list += id + ",";
        if (!list.empty())
            list.pop_back();
        model->Load(list.c_str());
        if (!m_pGrid->GetWindow())
            return;
        m_pGrid->SetTable(m_pTable);
        m_pGrid->Init();
        m_pHelper->Init(m_pTable, m_script);
        ready = true;
    });
    setWindowState(windowState() | Qt::WindowMaximized);
    return ready;
}

int CDlgSetWork::DoModal()
{
    // The result is not used: the dialog opens even when the form was not found, and OnOK then
    // reports that.
    OnInitDialog();
    return exec();
}

bool CDlgSetWork::CheckInput()
{
    if (!m_pTable)
        return false;
    // No audit result counts as passed. Warnings block the save just as errors do.
    std::unique_ptr<CAuditResult> result(m_pHelper->RunAuditScript(m_pTable->GetTableID().c_str()));
    return !result || (result->getErrors().empty() && result->getWarnings().empty());
}

void CDlgSetWork::OnOK()
{
    if (!m_pTable || !GetModel()) {
        // Nothing to book without the form: the run stops.
        MessageBox(Format("找不到工作量表单“%s”", TemplateName().c_str()), {}, MB_OK | MB_ICONERROR);
        reject();
        return;
    }
    // The open cell edit must end before the audit and the save, which both work on the table and
    // not on the cell editor.
    m_pGrid->StopCellEditing();
    if (!CheckInput()) {
        MessageBox("填写有误, 请修改后再确定折旧", {}, MB_OK | MB_ICONERROR);
        return;
    }
    if (MessageBox("您是否确定折旧", {}, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The dialog closes as accepted only after a successful save, so the caller can take an
    // accepted result as stored workloads.
    if (!GetModel()->Save(""))
        return;
    accept();
}
