/*
 * Lets the user tick records in a grid and hands back their keys. Open takes the form's table from
 * the factory, puts a ChooseTableModel behind it, loads the records and only then gives the table
 * to the grid. The filter changes the rows inside the model, after which the grid is set up again.
 * The caller reads GetChosenKeys while the dialog object still exists, since the ticks live in its
 * model.
 */
#include "asset/host/ChooserWindow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "asset/common/EquipCoreEngine.h"
#include "asset/commonlib/database/AuthorityGuard.h"
#include "asset/commonlib/database/ChooseTableModel.h"
#include "asset/commonlib/database/TableFactory.h"
#include "asset/commonlib/database/TableFactoryManager.h"
#include "asset/commonlib/grid/CheckBoxCellEditor.h"
#include "asset/commonlib/grid/QuellixCellEditorFactory.h"
#include "asset/commonlib/grid/QuellixCellRendererFactory.h"
#include "asset/host/demo/AssetDemoDatabase.h"
#include "platform/ui/MessageSink.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"

CChooserWindow::CChooserWindow(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("选择设备"));
    setObjectName(QStringLiteral("chooser"));
    resize(640, 400);
    auto* layout = new QVBoxLayout(this);
    m_pGrid = std::make_unique<CTableEditWnd>();
    auto* editors = new Tessilon::QuellixCellEditorFactory();
    m_pGrid->SetCellEditorFactory(editors);
    if (m_pGrid->Create(this, 100)) {
        layout->addWidget(m_pGrid->GetWindow(), 1);
        // Ownership leaves this pointer only when the editor was created and registered; otherwise
        // it is destroyed here.
        auto checkBox = std::make_unique<Tessilon::CheckBoxCellEditor>();
        if (checkBox->CreateEditor(m_pGrid->GetWindow(), Tessilon::QuellixCellEditorFactory::EDITOR_CHECKBOX) &&
            editors->RegisterCellEditor(Tessilon::QuellixCellEditorFactory::EDITOR_CHECKBOX, checkBox.get()))
            checkBox.release();
    }
    auto* bar = new QHBoxLayout;
    auto* filter = new QPushButton(QStringLiteral("筛选"), this);
    filter->setObjectName(QStringLiteral("筛选"));
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("1"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("2"));
    // Push buttons in a QDialog are auto-default, so Enter could press one of them while the user
    // works in the grid.
    for (QPushButton* button : {filter, ok, cancel})
        button->setAutoDefault(false);
    bar->addWidget(filter);
    bar->addStretch();
    bar->addWidget(ok);
    bar->addWidget(cancel);
    layout->addLayout(bar);
    connect(filter, &QPushButton::clicked, this, [this] { OnFilter(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CChooserWindow::~CChooserWindow()
{
    // The grid and its editors leave the table first.
    m_pGrid.reset();
    // The table belongs to the factory and outlives the dialog, so it must not keep a pointer to
    // the model that is about to be destroyed.
    if (m_pTable)
        m_pTable->SetTableModel(nullptr);
}

bool CChooserWindow::Open()
{
    TableFactory* factory = TableFactoryManager::getInstance()->getTableFactory(0);
    COMMON::CEquipCoreEngine* core = COMMON::CEquipCoreEngine::GetInstance();
    if (!factory || !m_pGrid->GetWindow()) {
        MessageBox("程序初始化失败", {}, MB_OK | MB_ICONERROR);
        return false;
    }
    bool opened = false;
    const bool clean = Authority::Guarded([&] {
        std::vector<CTable*> tables;
        if (!factory->GetTables(tables, &m_script, &m_settings, AssetDemo::kChooserForm) || tables.empty()) {
            MessageBox(std::string("没有找到表单") + AssetDemo::kChooserForm, {}, MB_OK | MB_ICONERROR);
            return;
        }
        m_pTable = tables.front();
        opened = true;
    });
    if (!clean || !opened)
        return false;
    // Assigning m_pModel below destroys the model of an earlier Open, so the table lets go of it
    // first.
    m_pTable->SetTableModel(nullptr);
    m_pModel = std::make_unique<ChooseTableModel>(core->GetConnection(), nullptr, core->GetUnitManager(),
                                                  core->GetDictFactory(), nullptr, "sbid", AssetDemo::kConditionForm);
    m_pModel->SetTable(m_pTable);
    m_pTable->SetTableModel(m_pModel.get());
    // On failure the model stays attached to the table; the destructor detaches it.
    if (!m_pModel->Load(""))
        return false;
    auto* renderers = new Tessilon::QuellixCellRendererFactory();
    renderers->SetUnitManager(core->GetUnitManager());
    m_pTable->SetCellRendererFactory(renderers);
    // Ticking is an edit of a cell, so the table must be neither in design mode nor read-only.
    m_pTable->SetDesignMode(false);
    m_pTable->SetReadOnly(false);
    m_pGrid->SetTable(m_pTable);
    m_pGrid->Init();
    return true;
}

// An open cell editor is closed before the rows under it change, and Init follows so that the grid
// takes up the new set of rows. Does nothing before Open has made the model.
void CChooserWindow::OnFilter()
{
    if (!m_pModel)
        return;
    m_pGrid->StopCellEditing();
    m_pModel->Filter();
    m_pGrid->Init();
    if (QWidget* window = m_pGrid->GetWindow())
        window->update();
}

// The set keeps one copy of a key and sorts them, so the order of the rows is lost. It is empty
// when there is no model.
std::set<std::string> CChooserWindow::GetChosenKeys() const
{
    std::set<std::string> keys;
    if (m_pModel)
        m_pModel->GetSelectedIDs(keys);
    return keys;
}
