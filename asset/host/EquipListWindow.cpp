/*
 * A pick list whose records follow a list of state codes beside it. Open fills m_codes and the
 * state list in the same order, sets the first ticks, attaches the model to the factory's table
 * and loads the records. A switch in the state list comes back through OnStateChanging, where
 * StateCondition builds the SQL condition and Reload reads the records under it. The row buttons
 * act on the model's ticks or run a handler, and OnOK reports the ticked records.
 */
#include "asset/host/EquipListWindow.h"
#include "asset/host/HostMenuBar.h"

#include <algorithm>
#include <iterator>

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <mysql++/mysql++.h>

#include "asset/common/EquipCoreEngine.h"
#include "asset/common/QuellixSelfRowbkclrCellRenderer.h"
#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/database/AuthorityGuard.h"
#include "asset/commonlib/database/TableFactory.h"
#include "asset/commonlib/database/TableFactoryManager.h"
#include "asset/commonlib/grid/AssetGrid.h"
#include "asset/host/demo/AssetDemoDatabase.h"
#include "platform/ui/MessageSink.h"
#include "table/Diction.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"

namespace {

// The codes ticked when the list opens, and the one that stays grey.
const char* const kTickedCodes[] = {"1", "2"};
constexpr const char* kFixedCode = "4";

// Empty, unreadable or out-of-range text counts as 0. std::stod reads the leading number and
// ignores the rest, so "12.5x" gives 12.5.
double Amount(const std::string& text)
{
    try {
        return text.empty() ? 0.0 : std::stod(text);
    } catch (const std::exception&) {
        return 0.0;
    }
}

}  // namespace

// Answers only for the background colour property; other names get an empty string. With yz 1000,
// an ljzj of 1000 gives the colour and 999.99 does not. An empty yz gives none, but a yz of "0"
// with an empty ljzj does, as 0 >= 0.
std::string CEquipListModel::GetRowProperty(int row, const char* name) const
{
    if (!name || QuellixSelfRowbkclrCellRenderer::bkcolor != name)
        return {};
    int phyRow = 0;
    int index = 0;
    FloatRowToPhyRow(row, phyRow, index);
    const int yz = FieldIndex("yz");
    const int ljzj = FieldIndex("ljzj");
    // The index counts records from 1, hence the index - 1 below; 0 or less is no record. A
    // missing column also ends here, before its negative index could be used.
    if (index <= 0 || index > GetRecordCount() || yz < 0 || ljzj < 0)
        return {};
    const std::string value = FieldText(index - 1, yz);
    const std::string depreciated = FieldText(index - 1, ljzj);
    return !value.empty() && Amount(depreciated) >= Amount(value) ? kDepreciatedColour : std::string();
}

CEquipListWindow::CEquipListWindow(QWidget* parent)
    : QDialog(parent), m_pModel(std::make_unique<CEquipListModel>()), m_pGrid(std::make_unique<CTableEditWnd>())
{
    setWindowTitle(QStringLiteral("设备清单"));
    setObjectName(QStringLiteral("equiplist"));
    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout();
    m_pStates = new CThreeStateListCtrl(this);
    m_pStates->setObjectName(QStringLiteral("syzk"));
    m_pStates->setHeaderLabels({QStringLiteral("使用状况")});
    m_pStates->setFixedWidth(140);
    m_pStates->SetOwner(this);
    body->addWidget(m_pStates);
    if (Tessilon::CreateAssetGrid(*m_pGrid, this, 2008, COMMON::CEquipCoreEngine::GetInstance()->GetUnitManager(),
                                  false)) {
        m_pGrid->GetWindow()->setObjectName(QStringLiteral("2008"));
        body->addWidget(m_pGrid->GetWindow(), 1);
    }
    layout->addLayout(body, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    // A null handler marks a button that only changes ticks; OnButton tells these apart by
    // caption.
    const struct {
        const char* caption;
        void (CEquipListWindow::*handler)();
    } commands[] = {{"全选", nullptr}, {"全不选", nullptr}, {"反选", nullptr},
                    {"筛选", &CEquipListWindow::OnFilter}, {"确定", &CEquipListWindow::OnOK}};
    for (const auto& command : commands) {
        auto* button = new QPushButton(QString::fromUtf8(command.caption), this);
        button->setObjectName(QString::fromUtf8(command.caption));
        button->setAutoDefault(false);
        buttons->addWidget(button);
        const std::string caption = command.caption;
        connect(button, &QPushButton::clicked, this, [this, caption, handler = command.handler] {
            AssetHost::RunCommand([this, &caption, handler] { OnButton(caption, handler); });
        });
    }
    layout->addLayout(buttons);
}

void CEquipListWindow::OnButton(const std::string& caption, void (CEquipListWindow::*handler)())
{
    if (handler) {
        (this->*handler)();
        return;
    }
    // The last branch takes whatever caption is left, so a new button without a handler would
    // invert the ticks. The records stay the same, so a repaint is enough.
    if (caption == "全选")
        m_pModel->SelectAll();
    else if (caption == "全不选")
        m_pModel->SelectNo();
    else
        m_pModel->SelectRedir();
    Repaint();
}

CEquipListWindow::~CEquipListWindow()
{
    // The grid and its editors leave the table first.
    m_pGrid.reset();
    // The factory's table outlives the window, while the model is destroyed with it.
    if (m_pTable)
        m_pTable->SetTableModel(nullptr);
}

bool CEquipListWindow::Open()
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
        if (!factory->GetTables(tables, &m_script, &m_settings, AssetDemo::kEquipListForm) || tables.empty()) {
            MessageBox(std::string("没有找到表单") + AssetDemo::kEquipListForm, {}, MB_OK | MB_ICONERROR);
            return;
        }
        m_pTable = tables.front();
        opened = true;
    });
    if (!clean || !opened)
        return false;

    // Item i of the state list stands for m_codes[i]; both are filled in one order and must stay
    // so, as StateCondition pairs them by index. Without the dictionary both are empty and the
    // condition matches no record.
    m_codes.clear();
    m_pStates->clear();
    if (ZelkorTable::Diction* states = core->GetDiction("使用状况")) {
        states->GetRootItems(m_codes);
        for (const std::string& code : m_codes)
            m_pStates->addTopLevelItem(
                new QTreeWidgetItem(QStringList(QString::fromStdString(states->GetItemName(code.c_str())))));
    }
    m_pStates->Init(false);
    m_pStates->SetNeedOneSelectState(true);
    for (std::size_t index = 0; index < m_codes.size(); ++index) {
        const std::string& code = m_codes[index];
        const bool ticked = std::find(std::begin(kTickedCodes), std::end(kTickedCodes), code) != std::end(kTickedCodes);
        // State 2 is the grey one, 1 ticked and 0 not ticked. The fixed code is tested first, so
        // it would be grey even if it were among the ticked codes.
        m_pStates->SetSelected(static_cast<int>(index), code == kFixedCode ? 2 : ticked ? 1 : 0);
    }

    m_pTable->SetTableModel(nullptr);
    m_pTable->SetDictionFactory(core->GetDictFactory());
    m_pModel->SetTable(m_pTable);
    m_pTable->SetTableModel(m_pModel.get());
    m_pTable->SetCellRendererFactory(new QuellixSelfRowbkclrCellRendererFacotry());
    // Index -1 matches no item, so the condition uses the states just set. On a first Open the
    // grid has no table yet, so Reload skips its Init and the one below does that work.
    Reload(StateCondition(-1, 0));
    m_pTable->SetDesignMode(false);
    m_pTable->SetReadOnly(false);
    m_pGrid->SetTable(m_pTable);
    m_pGrid->Init();
    return true;
}

// The state list asks before it switches, so the item at index is taken with newState and the
// others with their present state. For codes 1, 2, 3, 4 in states 1, 1, 0, 2, switching index 2 to
// 1 gives syzk in ('1','2','3','4'): any state but 0 counts, grey included.
std::string CEquipListWindow::StateCondition(int index, unsigned newState) const
{
    mysqlpp::Connection* connection = COMMON::CEquipCoreEngine::GetInstance()->GetConnection();
    std::string codes;
    for (std::size_t item = 0; item < m_codes.size(); ++item) {
        const unsigned state = static_cast<int>(item) == index ? newState : m_pStates->GetSelected(static_cast<int>(item));
        if (state == 0)
            continue;
        codes += (codes.empty() ? "" : ",") + Tessilon::SqlTextLiteral(connection, m_codes[item]);
    }
    // An empty "in ()" is a syntax error in MySQL, so no codes become a condition that is false
    // for every record.
    return codes.empty() ? std::string("1 = 0") : "syzk in (" + codes + ")";
}

// Editing stops first because the load replaces the rows under an open editor. The load's result
// is dropped, and the grid is set up again either way once it has a table.
void CEquipListWindow::Reload(const std::string& condition)
{
    m_pGrid->StopCellEditing();
    (void)m_pModel->Load(condition.c_str());
    if (m_pGrid->GetTable())
        m_pGrid->Init();
    Repaint();
}

long CEquipListWindow::OnStateChanging(int index, unsigned newState)
{
    Reload(StateCondition(index, newState));
    return 0;
}

void CEquipListWindow::OnFilter()
{
    m_pGrid->StopCellEditing();
    m_pModel->Filter("");
    m_pGrid->Init();
    Repaint();
}

// Editing stops before the ticks are read, so no cell editor is still open then. With nothing
// ticked the message reports 0 and the dialog still closes as accepted.
void CEquipListWindow::OnOK()
{
    m_pGrid->StopCellEditing();
    std::vector<std::string> ids;
    std::vector<std::string> codes;
    std::vector<std::string> names;
    m_pModel->GetSelectedIDs(ids, codes, names);
    std::string named;
    // Stops at the shorter of the two lists, while the number in the message comes from ids alone.
    // Ids 7 and 9 named A and B give "7 A、9 B".
    for (std::size_t k = 0; k < ids.size() && k < names.size(); ++k)
        named += (named.empty() ? "" : "、") + ids[k] + " " + names[k];
    MessageBox("已选择" + std::to_string(ids.size()) + "台设备：" + named, {}, MB_OK | MB_ICONINFORMATION);
    accept();
}

// There is no window to update when the grid could not be created in the constructor.
void CEquipListWindow::Repaint()
{
    if (QWidget* window = m_pGrid->GetWindow())
        window->update();
}
