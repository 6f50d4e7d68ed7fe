/*
 * Takes a program from its launch parameter to an open core engine and down again. The order in
 * InitInstance matters: the module row names the settings file, the settings manager gives the
 * folder of the database configuration, and the connection must stand before the right is checked
 * and the engine opened. The user, password and date copied from the parameter are shared state,
 * used by VerifyUser for each login and by StartDatabase for the engine. The finance month comes
 * last and cannot stop the start.
 */
#include "asset/common/CommonApp.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <iterator>

#include "asset/common/AboutDlg.h"
#include "asset/common/AppManager.h"
#include "asset/common/ScintillaWnd.h"
#include "asset/common/EquipCoreEngine.h"
#include "asset/commonlib/database/AuthorityGuard.h"
#include "asset/commonlib/database/CloseAccountDateFactory.h"
#include "asset/commonlib/database/MysqlCloseAccountDate.h"
#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "asset/commonlib/database/MysqlppGroupManager.h"
#include "asset/commonlib/database/MysqlppUserManager.h"
#include "asset/commonlib/database/TableFactoryManager.h"
#include "platform/types/DateTime.h"
#include "platform/ui/MessageSink.h"

namespace {

// A row's position is the module number, so rows must not be reordered: number 2 gives
// Vehicle.properties with catalogue 3 and the rights 3, 31 and 32.
const CCommonApp::Module kModules[] = {
    {"equip.properties", 0, 2, 21, 22},       {"common_equip.properties", 4, 2, 21, 22},
    {"Vehicle.properties", 3, 3, 31, 32},     {"Relics.properties", 6, 9, 91, 92},
    {"Other_Assets.properties", 7, 9, 91, 92}, {"Building.properties", 1, 4, 41, 42},
    {"Land.properties", 2, 5, 51, 52},        {"Books.properties", 5, 9, 91, 92},
};

}  // namespace

// The pointer refers to the static table, so callers may keep it and must not delete it.
const CCommonApp::Module* CCommonApp::FindModule(int number)
{
    if (number < 0 || number >= static_cast<int>(std::size(kModules)))
        return nullptr;
    return &kModules[number];
}

CCommonApp::CCommonApp() = default;

CCommonApp::~CCommonApp() = default;

bool CCommonApp::InitInstance()
{
    std::vector<std::string> arguments;
    // Without an application object the list stays empty and goes on to the parser like that.
    if (QCoreApplication::instance())
        for (const QString& argument : QCoreApplication::arguments())
            arguments.push_back(argument.toStdString());
    return InitInstance(arguments);
}

bool CCommonApp::InitInstance(const std::vector<std::string>& arguments)
{
    m_hEditorLibrary = Corvasse::CScintillaWnd::LoadScintillaDll();

    // The parameter (which holds the password) is kept nowhere but in the
    // fields below.
    CLaunchParameter launch;
    const CLaunchParameter::Result parsed = launch.Parse(CLaunchParameter::Find(arguments));
    if (parsed == CLaunchParameter::Result::Missing) {
        MessageBox("应用程序没有从控制台启动，请从控制台启动。", {}, MB_OK | MB_ICONERROR);
        return false;
    }
    // A bad parameter and an unknown module number both end as null here and share one message.
    const Module* module = parsed == CLaunchParameter::Result::Ok ? FindModule(launch.module) : nullptr;
    if (!module) {
        MessageBox("参数调用错误!", {}, MB_OK | MB_ICONERROR);
        return false;
    }
    m_strUserName = launch.user;
    m_strPassword = launch.password;
    m_strLoginDate = launch.date;
    m_nYear = launch.year;
    m_nMonth = launch.month;
    m_nDay = launch.day;
    m_nModule = launch.module;

    // This must come before the path is asked for below, since it makes the manager resolve the
    // program folder afresh.
    CAppManager::GetInstance()->Init(module->file, 0);
    m_nCatalog = module->catalog;
    m_nRight = module->right;
    m_nSubRight = module->subRight;
    m_nNextRight = module->nextRight;

    m_dbConfig.Attach((CAppManager::GetInstance()->GetAppPath() + "config.properties").c_str());
    if (m_dbConfig.IsEmpty()) {
        MessageBox("没有找到数据库连接配置文件。");
        return false;
    }
    if (!StartDatabase())
        return false;
    ReadFinanceMonth();
    return true;
}

// True only if Guarded reports success and the body reached its last line. The early returns
// inside the body raise nothing, so they are told apart by started staying false.
bool CCommonApp::StartDatabase()
{
    bool started = false;
    const bool clean = Authority::Guarded([&] {
        // The manager keeps a copy of its own.
        MysqlppConnectionManager::GetInstance()->Init(&m_dbConfig);
        // Throws when the connection cannot be made: the start ends there.
        MysqlppConnectionManager::GetInstance()->GetConnection();

        bool enabled = false;
        if (!VerifyUser(m_nRight, enabled)) {
            MessageBox("该用户没有这个权限，请退出程序以其他用户登录!", {}, MB_OK | MB_ICONERROR);
            return;
        }
        char date[16];
        // The zero padding gives a fixed form: 2024, 3 and 5 become "2024-03-05", ten characters
        // and a terminator in a buffer of 16.
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", m_nYear, m_nMonth, m_nDay);
        if (!COMMON::CEquipCoreEngine::GetInstance()->Open(m_strUserName.c_str(), date)) {
            MessageBox("程序初始化失败", {}, MB_OK | MB_ICONERROR);
            return;
        }
        started = true;
    });
    return clean && started;
}

void CCommonApp::ReadFinanceMonth()
{
    // A failure here is shown and the program still starts.
    static_cast<void>(Authority::Guarded([&] {
        // A null, an object of another class and a failed Init all lead to the same message; Init
        // is tried only on a usable object.
        auto* months = dynamic_cast<MysqlCloseAccountDate*>(
            CloseAccountDateFactory::getInstance()->getCloseAccountDate(0));
        if (!months || !months->Init(MysqlppConnectionManager::GetInstance()->GetConnection(), m_nCatalog))
            MessageBox("使用该功能之前, 请先设置财务月");
    }));
}

int CCommonApp::ExitInstance()
{
    // The engine is closed first, while the form factories it registered still exist.
    COMMON::CEquipCoreEngine::GetInstance()->Close();
    // The forms the start registered go with it: they hold the connection
    // of this run and the print settings it changed, which a next start in
    // the same process must read afresh (a registered number is never
    // replaced).
    for (int number : {0, 3})
        TableFactoryManager::getInstance()->releaseTableFactory(number);
    m_hEditorLibrary = nullptr;
    return 0;
}

// Works in two ways. Once m_bLogin is set, it asks for the present manager of the remembered group
// and logs in again if that manager has no user. Before that, it finds the group from the user
// name, remembers it and logs in. In both cases the group's manager decides about the right.
bool CCommonApp::VerifyUser(int right, bool& enabled)
{
    Authority::MysqlppGroupManager* groups = Authority::MysqlppGroupManager::GetInstance();
    if (m_bLogin) {
        Authority::MysqlppUserManager* users = groups->GetGroupMemberManager(m_strGroupName);
        // The group is gone from the database: no right is held.
        if (!users)
            return false;
        if (users->GetCurUser().empty()) {
            // The groups were reloaded since: the new manager has nobody
            // logged in.
            const COleDateTime when(m_nYear, m_nMonth, m_nDay, 0, 0, 0);
            if (!users->Login(m_strUserName, m_strPassword, when))
                return false;
        }
        return users->Verify(right, enabled);
    }

    std::vector<std::string> names;
    groups->GetAllGroup(names);
    const std::string group = groups->GetGroupName(m_strUserName);
    // Without a group there is no member manager to log in to, so the check ends before a login is
    // tried.
    if (group.empty()) {
        MessageBox("非法启动应用程序!", {}, MB_OK | MB_ICONERROR);
        return false;
    }
    Authority::MysqlppUserManager* users = groups->GetGroupMemberManager(group);
    if (!users) {
        MessageBox("程序出错，点击确定退出!", {}, MB_OK | MB_ICONERROR);
        return false;
    }
    m_strGroupName = group;
    const COleDateTime when(m_nYear, m_nMonth, m_nDay, 0, 0, 0);
    // A failed login leaves m_bLogin false, so the next call goes through the group lookup again.
    if (users->Login(m_strUserName, m_strPassword, when))
        m_bLogin = true;
    return users->Verify(right, enabled);
}

COMMON::CEquipCoreEngine* CCommonApp::GetCoreEngine()
{
    return COMMON::CEquipCoreEngine::GetInstance();
}

std::string CCommonApp::GetString(const std::string& key) const
{
    return CAppManager::GetInstance()->GetString(key);
}

std::string CCommonApp::GetAppPath() const
{
    return CAppManager::GetInstance()->GetAppPath();
}

void CCommonApp::OnAppAbout(QWidget* parent)
{
    // The dialog lives on the stack and exec returns only when it closes, so it is gone before its
    // parent could delete it.
    CAboutDlg dialog(parent);
    dialog.exec();
}
