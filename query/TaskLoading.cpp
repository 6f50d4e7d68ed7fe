/*
 * Brings a task from its files into memory, publishes it in the global query environment and
 * connects its tables to a database and a script engine. LoadTask builds the parts and must come
 * before OpenDatabase, which adds the table models and the unit manager and fills the engine; unit
 * data can be loaded from then until CloseDatabase. The object owns these parts while the
 * environment, the tables and the engine work with plain pointers to them. That is why the order
 * of release matters and why ForgetInEnvironment clears entries before their objects go.
 */
#include "query/TaskLoading.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "common/config/Config.h"
#include "platform/fs/Path.h"
#include "query/QueryParam.h"
#include "query/QueryTemplateFormat.h"
#include "report/database/FhDatabase.h"
#include "report/factory/DBFBusinessFactory.h"
#include "report/factory/DBFScriptDataSource.h"
#include "report/formulaset/FormulaSetManager.h"
#include "report/model/DBFTableModel.h"
#include "report/script/ScriptFhEngine.h"
#include "report/script/ScriptFhHelper.h"
#include "report/task/DfCodeDef.h"
#include "report/task/DfFhTaskInfo.h"
#include "report/tasktime/TaskTime.h"
#include "report/tasktime/TaskTimeManager.h"
#include "report/unit/IUnitManager.h"
#include "table/DictionFactoryImpl.h"
#include "table/Properties.h"
#include "table/Table.h"
#include "table/TableModel.h"
#include "table/xml/SAXElementHandlerRegister.h"
#include "table/xml/SAXHelper.h"
#include "table/xml/SAXRegisterZelkorBook.h"
#include "table/xml/SAXZelkorBook.h"
#include "table/xml/TaskScript.h"

const char* const CTaskLoading::DF_FTK_EXT = ".kvt";
const char* const CTaskLoading::DF_TSK_EXT = ".tsk";
const char* const CTaskLoading::DF_ATK_EXT = ".atk";

namespace {

// The year of the local clock; -1 when the clock cannot be read.
int TaskLoadingYear()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || !localtime_r(&now, &local))
        return -1;
    // tm_year counts from 1900, so 124 stands for 2024.
    return local.tm_year + 1900;
}

// An existing file of the task folder in any letter case, else the name.
std::string TaskFile(const std::string& path)
{
    return Path::Resolve(path).string();
}

} // namespace

// Makes the parts that need no task yet. The helper, the business factory, the database and the
// script come with LoadTask, the unit manager with OpenDatabase.
CTaskLoading::CTaskLoading()
    : m_pCodeDef(std::make_unique<DfCodeDef>()),
      m_pConfig(std::make_unique<Config>()),
      m_pTaskInfo(std::make_unique<DfFhTaskInfo>()),
      m_pDataSource(std::make_unique<CDBFScriptDataSource>())
{
}

CTaskLoading::~CTaskLoading()
{
    Release();
}

CTaskLoading::CTaskLoading(CTaskLoading&& other) noexcept
{
    MoveFrom(other);
}

// The old task is released in its proper order first; simply moving over the members would free
// them in the order of the assignments, with tables going before the engine that reaches them. The
// self test keeps an object from releasing what it is about to take.
CTaskLoading& CTaskLoading::operator=(CTaskLoading&& other) noexcept
{
    if (this != &other) {
        Release();
        MoveFrom(other);
    }
    return *this;
}

// Takes over the parts without touching the environment: the objects stay where they are in
// memory, so pointers to them held elsewhere remain valid.
void CTaskLoading::MoveFrom(CTaskLoading& other) noexcept
{
    m_pCodeDef = std::move(other.m_pCodeDef);
    m_pDictFactory = std::move(other.m_pDictFactory);
    m_pUnitManager = std::move(other.m_pUnitManager);
    m_pBusinessFactory = std::move(other.m_pBusinessFactory);
    m_pDatabase = std::move(other.m_pDatabase);
    m_ownedTables = std::move(other.m_ownedTables);
    m_tables = std::move(other.m_tables);
    m_pScript = std::move(other.m_pScript);
    m_pTimeManager = std::move(other.m_pTimeManager);
    m_pCurTaskTime = std::move(other.m_pCurTaskTime);
    m_pConfig = std::move(other.m_pConfig);
    m_pTaskInfo = std::move(other.m_pTaskInfo);
    m_models = std::move(other.m_models);
    m_pHelper = std::move(other.m_pHelper);
    m_pDataSource = std::move(other.m_pDataSource);
    m_strRootDir = std::move(other.m_strRootDir);
    // The emptied object counts as closed, so LoadAllTableData on it refuses to run.
    m_bOpened = std::exchange(other.m_bOpened, false);
    // A moved-from container may still hold something; clearing makes sure the other object's
    // release finds no table or model to act on.
    other.m_ownedTables.clear();
    other.m_tables.clear();
    other.m_models.clear();
}

// Can run on an object without a task or one that was moved from, as the steps accept null parts
// and empty lists. The configuration, the code definitions and the task info stay; LoadTask
// replaces the last two.
void CTaskLoading::Release()
{
    // The engine and the data source reach the tables and their models:
    // close first, then the engine, then the tables.
    (void)CloseDatabase();
    ForgetInEnvironment(m_pHelper.get());
    m_pHelper.reset();
    m_pDataSource.reset();
    DeleteTables();
    // These entries are cleared together before the resets below free the objects. The task info
    // is on the list although it is not freed here, because LoadTask puts a new one in its place.
    for (const void* object : {static_cast<const void*>(m_pUnitManager.get()),
             static_cast<const void*>(m_pDatabase.get()), static_cast<const void*>(m_pBusinessFactory.get()),
             static_cast<const void*>(m_pCurTaskTime.get()), static_cast<const void*>(m_pTimeManager.get()),
             static_cast<const void*>(m_pDictFactory.get()), static_cast<const void*>(m_pTaskInfo.get())})
        ForgetInEnvironment(object);
    m_pUnitManager.reset();
    m_pDatabase.reset();
    m_pBusinessFactory.reset();
    m_pCurTaskTime.reset();
    m_pTimeManager.reset();
    m_pDictFactory.reset();
    m_pScript.reset();
}

// Compares addresses and clears just the entries that still hold this object, so what another
// loaded task has published since stays in place.
void CTaskLoading::ForgetInEnvironment(const void* object)
{
    CQueryParam* env = g_pQueryParam;
    if (!env || !object)
        return;
    if (env->GetDictFactory() == object)
        env->SetDictFactory(nullptr);
    if (env->GetUnitManager() == object)
        env->SetUnitManager(nullptr);
    if (env->GetBusinessFactory() == object)
        env->SetBusinessFactory(nullptr);
    if (env->GetFhDatabase() == object)
        env->SetFhDatabase(nullptr);
    if (env->GetCurTaskTime() == object)
        env->SetCurTaskTime(nullptr);
    if (env->GetTaskTimeManager() == object)
        env->SetTaskTimeManager(nullptr);
    if (env->GetTaskInfo() == object)
        env->SetTaskInfo(nullptr);
}

// The environment's table list is emptied as a whole as soon as it shares one table with this
// task; a list made up of another task's tables is kept.
void CTaskLoading::DeleteTables()
{
    if (CQueryParam* env = g_pQueryParam) {
        for (CTable* table : env->GetTables()) {
            if (std::find(m_tables.begin(), m_tables.end(), table) != m_tables.end()) {
                env->SetTables({});
                // One shared table is enough, and the list being walked has just been replaced.
                break;
            }
        }
    }
    // The plain pointers go before the owners that free the tables.
    m_tables.clear();
    m_ownedTables.clear();
}

// Replaces the extension or adds one: "/a/task.old.kvt" with ".tsk" gives "/a/task.old.tsk". In
// "/a.b/task" the dot lies before the last slash and belongs to the folder, so the extension is
// appended.
std::string CTaskLoading::GetFileName(const std::string& path, const std::string& extension)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + extension;
    return path.substr(0, dot) + extension;
}

// Fills the tables, the dictionaries and the task properties from the task book. It returns 1 even
// for a book that does not parse; the sign of that is an empty table list, which OpenDatabase
// tests.
int CTaskLoading::LoadTaskParam(const std::string& bookPath)
{
    auto* root = new nsSAXZelkorBook::ZelkorBook("ZelkorBook");
    SAXRegisterZelkorBook registry;
    std::unique_ptr<SAXElementHandlerRegister> handlers(registry.newInstance(root));
    SAXHelper helper(handlers.get());
    // A book that does not parse hands out nothing: the task has no tables.
    if (helper.parse(bookPath.c_str())) {
        // The tables handed out by the book are owned here from now on.
        for (CTable* table : root->GetTables())
            m_ownedTables.emplace_back(table);
        m_pDictFactory.reset(root->DetachDictionFactory());
        // Writes into the properties of the task info, so LoadTask must have made that object
        // before this call.
        root->GetConfig(m_pTaskInfo->getProperties());
    }
    // Also covers a parsed book without dictionaries, so the tables below are given a factory in
    // either case.
    if (!m_pDictFactory)
        m_pDictFactory = std::make_unique<ZelkorTable::DictionFactoryImpl>();
    // The same tables in book order as plain pointers, the form in which the rest of the class and
    // the environment take them.
    for (const auto& table : m_ownedTables)
        m_tables.push_back(table.get());
    if (!m_tables.empty())
        m_tables.front()->SetAttribute(1, true);
    // One factory serves all the tables; Release frees the tables before it.
    for (CTable* table : m_tables)
        table->SetDictionFactory(m_pDictFactory.get());
    return 1;
}

// Returns true whatever could be read. What went wrong shows later: OpenDatabase gives false when
// there are no tables, no database or no period.
bool CTaskLoading::LoadTask(const char* taskPath, const char* dbName)
{
    const std::string path = Path::FromStored(taskPath ? taskPath : "");
    // The old task's engine and models reach its tables: they go first.
    Release();
    m_pCodeDef = std::make_unique<DfCodeDef>();
    // Null only after the object was moved from; Release leaves the configuration in place.
    if (!m_pConfig)
        m_pConfig = std::make_unique<Config>();
    // Release has just freed the data source, so a new one is made here.
    if (!m_pDataSource)
        m_pDataSource = std::make_unique<CDBFScriptDataSource>();
    CQueryParam* env = g_pQueryParam;

    m_pHelper = std::make_unique<CScriptFhHelper>(true);
    m_pTaskInfo = std::make_unique<DfFhTaskInfo>();
    // The path's own extension does not matter: "/t/a.tsk" leads to "/t/a.kvt" here, and to
    // "/t/a.tsk" and "/t/a.atk" for the book and the code definitions.
    m_pTaskInfo->init(TaskFile(GetFileName(path, DF_FTK_EXT)).c_str());
    (void)LoadTaskParam(TaskFile(GetFileName(path, DF_TSK_EXT)));
    if (env)
        env->SetTaskInfo(m_pTaskInfo.get());

    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    m_pBusinessFactory = std::make_unique<CDBFBusinessFactory>(folder.c_str());

    // A static member, so it holds for the whole process until the next task is loaded; it is set
    // before the manager below is asked for its sets.
    CFormulaSetManager::m_basePath = folder;
    {
        auto factory = CFormulaSetManagerFactory::getInstance();
        auto manager = factory->getFormulaSetManager(0);
        const std::string name = manager ? manager->getCurrentFormulaSet() : std::string();
        m_pScript = manager ? manager->loadFormulaSet(name) : nullptr;
        // A set that does not read runs the query without task scripts; the
        // client told the user when it opened the task.
        if (!m_pScript) {
            // The empty script keeps the name of the set that was asked for, so m_pScript is not
            // null from here on.
            m_pScript = std::make_unique<CTaskScript>();
            m_pScript->setName(name.c_str());
        }
    }

    m_pTimeManager = m_pTaskInfo->getTaskTimeManager();
    if (m_pTimeManager) {
        // Without a current period the first one of this year is taken. If that is missing too,
        // the period stays null and OpenDatabase refuses.
        m_pCurTaskTime = m_pTimeManager->getCurTaskTime();
        if (!m_pCurTaskTime)
            m_pCurTaskTime = m_pTimeManager->getFirstTaskTime(TaskLoadingYear());
    }

    // A database name from outside never leaves the task folder.
    const std::string name = dbName ? dbName : "";
    // A name that is refused leaves the database null, which makes OpenDatabase return false.
    if (Path::IsSafeName(name))
        m_pDatabase = m_pBusinessFactory->NewFhDatabaseInstance(name.c_str());

    m_pConfig->Attach(TaskFile(folder + "/config.properties").c_str());
    m_pCodeDef->Load(TaskFile(GetFileName(path, DF_ATK_EXT)).c_str());

    // The unit manager is not among these entries, since it does not exist before OpenDatabase
    // makes it.
    if (env) {
        env->SetBusinessFactory(m_pBusinessFactory.get());
        env->SetCurTaskTime(m_pCurTaskTime.get());
        env->SetTaskTimeManager(m_pTimeManager.get());
        env->SetTables(m_tables);
        env->SetDictFactory(m_pDictFactory.get());
        env->SetScript(m_pScript.get());
        env->SetFhDatabase(m_pDatabase.get());
    }
    std::string root;
    m_strRootDir.clear();
    // A task whose template folders cannot be made still loads, with an empty root folder.
    if (QueryTemplateFormat::MakeTemplateRoot(path, root)) {
        m_strRootDir = root;
        if (env)
            env->SetRootDir(root.c_str());
    }
    return true;
}

// Publishes a task that is already loaded, unit manager included, so it can become the current one
// without its files being read again.
void CTaskLoading::StoreInEnvironment() const
{
    CQueryParam* env = g_pQueryParam;
    if (!env)
        return;
    env->SetTaskInfo(m_pTaskInfo.get());
    env->SetBusinessFactory(m_pBusinessFactory.get());
    env->SetCurTaskTime(m_pCurTaskTime.get());
    env->SetTaskTimeManager(m_pTimeManager.get());
    env->SetTables(m_tables);
    env->SetDictFactory(m_pDictFactory.get());
    // Without a script the environment keeps the one it has, while the other entries are
    // overwritten even with null.
    if (m_pScript)
        env->SetScript(m_pScript.get());
    env->SetFhDatabase(m_pDatabase.get());
    env->SetUnitManager(m_pUnitManager.get());
    env->SetRootDir(m_strRootDir.c_str());
}

// Returns true at once when already open. Otherwise the order counts: the database is created and
// opened, then the tables get their models, then the unit manager is made, and last the data
// source and the script engine receive pointers to all of these.
bool CTaskLoading::OpenDatabase()
{
    if (m_bOpened)
        return true;
    // The cover table is the first table: a task whose book did not parse
    // has none, and nothing is opened or created for it.
    if (!m_pBusinessFactory || !m_pDatabase || !m_pCurTaskTime || m_tables.empty() || !m_pDataSource)
        return false;
    // Creating comes first, so that opening finds the database of this period in place.
    if (!m_pDatabase->MakeSureDBCreated(m_tables, m_pCurTaskTime.get()))
        return false;
    const Properties none;
    if (!m_pDatabase->OpenDatabase(none, m_tables, m_pCurTaskTime.get()))
        return false;

    // With "lkx.allowed" off every table gets the plain model.
    Properties settings = *m_pConfig;
    settings.SetString("lkx.allowed", "false");
    for (CTable* table : m_tables) {
        std::unique_ptr<ZelkorTable::TableModel> model = m_pBusinessFactory->CreateTableModel(
            table, m_pCurTaskTime.get(), m_pDatabase.get(), nullptr, settings);
        // A query reads a few cells of every unit: the fixed tables fill only
        // the cells read, not each unit's whole record.
        if (auto* fixed = dynamic_cast<DBFTableModel*>(model.get()))
            fixed->SetLoadCellsOnRead(true);
        // The table gets a plain pointer and m_models keeps the object until CloseDatabase. A
        // table for which no model was made is left with null, and LoadAllTableData passes over
        // it.
        table->SetTableModel(model.get());
        if (model)
            m_models.push_back(std::move(model));
    }

    // A manager from an earlier opening is freed by the assignment below, so its entry in the
    // environment is cleared first.
    ForgetInEnvironment(m_pUnitManager.get());
    m_pUnitManager = m_pBusinessFactory->CreateUnitManager(m_tables.front(), m_pDatabase.get(), m_pCodeDef.get());
    if (g_pQueryParam)
        g_pQueryParam->SetUnitManager(m_pUnitManager.get());

    m_pDataSource->Init(m_tables, m_pBusinessFactory.get(), m_pDatabase.get(), nullptr, *m_pConfig,
        m_pCurTaskTime.get());
    CScriptFhHelper::ClearAllTables(m_tables);
    m_pHelper->InitScritpEngine(m_tables, m_pDataSource.get(), m_pUnitManager.get(), m_pDatabase.get(),
        m_pDictFactory.get(), m_pTaskInfo.get(), m_pScript.get(), m_pCurTaskTime.get(), nullptr, nullptr);
    // Set at the very end, so a failed step above leaves the object closed and a later call tries
    // again.
    m_bOpened = true;
    return true;
}

// Undoes OpenDatabase from the users down to the database, and does no harm when nothing is open.
// The unit manager survives until the next opening or Release; the engine merely loses its pointer
// to it. Without a database the result is true.
bool CTaskLoading::CloseDatabase()
{
    if (m_pDataSource)
        m_pDataSource->Close();
    // The tables must let go of their models before the list that owns these is cleared.
    for (CTable* table : m_tables)
        table->SetTableModel(nullptr);
    m_models.clear();
    if (m_pHelper && m_pHelper->GetScriptEngine()) {
        CScriptFhHelper::SetTableUnitManager(m_pHelper->GetScriptEngine(), nullptr);
        CScriptFhHelper::SetTableFhDatabase(m_pHelper->GetScriptEngine(), nullptr);
    }
    m_bOpened = false;
    return m_pDatabase ? m_pDatabase->CloseDatabase() != 0 : true;
}

// True means that the database is open, not that the unit was found: the result of a model's Load
// is ignored. A null code is loaded as an empty one.
bool CTaskLoading::LoadAllTableData(const char* unitCode)
{
    if (!m_bOpened)
        return false;
    for (CTable* table : m_tables) {
        if (ZelkorTable::TableModel* model = table->GetTableModel())
            (void)model->Load(unitCode ? unitCode : "");
        // Loading fills cells as well, so the flag is cleared to keep fresh data from counting as
        // an edit.
        table->SetTableDataModified(false);
    }
    return true;
}

bool CTaskLoading::ClearAllTableData()
{
    for (CTable* table : m_tables)
        table->ClearDataArea();
    return true;
}

// Takes ownership of the period, which must therefore be a heap object nobody else frees. The
// database is opened afterwards even if it was closed before the call; with a null period that
// opening fails and the task stays closed.
void CTaskLoading::SwitchTaskTime(CTaskTime* time)
{
    // The data source and the models read the old period: close first.
    if (m_bOpened)
        (void)CloseDatabase();
    // Passing the period already held must leave it alone, since reset would free the very object
    // it is given.
    if (time != m_pCurTaskTime.get()) {
        ForgetInEnvironment(m_pCurTaskTime.get());
        m_pCurTaskTime.reset(time);
    }
    if (g_pQueryParam)
        g_pQueryParam->SetCurTaskTime(m_pCurTaskTime.get());
    (void)OpenDatabase();
}

// Null until LoadTask has made the helper, and again after Release.
CScriptEngine* CTaskLoading::GetScriptEngine() const
{
    return m_pHelper ? m_pHelper->GetScriptEngine() : nullptr;
}
