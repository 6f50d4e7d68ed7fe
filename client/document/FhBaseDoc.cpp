/*
 * Opens and tears down the in-memory model of one task and answers lookups on its tables, money
 * units and current unit. The path name set on opening is the root of the file names: task
 * definition, code list and option file differ from it only in extension. OnOpenDocument empties
 * the document, sets that path, then loads settings, formula sets, task definition, period and
 * script helper in turn; DeleteContents releases them again. Current-unit work goes through
 * m_strCurUnitKey, which has to be set before LoadUnitData or ReloadCurrentUnit does anything.
 */
#include "client/document/FhBaseDoc.h"

#include <ctime>
#include <filesystem>
#include <fstream>

#include "client/document/FhCurrencyConfiguration.h"
#include "client/document/InputModesManager.h"
#include "client/document/TaskDocumentHost.h"
#include "client/document/CompletionObjects.h"
#include "common/config/Config.h"
#include "common/fileutil/FileUtil.h"
#include "formula/DefaultFormulaFunctionFactory.h"
#include "formula/FormulaCompiler.h"
#include "formula/FormulaFunction.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/Path.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "report/unit/ITreeNodeBuilder.h"
#include "platform/ui/MessageSink.h"
#include "report/database/FhDBFDatabase.h"
#include "report/factory/DBFBusinessFactory.h"
#include "client/document/AuditCellRegistry.h"
#include "report/factory/DBFScriptDataSource.h"
#include "report/formulaset/FormulaSetManager.h"
#include "report/formulaset/FormulaSetManagerNew.h"
#include "report/formulaset/NewTaskScript.h"
#include "report/script/ScriptFhEngine.h"
#include "report/script/ScriptFhHelper.h"
#include "report/script/ZelkorScriptEngineFactory.h"
#include "report/tasktime/TaskTime.h"
#include "report/tasktime/TaskTimeManager.h"
#include "report/unit/IUnitManager.h"
#include "table/DictionFactoryImpl.h"
#include "table/Table.h"
#include "table/TableModel.h"
#include "table/xml/TaskScript.h"

namespace fs = std::filesystem;

std::string ReplaceFileExt(const std::string& path, const std::string& extension)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder name. In "/data/v1.2/book" the dot is at 8
    // and the slash at 10, so ".kvt" is appended and the folder stays intact.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + extension;
    return path.substr(0, dot) + extension;
}

void ShowScriptMessage(void*, const char* text)
{
    (void)MessageBox(text ? text : "", {}, MB_OK);
}

namespace {

// An existing file of the folder in any letter case, else the given name.
std::string FindTaskFile(const std::string& path)
{
    return Path::Resolve(path).string();
}

// The local calendar year, or -1 when the clock or the conversion fails. tm_year counts from 1900,
// so 125 gives 2025.
int CurrentYear()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || !localtime_r(&now, &local))
        return -1;
    return local.tm_year + 1900;
}

}  // namespace

CFhBaseDoc::CFhBaseDoc()
    : m_pCurrencyConfig(std::make_unique<FhCurrencyConfiguration>(this)),
      m_pDictionFactory(std::make_unique<ZelkorTable::DictionFactoryImpl>())
{
}

CFhBaseDoc::~CFhBaseDoc()
{
    // The qualified call names the version that runs: during destruction an override in a derived
    // class is no longer reached, so a derived document has to release its own contents first. The
    // host is still used in there, so it must be alive or set to null by now.
    CFhBaseDoc::DeleteContents();
}

void CFhBaseDoc::ReportSaveFailure(const std::string& path)
{
    (void)MessageBox(Format("保存文件%s失败!", path.c_str()), {}, MB_OK | MB_ICONERROR);
}

int CFhBaseDoc::GetBaseUnit() const
{
    return m_taskInfo.getProperties()->GetInt("currency.base", 10000);
}

// The host's choice is an index into the table below: 2 gives 10000. No host, or an index outside
// 0 to 3, falls back to the base unit.
int CFhBaseDoc::GetDisplayUnit() const
{
    static const int units[] = {1, 1000, 10000, 100000000};
    const int index = m_pHost ? m_pHost->GetMoneyUnitIndex() : -1;
    return index >= 0 && index < 4 ? units[index] : GetBaseUnit();
}

void CFhBaseDoc::SetDisplayUnit(int unit)
{
    // The reverse of the table in GetDisplayUnit. A unit other than 1, 1000 or 100000000 selects
    // index 2, the entry for 10000.
    int index = 2;
    if (unit == 1)
        index = 0;
    else if (unit == 1000)
        index = 1;
    else if (unit == 100000000)
        index = 3;
    if (m_pHost)
        m_pHost->SetMoneyUnitIndex(index);
}

std::string CFhBaseDoc::GetTaskDir() const
{
    const std::string& path = GetPathName();
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string CFhBaseDoc::GetTempDir() const
{
    const std::string folder = GetTaskDir() + "/temp";
    std::error_code ec;
    // The error code overload keeps a failed creation from throwing. The folder name is returned
    // either way, so a caller learns of a failure only when it uses the folder.
    fs::create_directories(folder, ec);
    return folder;
}

std::string CFhBaseDoc::GetOptionFileName() const
{
    return FindTaskFile(ReplaceFileExt(GetPathName(), ".FNI"));
}

CTable* CFhBaseDoc::FindTable(const std::string& id) const
{
    // Ids are compared ignoring case and the first match wins, so ids that differ only in case
    // cannot be told apart here.
    for (CTable* table : m_tables)
        if (Text::EqualsNoCase(table->GetTableID(), id))
            return table;
    return nullptr;
}

CTable* CFhBaseDoc::FindTableByName(const std::string& name) const
{
    for (CTable* table : m_tables)
        if (Text::EqualsNoCase(table->GetTableName(), name))
            return table;
    return nullptr;
}

int CFhBaseDoc::GetTableIndex(const CTable* table) const
{
    for (std::size_t i = 0; i < m_tables.size(); ++i)
        if (m_tables[i] == table)
            return static_cast<int>(i);
    return -1;
}

int CFhBaseDoc::IsAnyTableModified() const
{
    for (CTable* table : m_tables)
        if (table->GetTableDataModified())
            return 1;
    return 0;
}

void CFhBaseDoc::SetTablesModified(bool modified)
{
    for (CTable* table : m_tables)
        table->SetTableDataModified(modified);
}

Mirelda::FormulaCompiler* CFhBaseDoc::GetFormulaCompiler()
{
    // Borrowed from the script helper, which DeleteContents destroys. Callers have to ask again
    // after a task was closed or opened instead of keeping the pointer; the same holds for the two
    // getters below.
    return m_pScriptHelper ? m_pScriptHelper->GetFormulaCompiler() : nullptr;
}

CScriptFhEngine* CFhBaseDoc::GetScriptEngine() const
{
    return m_pScriptHelper ? m_pScriptHelper->GetScriptEngine() : nullptr;
}

ZelkorTable::ScriptEngineFactory* CFhBaseDoc::GetScriptEngineFactory() const
{
    return m_pScriptHelper ? m_pScriptHelper->GetScriptEngineFactory() : nullptr;
}

// Changes the key only; the tables keep their figures until LoadUnitData runs. The data source
// exists only while a task is open, hence the check.
void CFhBaseDoc::SetCurrentUnitKey(const std::string& key)
{
    m_strCurUnitKey = key;
    if (m_pScriptDataSource)
        m_pScriptDataSource->SetUnit(key.c_str());
}

int CFhBaseDoc::LoadUnitData()
{
    if (m_strCurUnitKey.empty())
        return 0;
    for (CTable* table : m_tables) {
        // A table gets its model when a database is opened. One without a model is passed over and
        // keeps both its figures and its modified flag.
        if (ZelkorTable::TableModel* model = table->GetTableModel()) {
            model->Load(m_strCurUnitKey.c_str());
            table->SetTableDataModified(false);
        }
    }
    return 1;
}

void CFhBaseDoc::ClearAllTables()
{
    for (CTable* table : m_tables)
        table->ClearDataArea();
}

void CFhBaseDoc::ReloadCurrentUnit()
{
    if (m_strCurUnitKey.empty())
        return;
    (void)LoadUnitData();
    UpdateAllViews(nullptr, 1);
    UpdateAllViews(nullptr, 3);
}

bool CFhBaseDoc::LoadTaskInfo()
{
    m_taskInfo.init(FindTaskFile(ReplaceFileExt(GetPathName(), ".kvt")).c_str());
    return true;
}

// The user has already been told when this returns false, so a caller need not show a second
// message.
bool CFhBaseDoc::SaveTaskInfo()
{
    const std::string path = FindTaskFile(ReplaceFileExt(GetPathName(), ".kvt"));
    if (!AtomicFile::Save(path, [this](std::ostream& out) { return m_taskInfo.save(out); })) {
        ReportSaveFailure(path);
        return false;
    }
    return true;
}

void CFhBaseDoc::LoadCodeDef()
{
    m_codeDef.Load(FindTaskFile(ReplaceFileExt(GetPathName(), ".atk")).c_str());
}

bool CFhBaseDoc::SaveCodeDef()
{
    const std::string path = FindTaskFile(ReplaceFileExt(GetPathName(), ".atk"));
    if (!m_codeDef.Save(path.c_str())) {
        ReportSaveFailure(path);
        return false;
    }
    return true;
}

bool CFhBaseDoc::OnNewDocument()
{
    // These settings are attached to no file, unlike those made in OnOpenDocument.
    m_pConfig = std::make_unique<Config>();
    m_pTempConfig = std::make_unique<Config>();
    return true;
}

bool CFhBaseDoc::OnOpenDocument(const std::string& bookPath)
{
    // The old task goes before the new path is tried, so a book that cannot be opened leaves an
    // empty document, not the previous task.
    DeleteContents();
    // The framework opened the file for reading and read nothing of it.
    {
        std::ifstream probe(bookPath, std::ios::binary);
        if (!probe) {
            (void)MessageBox(Format("无法打开文件 %s", bookPath.c_str()), {}, MB_OK | MB_ICONERROR);
            return false;
        }
    }
    // Must come before LoadTaskInfo, which builds its file name from the path name. A book
    // "/data/a.x" gives "/data/a.kvt", and later "/data/a.FNI" for the options.
    SetPathName(ReplaceFileExt(bookPath, ".kvt"));
    if (m_pHost) {
        m_pHost->AddToRecentFileList(GetPathName());
        m_pHost->SetStatusPaneText(1, GetPathName());
    }

    const std::string folder = getDirFromPath(bookPath);
    m_pBusinessFactory = std::make_unique<CDBFBusinessFactory>(folder.c_str());
    m_pConfig = std::make_unique<Config>();
    m_pConfig->Attach(FindTaskFile(folder + "/config.properties").c_str());
    m_pTempConfig = std::make_unique<Config>();
    m_pTempConfig->Attach(FindTaskFile(folder + "/tempconfig.properties").c_str());

    // A static member: the folder is shared by the whole process, and the task opened last decides
    // it. It is set before the managers below are asked for their sets.
    CFormulaSetManager::m_basePath = folder;
    {
        auto factory = CFormulaSetManagerFactory::getInstance();
        auto local = factory->getFormulaSetManager(0);
        auto fresh = factory->getFormulaSetManager(1);
        auto* older = dynamic_cast<CFormulaSetManagerLocal*>(local.get());
        auto* newer = dynamic_cast<CFormulaSetManagerNew*>(fresh.get());
        const std::string name = local->getCurrentFormulaSet();
        m_pTaskScript = local->loadFormulaSet(name);
        m_pNewTaskScript = newer ? newer->loadFormulaSet_new(name) : nullptr;
        // Both managers read the one set file: a damaged file is told once.
        // It stays on disk for repair; the task opens with an empty set so
        // that data can still be entered.
        if (!m_pTaskScript || !m_pNewTaskScript) {
            // The older manager's text is taken when its set is the missing one; otherwise the
            // newer manager explains the failure.
            const std::string reason = !m_pTaskScript && older ? older->GetLastError()
                                       : newer                 ? newer->GetLastError()
                                                               : std::string();
            (void)MessageBox(Format("公式方案%s读取失败!\n%s", name.c_str(), reason.c_str()), {},
                             MB_OK | MB_ICONERROR);
        }
        // From here on both sets are non-null for an opened task. The empty new-format set still
        // carries the name of the set that failed to load.
        if (!m_pTaskScript)
            m_pTaskScript = std::make_unique<CTaskScript>();
        if (!m_pNewTaskScript) {
            m_pNewTaskScript = std::make_unique<CNewTaskScript>();
            m_pNewTaskScript->setName(name.c_str());
        }
    }

    LoadTaskInfo();
    m_pTaskTimeManager = m_taskInfo.getTaskTimeManager();
    if (m_pTaskTimeManager) {
        m_pCurTaskTime = m_pTaskTimeManager->getCurTaskTime();
        // Without a stored current period, the first one for this year is asked for. Without a
        // period manager the current period stays null.
        if (!m_pCurTaskTime)
            m_pCurTaskTime = m_pTaskTimeManager->getFirstTaskTime(CurrentYear());
    }
    const std::string language =
        m_pConfig ? m_pConfig->GetString("default.script.language", "formula") : std::string("formula");
    m_pScriptHelper = std::make_unique<CScriptFhHelper>(language == "formula");
    m_pScriptDataSource = std::make_unique<CDBFScriptDataSource>();
    return true;
}

void CFhBaseDoc::OnCloseDocument()
{
    // The views are updated while the tables still exist, and the database order is written while
    // the database list is still filled; DeleteContents ends both.
    UpdateAllViews(nullptr, 0);
    (void)SaveDatabaseOrder();
    DeleteContents();
}

// Runs on opening, on closing and in the destructor, so every step has to cope with a document
// that is already empty.
void CFhBaseDoc::DeleteContents()
{
    // Marks and messages name the tables about to go.
    AuditCellRegistry::GetInstance().Clear();
    if (m_pHost)
        m_pHost->ClearAuditMessages();
    // Comes before the unit order is cleared and the tables are deleted, because closing a
    // database writes that order and unbinds the table models.
    CloseAllDatabases();
    m_unitOrder.clear();
    // The flag speaks for one task's option file. Left set, a "0" found in the next task's file
    // would pass for this document's own mark.
    m_bWroteOpenFlag = false;
    // The document owns its tables through plain pointers, and this is where they are freed.
    // m_pCurTable only points into the list and is nulled with it.
    for (CTable* table : m_tables)
        delete table;
    m_tables.clear();
    m_pCurTable = nullptr;
    m_pConfig.reset();
    m_pTempConfig.reset();
    m_pTaskScript.reset();
    m_pNewTaskScript.reset();
    m_pScriptDataSource.reset();
    Quarne::ClearCompletionObjects();
    // The formula entries went with their set; the scripts die with the
    // engine.
    m_uncompiled.clear();
    m_pScriptHelper.reset();
    m_pCurTaskTime.reset();
    m_pTaskTimeManager.reset();
    m_pUnitTreeBuilder.reset();
    m_strCurUnitKey.clear();
}
