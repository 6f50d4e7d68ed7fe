/*
 * Shows the records of one database table as editable rows, with buttons to add a record and to
 * save. The constructor builds the grid and its editors, and Open must then connect the form's
 * table, the model and the grid before records can be added. AddRecord stores a bare row at once
 * and shows it; its fields reach the database later through Save. The table comes from a shared
 * factory, while the model and the grid belong to the window, which decides the order of teardown.
 */
#include "asset/host/InventoryWindow.h"
#include "asset/host/HostMenuBar.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <mysql++/mysql++.h>

#include "asset/common/EquipCoreEngine.h"
#include "asset/commonlib/database/AuthorityGuard.h"
#include "asset/commonlib/database/GetUniqueID.h"
#include "asset/commonlib/database/TableFactory.h"
#include "asset/commonlib/database/TableFactoryManager.h"
#include "asset/commonlib/grid/CheckBoxCellEditor.h"
#include "asset/commonlib/grid/QuellixCellEditorFactory.h"
#include "asset/commonlib/grid/QuellixCellRendererFactory.h"
#include "asset/commonlib/grid/UnitTreeCellEditor.h"
#include "asset/host/InventoryTableModel.h"
#include "asset/host/demo/AssetDemoDatabase.h"
#include "platform/ui/MessageSink.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"

namespace {

// Used for the model, the new ids and the error text; the insert statement in AddRecord spells the
// name itself and has to be changed along with it.
constexpr const char* kInventoryTable = "equip_pd";

}  // namespace

CInventoryWindow::CInventoryWindow(QWidget* parent)
    : QWidget(parent), m_pModel(std::make_unique<CInventoryTableModel>())
{
    setWindowTitle(QString::fromUtf8(AssetDemo::kInventoryForm));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout();
    for (const char* text : {"新增", "保存"}) {
        auto* button = new QPushButton(QString::fromUtf8(text), this);
        button->setObjectName(QString::fromUtf8(text));
        bar->addWidget(button);
    }
    bar->addStretch();
    layout->addLayout(bar);
    // The buttons are found again by the object names given in the loop, so the texts here and
    // there must agree.
    connect(findChild<QPushButton*>(QStringLiteral("新增")), &QPushButton::clicked, this, [this] { AssetHost::RunCommand([this] { AddRecord(); }); });
    connect(findChild<QPushButton*>(QStringLiteral("保存")), &QPushButton::clicked, this, [this] { AssetHost::RunCommand([this] { Save(); }); });

    IUnit* units = COMMON::CEquipCoreEngine::GetInstance()->GetUnitManager();
    m_pGrid = std::make_unique<CTableEditWnd>();
    // The asset factory before the window, so that the grid puts the
    // library's editors and itself into it.
    auto* editors = new Tessilon::QuellixCellEditorFactory();
    m_pGrid->SetCellEditorFactory(editors);
    // Without a grid window the editors below have no parent to be created in, so construction
    // ends here with just the buttons.
    if (!m_pGrid->Create(this, 100))
        return;
    layout->addWidget(m_pGrid->GetWindow(), 1);
    auto checkBox = std::make_unique<Tessilon::CheckBoxCellEditor>();
    // Ownership passes to the factory only when the editor was both created and registered;
    // otherwise the unique_ptr deletes it at the end of the constructor. The unit editor below
    // follows the same rule.
    if (checkBox->CreateEditor(m_pGrid->GetWindow(), Tessilon::QuellixCellEditorFactory::EDITOR_CHECKBOX) &&
        editors->RegisterCellEditor(Tessilon::QuellixCellEditorFactory::EDITOR_CHECKBOX, checkBox.get()))
        checkBox.release();
    auto unit = std::make_unique<Tessilon::UnitTreeCellEditor>();
    // The unit manager is handed over before CreateEditor, so the editor has its units when it is
    // created.
    unit->SetUnitManager(units);
    if (unit->CreateEditor(m_pGrid->GetWindow(), Tessilon::QuellixCellEditorFactory::EDITOR_UNIT) &&
        editors->RegisterCellEditor(Tessilon::QuellixCellEditorFactory::EDITOR_UNIT, unit.get()))
        unit.release();
}

CInventoryWindow::~CInventoryWindow()
{
    // The grid and its editors leave the table first.
    m_pGrid.reset();
    // The table outlives the window but the model does not, so the table must drop its pointer to
    // the model here.
    if (CTable* table = GetTable())
        table->SetTableModel(nullptr);
}

bool CInventoryWindow::Open()
{
    TableFactory* factory = TableFactoryManager::getInstance()->getTableFactory(0);
    if (!factory) {
        MessageBox("程序初始化失败", {}, MB_OK | MB_ICONERROR);
        return false;
    }
    bool opened = false;
    const bool clean = Authority::Guarded([&] {
        std::vector<CTable*> tables;
        if (!factory->GetTables(tables, &m_script, &m_settings, AssetDemo::kInventoryForm) || tables.empty()) {
            MessageBox(std::string("没有找到表单") + AssetDemo::kInventoryForm, {}, MB_OK | MB_ICONERROR);
            return;
        }
        m_tables = tables;
        opened = true;
    });
    if (!clean || !opened)
        return false;
    CTable* table = GetTable();
    table->CreateRefTable();
    // Detaches whatever model the table still has before Init prepares this one, which is attached
    // again just below.
    table->SetTableModel(nullptr);
    m_pModel->Init(table, kInventoryTable, nullptr);
    table->SetTableModel(m_pModel.get());
    if (!m_pModel->Load("order by ID")) {
        MessageBox(std::string("不能读取") + kInventoryTable, {}, MB_OK | MB_ICONERROR);
        return false;
    }
    // The table owns its painters.
    auto* renderers = new Tessilon::QuellixCellRendererFactory();
    renderers->SetUnitManager(COMMON::CEquipCoreEngine::GetInstance()->GetUnitManager());
    table->SetCellRendererFactory(renderers);
    table->SetShowHiddenRowCol(false);
    table->SetDesignMode(false);
    table->SetReadOnly(false);
    // The grid gets the table last, when the records are loaded and the renderers and modes are
    // set, so Init works on the finished table.
    m_pGrid->SetTable(table);
    m_pGrid->Init();
    return true;
}

bool CInventoryWindow::AddRecord()
{
    CTable* table = GetTable();
    if (!table)
        return false;
    // An open cell edit is ended before a row is added and the grid is set up anew.
    m_pGrid->StopCellEditing();
    int id = 0;
    // Asks for exactly one new id; any other count than 1 means there is none to use, and nothing
    // has been inserted yet.
    if (CGetUniqueID::GetInstance()->GetUniqueIDs(kInventoryTable, "", id, 1) != 1)
        return false;
    mysqlpp::Connection* connection = COMMON::CEquipCoreEngine::GetInstance()->GetConnection();
    const bool stored = Authority::Guarded([&] {
        mysqlpp::Query query = connection->query();
        query.enable_exceptions();
        // Only the id is stored, and the other columns are left to the database. Since the row now
        // exists, later edits to it are updates.
        query.exec("insert into `equip_pd` (`ID`) values (" + std::to_string(id) + ")");
    });
    if (!stored)
        return false;
    // Reached only after the insert succeeded, so the grid shows no record that the database
    // lacks.
    m_pModel->AppendRecord(id);
    // The new record is the last row: with 12 rows it is row 11. The count must be read after
    // AppendRecord, and Init has to run before the focus can move there.
    const int row = table->GetRowCount() - 1;
    m_pGrid->Init();
    m_pGrid->SetFocusCell(CPoint(0, row));
    m_pGrid->EnsureVisibleByScroll();
    return true;
}

bool CInventoryWindow::Save()
{
    // Closes a cell that is still being edited before the model writes its records.
    m_pGrid->StopCellEditing();
    return m_pModel->Save("");
}
