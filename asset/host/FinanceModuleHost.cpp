/*
 * Opens the finance library on first need and turns menu captions into calls through its table of
 * operations. Showing the menu or running a command leads to EnsureLoaded, which loads once and
 * then enables the actions that Offers accepts. OnCommand looks the caption up again and runs the
 * operation inside the database guard, passing a property bag that is filled at construction and
 * kept between calls. The caption is the key throughout: the item list, the chooser table, Offers
 * and OnCommand must spell it identically, trailing dots included. AllowsPurchaseDate uses the
 * same loaded module from outside the menu.
 */
#include "asset/host/FinanceModuleHost.h"

#include <dlfcn.h>

#include <QAction>
#include <QMenu>

#include "asset/common/EquipCoreEngine.h"
#include "asset/commonlib/database/AuthorityGuard.h"
#include "asset/commonlib/database/CloseAccountDateFactory.h"
#include "asset/commonlib/database/MysqlCloseAccountDate.h"
#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "asset/host/CardWindow.h"
#include "asset/host/HostMenuBar.h"
#include "asset/host/QueryHost.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"

namespace AssetHost {

namespace {

// The menu in its order; null marks a separator. Each action's objectName
// is its caption.
const char* const kFinanceItems[] = {"设置财务月...", "结账...", nullptr, "折旧计算表...", "计提折旧...", nullptr,
                                     "对帐...", "撤销折旧...", "撤销对帐...", nullptr, "折旧状态"};

// The chooser of each list command: the record list the module opens and
// the texts the chooser shows. Each command sets all of its own, since the
// bag is shared and kept between calls.
const struct {
    // Compared with the whole menu caption, so a renamed menu item needs the same change here.
    const char* command;
    const char* form;
    const char* caption;
    const char* note;
    const char* ok;
} kFinanceChoosers[] = {
    {"对帐...", "资产对帐", "选择对帐资产", "勾选资产后按确定", "对帐"},
    {"撤销折旧...", "撤销折旧", "撤销折旧", "勾选要撤销折旧的资产", "确定"},
    {"撤销对帐...", "撤销对帐", "撤销对帐", "勾选要撤销对帐的资产", "确定"},
};

// The object name the card finds its finance commands by.
constexpr const char* kCommandsName = "finance-commands";

// The login date "yyyymmdd" as the finance module compares dates.
std::string BusinessDate(const std::string& login)
{
    // Only eight plain digits are rewritten: "20240315" becomes "2024-03-15". Anything else, an
    // empty string included, is returned as it came.
    if (login.size() == 8 && login.find_first_not_of("0123456789") == std::string::npos)
        return login.substr(0, 4) + "-" + login.substr(4, 2) + "-" + login.substr(6, 2);
    return login;
}

}  // namespace

std::string CFinanceModuleHost::DefaultLibraryPath()
{
    return ModuleLibraryPath("libFinance.so");
}

bool CFinanceModuleHost::Load(const std::string& path, int version)
{
    // Once the operations are held, a further call succeeds at once and ignores its path and
    // version.
    if (m_pOperations)
        return true;
    if (!m_pLibrary)
        m_pLibrary = OpenModuleLibrary(path, FINANCE_HOST_VERSION_ENTRY, version);
    if (!m_pLibrary)
        return false;
    // The table is reached through the module's own entry function, so m_pOperations may be used
    // only while m_pLibrary stays open.
    auto operations = reinterpret_cast<FinanceGetOperationsFn>(dlsym(m_pLibrary, FINANCE_GET_OPERATIONS_ENTRY));
    m_pOperations = operations ? operations() : nullptr;
    // A missing entry and an entry that returns null end alike: the handle is closed and reset,
    // leaving both pointers null, so that a later Load starts again from opening the library.
    if (!m_pOperations) {
        dlclose(m_pLibrary);
        m_pLibrary = nullptr;
        MessageBox(Format("加载%s失败", path.c_str()), {}, MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

// The card is the QObject parent, so Qt deletes this object together with the card. The library
// path is only remembered here; nothing is opened until the menu shows or a caller needs the
// module.
CFinanceCommands::CFinanceCommands(CCardWindow& card, int catalogue)
    : QObject(&card), m_card(card), m_nCatalogue(catalogue), m_strLibrary(CFinanceModuleHost::DefaultLibraryPath())
{
    setObjectName(QString::fromLatin1(kCommandsName));
    m_pMenu = WindowMenu(&card, "财务(&F)");
    for (const char* item : kFinanceItems) {
        if (!item) {
            m_pMenu->addSeparator();
            continue;
        }
        QAction* action = m_pMenu->addAction(QString::fromUtf8(item));
        action->setObjectName(QString::fromUtf8(item));
        const std::string caption = item;
        // The caption is captured by value, since the loop's variables are gone by the time the
        // action is triggered.
        connect(action, &QAction::triggered, this, [this, caption] { OnCommand(caption); });
    }
    // Loading just before the menu appears lets UpdateActions grey out the commands in time for
    // the first showing.
    connect(m_pMenu, &QMenu::aboutToShow, this, [this] { EnsureLoaded(); });

    // The login date is read once, when the commands are created; the bag does not follow a later
    // change of it.
    m_bag.SetString("date", BusinessDate(COMMON::CEquipCoreEngine::GetInstance()->GetCurrentLoginDate()).c_str());
    m_bag.SetString("设置折旧工作量", "设置折旧工作量");
    m_bag.SetString("table_main", "equip_main");
    m_bag.SetString("table_zj", "equip_zj");
    m_bag.SetString("field_connectid", "sbid");
    m_bag.SetString("field_bm", "sbid");
    m_bag.SetString("field_mc", "sbmc");
    // The choosers of 对帐..., 撤销折旧... and 撤销对帐...; their texts are
    // set by each command (ChooserFor).
    m_bag.SetString("id", "id");
    m_bag.SetString("condition_table", "设备查询");
}

void CFinanceCommands::ChooserFor(const std::string& command)
{
    // A command without a row, such as 计提折旧..., leaves the bag exactly as it was.
    for (const auto& chooser : kFinanceChoosers) {
        if (command != chooser.command)
            continue;
        m_bag.SetString("templatename", chooser.form);
        m_bag.SetString("caption", chooser.caption);
        m_bag.SetString("note", chooser.note);
        m_bag.SetString("OK", chooser.ok);
        // 对帐 leaves "selall" set in the bag; a revoke starts with nothing
        // ticked.
        if (command != "对帐...")
            m_bag.SetBool("selall", false);
    }
}

CFinanceCommands::~CFinanceCommands() = default;

bool CFinanceCommands::EnsureLoaded()
{
    // The flag is set before the load, so a failed load shows its message once and is not repeated
    // at every menu opening. A path given to SetLibraryPath therefore has to come before the first
    // call.
    if (!m_bTried) {
        m_bTried = true;
        m_host.Load(m_strLibrary);
        // Runs after a failed load too: Offers then finds no operations and every command is
        // disabled.
        UpdateActions();
    }
    return m_host.IsLoaded();
}

// Each operation is a pointer in the module's table, and its conversion to bool is the answer. No
// loaded module or an unknown caption gives false, so a new menu item stays disabled until it has
// a branch here.
bool CFinanceCommands::Offers(const std::string& caption) const
{
    const FinanceOperations* op = m_host.GetOperations();
    if (!op)
        return false;
    if (caption == "设置财务月...")
        return op->SetFinanceMonth;
    if (caption == "结账...")
        return op->SetFinanceReckoning;
    if (caption == "折旧计算表...")
        return op->DepreciationAlgorithm;
    if (caption == "计提折旧...")
        return op->CalcDepreciation;
    if (caption == "对帐...")
        return op->Settlement;
    if (caption == "撤销折旧...")
        return op->UndoCalcDepreciation;
    if (caption == "撤销对帐...")
        return op->UndoSettlement;
    if (caption == "折旧状态")
        return op->IsHaveZJEquip;
    return false;
}

void CFinanceCommands::UpdateActions()
{
    for (QAction* action : m_pMenu->actions())
        if (!action->isSeparator())
            action->setEnabled(Offers(action->objectName().toStdString()));
}

void CFinanceCommands::OnCommand(const std::string& caption)
{
    // Checked again although disabled actions cannot be clicked: the method is public and may run
    // before the menu was ever shown. The calls below rely on it, as they do not test their
    // pointers.
    if (!EnsureLoaded() || !Offers(caption))
        return;
    const FinanceOperations& op = *m_host.GetOperations();
    int result = 0;
    bool reload = false;
    // The lambda writes to result and reload by reference. If an operation throws, the assignment
    // to reload is not reached and the card keeps its records as shown.
    Authority::Guarded([&] {
        COMMON::CEquipCoreEngine* core = COMMON::CEquipCoreEngine::GetInstance();
        mysqlpp::Connection* connection = MysqlppConnectionManager::GetInstance()->GetConnection();
        ZelkorTable::DictionFactory* dictions = core->GetDictFactory();
        IUnit* units = core->GetUnitManager();
        // The four record list operations share one signature and go through this helper. The
        // chooser texts must be in the bag before the operation receives it, and a result of 1
        // asks for the reload.
        const auto list = [&](FinanceListOperation operation) {
            ChooserFor(caption);
            result = operation(&m_bag, m_nCatalogue, connection, dictions, units);
            reload = result == 1;
        };
        // The first three operations take their arguments in differing orders and call their
        // pointers directly. Their results do not touch reload, so the card is not read again
        // after them.
        if (caption == "设置财务月...")
            result = op.SetFinanceMonth(&m_bag, m_nCatalogue, connection);
        else if (caption == "结账...")
            result = op.SetFinanceReckoning(&m_bag, m_nCatalogue, connection);
        else if (caption == "折旧计算表...")
            result = op.DepreciationAlgorithm(&m_bag, connection, dictions, m_nCatalogue);
        else if (caption == "计提折旧...")
            list(op.CalcDepreciation);
        else if (caption == "对帐...")
            list(op.Settlement);
        else if (caption == "撤销折旧...")
            list(op.UndoCalcDepreciation);
        else if (caption == "撤销对帐...")
            list(op.UndoSettlement);
        else if (caption == "折旧状态")
            ShowStatus(connection);
    });
    if (reload)
        m_card.Reload();
}

void CFinanceCommands::ShowStatus(mysqlpp::Connection* connection)
{
    // The cast gives null both for a null object and for one of another type, so a single test
    // covers each case before Init reads the month.
    auto* month =
        dynamic_cast<MysqlCloseAccountDate*>(CloseAccountDateFactory::getInstance()->getCloseAccountDate(0));
    if (!month || !month->Init(connection, m_nCatalogue)) {
        MessageBox("读取财务月信息错误, 请先设置财务月", {}, MB_OK | MB_ICONERROR);
        return;
    }
    bool current = false;
    const char* format = "财务月%s至%s：尚未开始折旧";
    // The operation pointer was checked by Offers in OnCommand, the caller. Its return value says
    // whether depreciation has started; current is filled by the call and picks between the two
    // texts only in that case.
    if (m_host.GetOperations()->IsHaveZJEquip(month, "equip_zj", current))
        format = current ? "财务月%s至%s：已经开始折旧，本月已计提折旧" : "财务月%s至%s：已经开始折旧，本月尚未计提折旧";
    MessageBox(Format(format, month->GetStartDate().c_str(), month->GetEndDate().c_str()), {},
               MB_OK | MB_ICONINFORMATION);
}

bool CFinanceCommands::AllowsPurchaseDate(const std::string& date)
{
    if (!EnsureLoaded() || !m_host.GetOperations()->IsAllowInputNewEquip)
        return true;
    // Turns false only when the module refuses the date; a return from the block without a month
    // leaves it true.
    bool allowed = true;
    Authority::Guarded([&] {
        auto* month =
            dynamic_cast<MysqlCloseAccountDate*>(CloseAccountDateFactory::getInstance()->getCloseAccountDate(0));
        if (!month || !month->Init(MysqlppConnectionManager::GetInstance()->GetConnection(), m_nCatalogue))
            return;
        if (!m_host.GetOperations()->IsAllowInputNewEquip(month, "equip_zj", date)) {
            // The text names the end of the finance month, the limit that applies, not the date
            // that was asked about.
            MessageBox(Format("已经开始折旧，不能录入购置日期在%s之后的设备", month->GetEndDate().c_str()), {},
                       MB_OK | MB_ICONERROR);
            allowed = false;
        }
    });
    return allowed;
}

// The class declares no Q_OBJECT, so the search asks for a plain QObject by name and casts the
// result; a null result stays null through the cast.
CFinanceCommands* FinanceCommandsOf(CCardWindow& card)
{
    // Only CFinanceCommands carries the name.
    return static_cast<CFinanceCommands*>(
        card.findChild<QObject*>(QString::fromLatin1(kCommandsName), Qt::FindDirectChildrenOnly));
}

CFinanceCommands* InstallFinanceCommands(CCardWindow& card, int catalogue)
{
    return new CFinanceCommands(card, catalogue);
}

}  // namespace AssetHost
