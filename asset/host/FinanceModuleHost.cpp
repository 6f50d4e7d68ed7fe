#include "asset/host/FinanceModuleHost.h"

#include <dlfcn.h>

#include <QAction>
#include <QMenu>

#include "asset/common/EquipCoreEngine.h"
#include "asset/commonlib/database/AuthorityGuard.h"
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

// The login date "yyyymmdd" as the finance module compares dates.
std::string BusinessDate(const std::string& login)
{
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
    if (m_pOperations)
        return true;
    if (!m_pLibrary)
        m_pLibrary = OpenModuleLibrary(path, FINANCE_HOST_VERSION_ENTRY, version);
    if (!m_pLibrary)
        return false;
    auto operations = reinterpret_cast<FinanceGetOperationsFn>(dlsym(m_pLibrary, FINANCE_GET_OPERATIONS_ENTRY));
    m_pOperations = operations ? operations() : nullptr;
    if (!m_pOperations) {
        dlclose(m_pLibrary);
        m_pLibrary = nullptr;
        MessageBox(Format("加载%s失败", path.c_str()), {}, MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

CFinanceCommands::CFinanceCommands(CCardWindow& card, int catalogue)
    : QObject(&card), m_card(card), m_nCatalogue(catalogue), m_strLibrary(CFinanceModuleHost::DefaultLibraryPath())
{
    m_pMenu = WindowMenu(&card, "财务(&F)");
    for (const char* item : kFinanceItems) {
        if (!item) {
            m_pMenu->addSeparator();
            continue;
        }
        QAction* action = m_pMenu->addAction(QString::fromUtf8(item));
        action->setObjectName(QString::fromUtf8(item));
        const std::string caption = item;
        if (caption == "折旧计算表...")
            connect(action, &QAction::triggered, this, [this] { OnDepreciationAlgorithm(); });
        else if (caption == "计提折旧...")
            connect(action, &QAction::triggered, this, [this] { OnCalcDepreciation(); });
        else
            action->setEnabled(false);  // their operations come with the finance month
    }
    connect(m_pMenu, &QMenu::aboutToShow, this, [this] { EnsureLoaded(); });

    m_bag.SetString("date", BusinessDate(COMMON::CEquipCoreEngine::GetInstance()->GetCurrentLoginDate()).c_str());
    m_bag.SetString("设置折旧工作量", "设置折旧工作量");
    m_bag.SetString("table_main", "equip_main");
    m_bag.SetString("table_zj", "equip_zj");
    m_bag.SetString("field_connectid", "sbid");
    m_bag.SetString("field_bm", "sbid");
    m_bag.SetString("field_mc", "sbmc");
}

CFinanceCommands::~CFinanceCommands() = default;

bool CFinanceCommands::EnsureLoaded()
{
    if (!m_bTried) {
        m_bTried = true;
        m_host.Load(m_strLibrary);
        UpdateActions();
    }
    return m_host.IsLoaded();
}

void CFinanceCommands::UpdateActions()
{
    const FinanceOperations* operations = m_host.GetOperations();
    for (QAction* action : m_pMenu->actions()) {
        const std::string caption = action->objectName().toStdString();
        if (caption == "折旧计算表...")
            action->setEnabled(operations && operations->DepreciationAlgorithm);
        else if (caption == "计提折旧...")
            action->setEnabled(operations && operations->CalcDepreciation);
    }
}

void CFinanceCommands::OnCalcDepreciation()
{
    if (!EnsureLoaded() || !m_host.GetOperations()->CalcDepreciation)
        return;
    int result = 0;
    Authority::Guarded([&] {
        COMMON::CEquipCoreEngine* core = COMMON::CEquipCoreEngine::GetInstance();
        result = m_host.GetOperations()->CalcDepreciation(&m_bag, m_nCatalogue,
                                                          MysqlppConnectionManager::GetInstance()->GetConnection(),
                                                          core->GetDictFactory(), core->GetUnitManager());
    });
    if (result == 1)
        m_card.Reload();
}

void CFinanceCommands::OnDepreciationAlgorithm()
{
    if (!EnsureLoaded() || !m_host.GetOperations()->DepreciationAlgorithm)
        return;
    Authority::Guarded([&] {
        m_host.GetOperations()->DepreciationAlgorithm(&m_bag, MysqlppConnectionManager::GetInstance()->GetConnection(),
                                                     COMMON::CEquipCoreEngine::GetInstance()->GetDictFactory(),
                                                     m_nCatalogue);
    });
}

CFinanceCommands* InstallFinanceCommands(CCardWindow& card, int catalogue)
{
    return new CFinanceCommands(card, catalogue);
}

}  // namespace AssetHost
