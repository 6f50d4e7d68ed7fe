#include "asset/host/QueryHost.h"

#include <dlfcn.h>

#include <filesystem>

#include <mysql++/mysql++.h>
#include <vector>

#include <QCoreApplication>

#include "asset/common/EquipCoreEngine.h"
#include "asset/commonlib/database/AuthorityGuard.h"
#include "asset/commonlib/database/IUnit.h"
#include "asset/commonlib/database/MySqlQueryTableFactory.h"
#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "table/Properties.h"

namespace AssetHost {

CAssetQueryParam::CAssetQueryParam()
{
    m_pConnection = MysqlppConnectionManager::GetInstance()->TryGetConnection();
    if (m_pConnection)
        m_pTemplates = std::make_unique<MySqlQueryTableFactory>(m_pConnection);
    m_pQueryTemplateFactory = m_pTemplates.get();
    m_pDictionFactory = COMMON::CEquipCoreEngine::GetInstance()->GetDictFactory();
}

CAssetQueryParam::~CAssetQueryParam() = default;

void CAssetQueryParam::GetContextProperties(IProperties* properties)
{
    if (!properties)
        return;
    properties->SetString("query", "true");
    properties->SetString("querytype", m_strQueryType.c_str());
    std::string units;
    if (IUnit* manager = GetUnitManager()) {
        std::vector<int> ids;
        // The module calls this from its commands: a unit table that cannot
        // be read shows its error here and gives no unit, never a part of
        // the list.
        if (Authority::Guarded([manager, &ids] { manager->GetAllUnits(ids); })) {
            for (int id : ids)
                units += (units.empty() ? "" : ",") + std::to_string(id);
        }
    }
    properties->SetString("Units", units.c_str());
    for (const auto& [name, value] : m_values)
        if (name != "query" && name != "querytype" && name != "Units")
            properties->SetString(name, value.c_str());
}

void CAssetQueryParam::ChooseQuery(int queryId)
{
    m_names.clear();
    mysqlpp::Connection* connection = MysqlppConnectionManager::GetInstance()->TryGetConnection();
    if (!connection)
        return;
    // The module reads the same rows with the same statement and reports
    // what fails; the host then keeps nothing new.
    try {
        mysqlpp::Query query = connection->query(
            "select * from query_param where id in (select distinct ParamID from query_param_members where "
            "queryid = %0)");
        query.parse();
        const mysqlpp::StoreQueryResult rows = query.store(queryId);
        std::vector<std::string> names;
        std::map<std::string, std::string> firsts;
        for (const mysqlpp::Row& row : rows) {
            if (row.size() < 6)
                return;
            const std::string name = Authority::FieldText(row[1]);
            const int type = KestruneParameterType(Authority::FieldText(row[3]));
            const std::string value = type == 0 || type == 2 || type == 3 ? Authority::FieldText(row[4]) : "";
            names.push_back(name);
            firsts.emplace(name, KestruneParameterShownValue(type, value));
        }
        m_names = std::move(names);
        for (auto& [name, value] : firsts)
            m_values.emplace(name, std::move(value));
    } catch (const mysqlpp::Exception&) {
        m_names.clear();
    }
}

void CAssetQueryParam::SetParameterValue(std::size_t index, const std::string& value)
{
    if (index < m_names.size())
        m_values[m_names[index]] = value;
}

IUnit* CAssetQueryParam::GetUnitManager()
{
    return COMMON::CEquipCoreEngine::GetInstance()->GetUnitManager();
}

CQueryModuleHost::CQueryModuleHost(QMainWindow* mainWindow)
{
    m_param.m_pMainWindow = mainWindow;
}

CQueryModuleHost::~CQueryModuleHost()
{
    // The template closes its windows before its documents go. The library
    // stays loaded: objects of its classes may live on in Qt's queues.
    delete m_pTemplate;
}

std::string ModuleLibraryPath(const std::string& fileName)
{
    const std::filesystem::path folder = QCoreApplication::applicationDirPath().toStdString();
    for (const std::filesystem::path& candidate : {folder / fileName, folder / ".." / "lib" / fileName})
        if (std::filesystem::exists(candidate))
            return candidate.lexically_normal().string();
    return (folder / fileName).string();
}

std::string CQueryModuleHost::DefaultLibraryPath()
{
    return ModuleLibraryPath("libKestrune.so");
}

void* OpenModuleLibrary(const std::string& path, const char* versionEntry, int version)
{
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto hostVersion = library ? reinterpret_cast<int (*)()>(dlsym(library, versionEntry)) : nullptr;
    // The version first: a module of another contract gets no call.
    if (hostVersion && hostVersion() == version)
        return library;
    // Nothing of a refused library was called: it can go again.
    if (library)
        dlclose(library);
    MessageBox(Format("加载%s失败", path.c_str()), {}, MB_OK | MB_ICONERROR);
    return nullptr;
}

bool CQueryModuleHost::Load(const std::string& path, int version)
{
    if (m_pTemplate)
        return true;
    if (!m_pLibrary)
        m_pLibrary = OpenModuleLibrary(path, KESTRUNE_HOST_VERSION_ENTRY, version);
    if (!m_pLibrary)
        return false;
    auto getTemplate =
        reinterpret_cast<KestruneGetQueryDocTemplateFn>(dlsym(m_pLibrary, KESTRUNE_GET_TEMPLATE_ENTRY));
    if (!getTemplate) {
        dlclose(m_pLibrary);
        m_pLibrary = nullptr;
        MessageBox(Format("加载%s失败", path.c_str()), {}, MB_OK | MB_ICONERROR);
        return false;
    }
    m_pTemplate = getTemplate(&m_param);
    // Without a template the module has said why; it stays loaded, as it
    // ran.
    return m_pTemplate != nullptr;
}

bool CQueryModuleHost::OpenQueryWindow(const std::string& type)
{
    if (!m_pTemplate)
        return false;
    m_param.m_strQueryType = type;
    return m_pTemplate->OpenQueryWindow(type.c_str());
}

}  // namespace AssetHost
