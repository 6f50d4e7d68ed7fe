/*
 * Holds the services shared by the whole session in one instance: dictionaries, unit manager, user
 * settings and the script factory. Open builds them in a fixed order over the shared connection
 * and registers the table factories that the dialogs fetch by number. Before Open, the dictionary
 * and settings getters answer with null or an empty string. Close drops the dictionaries only.
 */
#include "asset/common/EquipCoreEngine.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "asset/common/AppManager.h"
#include "asset/common/TableScriptEngineFactory.h"
#include "asset/commonlib/database/AuthorityGuard.h"
#include "asset/commonlib/database/CloseAccountDateFactory.h"
#include "asset/commonlib/database/DictionFactoryMysqlpp.h"
#include "asset/commonlib/database/GetUniqueID.h"
#include "asset/commonlib/database/MySqlQueryTableFactory.h"
#include "asset/commonlib/database/MySqlTableFactory.h"
#include "asset/commonlib/database/MysqlCloseAccountDate.h"
#include "asset/commonlib/database/MysqlUnitManager.h"
#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "asset/commonlib/database/TableFactoryManager.h"
#include "common/config/Config.h"
#include "platform/ui/MessageSink.h"

namespace COMMON {

namespace {

// Registers the factory under the number; one the registry refuses (the
// number is taken) is freed here.
void RegisterFactory(int number, std::unique_ptr<TableFactory> factory)
{
    // The pointer is released only after the registry has accepted it, so the factory always has
    // exactly one owner.
    if (TableFactoryManager::getInstance()->registerTableFactory(number, factory.get()))
        static_cast<void>(factory.release());
}

// The per-user folder, made (mode 0700) when missing.
bool EnsureUserFolder(const std::string& folder)
{
    // The error_code form reports a failed check as false instead of throwing.
    std::error_code error;
    if (std::filesystem::is_directory(folder, error))
        return true;
    // Makes one level only; the parent folder must exist.
    if (::mkdir(folder.c_str(), 0700) == 0)
        return true;
    // mkdir also fails when another process made the folder in the meantime, so a second look
    // decides.
    return std::filesystem::is_directory(folder, error);
}

}  // namespace

std::unique_ptr<CEquipCoreEngine> CEquipCoreEngine::_instance;

CEquipCoreEngine::CEquipCoreEngine() : m_pScriptFactory(std::make_unique<TableScriptEngineFactory>()) {}

CEquipCoreEngine::~CEquipCoreEngine()
{
    // The scripts' objects point at the dictionaries: the engine goes first.
    m_pScriptFactory.reset();
}

CEquipCoreEngine* CEquipCoreEngine::GetInstance()
{
    if (!_instance)
        _instance.reset(new CEquipCoreEngine());
    return _instance.get();
}

// Returns 0 both when the guard stops the work and when a step fails. Steps finished before a
// failure are not undone.
int CEquipCoreEngine::Open(const char* user, const char* date)
{
    int result = 0;
    if (!Authority::Guarded([&] { result = OpenSteps(user, date); }))
        return 0;
    return result;
}

int CEquipCoreEngine::OpenSteps(const char* user, const char* date)
{
    m_strLoginUser = user ? user : "";
    m_strLoginDate = date ? date : "";
    mysqlpp::Connection* connection = GetConnection();

    // A load that throws frees the new factory here and keeps the old one.
    auto dictions = std::make_unique<DictionFactoryMysqlpp>();
    // Loading nothing counts as failure and returns before the dictionaries in use are replaced.
    if (dictions->LoadAllDictionary(connection) == 0)
        return 0;
    m_pDictFactory = std::move(dictions);

    // Number 0 is the factory that CDlgChoose::FormFactory asks for, so the choosers can load
    // forms only after this.
    RegisterFactory(0, std::make_unique<MySqlTableFactory>(connection));
    CGetUniqueID::GetInstance()->SwitchConnection(connection);
    auto units = std::make_unique<MysqlUnitManager>();
    units->SetConnection(connection);
    m_pUnitManager = std::move(units);
    RegisterFactory(3, std::make_unique<MySqlQueryTableFactory>(connection));

    m_pUserConfig = std::make_unique<Config>();
    // No separator is added, so the application path must end in one: "/opt/app/" gives
    // "/opt/app/user".
    const std::string folder = CAppManager::GetInstance()->GetAppPath() + "user";
    if (!EnsureUserFolder(folder))
        return 0;
    // A name unfit for a file leaves the settings unattached: they can still be set and read, but
    // only in memory.
    if (IsFileSafeUserName(m_strLoginUser))
        m_pUserConfig->Attach((folder + "/" + m_strLoginUser + ".properties").c_str());

    ICloseAccountDate* months = CloseAccountDateFactory::getInstance()->getCloseAccountDate(0);
    // Open succeeds only if entry 0 is the MySQL kind; a null entry also gives 0. By now the other
    // services are already in place.
    return dynamic_cast<MysqlCloseAccountDate*>(months) ? 1 : 0;
}

// GetDiction returns null from here until the next successful Open; the unit manager, user
// settings and registered factories stay.
int CEquipCoreEngine::Close()
{
    m_pDictFactory.reset();
    return 1;
}

mysqlpp::Connection* CEquipCoreEngine::GetConnection()
{
    return MysqlppConnectionManager::GetInstance()->GetConnection();
}

CGetUniqueID* CEquipCoreEngine::GetUniqueIDCreator()
{
    return CGetUniqueID::GetInstance();
}

ZelkorTable::Diction* CEquipCoreEngine::GetDiction(const char* name)
{
    return m_pDictFactory ? m_pDictFactory->GetDiction(name) : nullptr;
}

// A missing key, a null key and settings not yet opened all give the same empty string.
std::string CEquipCoreEngine::GetConfingString(const char* key) const
{
    if (!m_pUserConfig || !key)
        return {};
    return m_pUserConfig->GetString(key, "");
}

void CEquipCoreEngine::SetConfingString(const char* key, const char* value)
{
    if (!m_pUserConfig || !key)
        return;
    // The value is set in memory first and stays there even if saving fails; each call with an
    // attached file writes it at once.
    m_pUserConfig->SetString(key, value);
    const std::string& file = m_pUserConfig->GetFileName();
    if (file.empty())
        return;  // a user whose name cannot be a file name
    if (!m_pUserConfig->Save()) {
        MessageBox("保存文件" + file + "失败!", {}, MB_OK | MB_ICONERROR);
    }
}

// The name becomes part of a path, so separators, control characters and ".." are refused. This
// also turns down "a..b", while "a.b" passes.
bool CEquipCoreEngine::IsFileSafeUserName(const std::string& user)
{
    if (user.empty() || user.find("..") != std::string::npos)
        return false;
    // Reading bytes as unsigned lets UTF-8 names through; as signed values their bytes would be
    // negative and fall below 0x20.
    for (unsigned char c : user)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
            return false;
    return true;
}

}  // namespace COMMON
