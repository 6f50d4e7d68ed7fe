// The task document's databases and periods, the current unit's data and
// the unit tree: finding the database folders, opening and closing the
// current database with a model on every table, the repair after an
// unclean end, and the records of the cover table.

#include <algorithm>
#include <filesystem>
#include <set>

#include "client/document/FhBaseDoc.h"
#include "client/document/FhCurrencyConfiguration.h"
#include "client/document/TaskDocumentHost.h"
#include "client/document/TaskOptions.h"
#include "client/document/DBFPackup.h"
#include "client/document/UnitTreeBuilerFactory.h"
#include "common/config/Config.h"
#include "common/fileutil/FileUtil.h"
#include "dbf/Database.h"
#include "platform/fs/Path.h"
#include "platform/text/Text.h"
#include "report/database/FhDBFDatabase.h"
#include "report/factory/DBFBusinessFactory.h"
#include "report/factory/DBFScriptDataSource.h"
#include "report/script/ScriptFhEngine.h"
#include "report/script/ScriptFhTable.h"
#include "report/tasktime/TaskTime.h"
#include "report/unit/ITreeNodeBuilder.h"
#include "report/unit/IUnitManager.h"
#include "report/unit/UnitSorter.h"
#include "table/Table.h"
#include "table/TableModel.h"

namespace fs = std::filesystem;

namespace {

// Empty pieces are kept, so "a,,b" gives "a", "" and "b", while an empty text gives no names at
// all. LoadDatabaseList drops whatever names no folder.
std::vector<std::string> SplitDatabaseOrder(const std::string& text)
{
    std::vector<std::string> names;
    if (text.empty())
        return names;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // After the last comma the count is npos minus start, which substr cuts to the end of the
        // text, so the final name needs no case of its own.
        names.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos)
            return names;
        start = comma + 1;
    }
}

// A database is a real folder right inside the task folder (no link that
// could lead elsewhere), not "temp", holding the cover table's first part.
bool IsDatabaseFolder(const fs::directory_entry& entry, const std::string& coverId)
{
    std::error_code ec;
    // symlink_status looks at the entry itself; status would follow a link and report the
    // directory it points to.
    if (entry.symlink_status(ec).type() != fs::file_type::directory)
        return false;
    const std::string name = entry.path().filename().string();
    if (!Path::IsSafeName(name) || Text::EqualsNoCase(name, "temp"))
        return false;
    return fs::is_regular_file(Path::Resolve(entry.path() / (coverId + "_0.dbf")), ec);
}

}  // namespace

// Null unless a database is current and the unit manager exists. CloseDatabase drops the manager
// but keeps m_pCurDatabase, so the manager is what tells an open database from a closed one here.
MnDatabase* CFhBaseDoc::GetCoverDBF() const
{
    if (!m_pCurDatabase || !m_pUnitManager)
        return nullptr;
    TableDBFDatabase* cover = m_pCurDatabase->GetCoverTableDatabase();
    return cover ? cover->GetMainDatabase() : nullptr;
}

long CFhBaseDoc::SendToUnitPanes(unsigned message, unsigned long wParam, long lParam)
{
    return m_pHost ? m_pHost->SendToUnitPanes(message, wParam, lParam) : 0;
}

// The saved order comes first, then the folders it does not name. With "b,x,a,b" saved and folders
// a, b and c on disk, the joined list is b, x, a, b, c and the databases become b, a, c: x has no
// folder and the second b is already listed.
void CFhBaseDoc::LoadDatabaseList()
{
    CloseAllDatabases();
    // The first table's ID names the file by which IsDatabaseFolder knows a database, so without
    // tables there is nothing to search by.
    if (m_tables.empty() || !m_pBusinessFactory)
        return;
    const std::string folder = GetTaskDir();
    Config orderFile;
    orderFile.Attach(Path::Resolve(folder + "/dborder.config").string().c_str());
    std::vector<std::string> order = SplitDatabaseOrder(orderFile.GetString("order", ""));

    // Folders in byte order of their names, so the list does not depend on
    // the file system's own order.
    std::vector<std::string> found;
    // With the error code, a task folder that cannot be opened gives an empty iteration instead of
    // an exception.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder.empty() ? "." : folder, ec))
        if (IsDatabaseFolder(entry, m_tables.front()->GetTableID()))
            found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    const std::set<std::string> collected(found.begin(), found.end());
    for (const std::string& name : found)
        if (std::find(order.begin(), order.end(), name) == order.end())
            order.push_back(name);

    std::set<std::string> listed;
    for (const std::string& name : order) {
        if (!collected.count(name) || !listed.insert(name).second)
            continue;
        std::unique_ptr<CFhDatabase> made = m_pBusinessFactory->NewFhDatabaseInstance(name.c_str());
        // Ownership passes to m_databases only after the cast succeeds. An instance of another
        // type stays with the unique_ptr, is destroyed at the end of the turn, and its name is
        // left out of the list.
        if (auto* database = dynamic_cast<CFhDBFDatabase*>(made.get())) {
            (void)made.release();
            m_databases.emplace_back(database);
        }
    }
}

// Writes the names joined by commas, the form SplitDatabaseOrder takes apart. A document without a
// path has no folder to write to and counts as saved.
bool CFhBaseDoc::SaveDatabaseOrder()
{
    if (GetPathName().empty())
        return true;
    Config orderFile;
    orderFile.Attach(Path::Resolve(GetTaskDir() + "/dborder.config").string().c_str());
    std::string names;
    for (const auto& database : m_databases) {
        if (!names.empty())
            names += ',';
        names += database->GetDBName();
    }
    orderFile.SetString("order", names.c_str());
    if (orderFile.Save())
        return true;
    ReportSaveFailure(orderFile.GetFileName());
    return false;
}

void CFhBaseDoc::CloseAllDatabases()
{
    // The task goes (the closing question came first): edits that cannot be
    // saved now go with it, and the database is closed all the same.
    if (!CloseDatabase() && m_pUnitManager) {
        // CloseDatabase returns before it resets the unit manager only when the save was refused,
        // so a manager still present means just that. SaveAllTables passes over tables without the
        // flag, which is why clearing it lets the second attempt through.
        SetTablesModified(false);
        (void)CloseDatabase();
    }
    // The current database is a raw pointer into m_databases, so it is cleared before the list
    // destroys its objects.
    m_pCurDatabase = nullptr;
    m_databases.clear();
}

int CFhBaseDoc::OpenDatabase(int lkxAllowed)
{
    // Reopening must not lose the current unit's edits: a refused save keeps
    // the open database as it was.
    if (m_pUnitManager && !SaveUnitData())
        return 0;
    (void)CloseDatabase();
    // CloseDatabase keeps m_pCurDatabase, so a reopening takes the same database again. The
    // current index is consulted only when the pointer is null.
    if (!m_pCurDatabase) {
        const int index = GetCurrentDatabaseIndex();
        if (index < 0 || index >= static_cast<int>(m_databases.size()))
            return 0;
        m_pCurDatabase = m_databases[index].get();
    }
    std::vector<CTable*> tables = m_tables;
    if (!m_pCurDatabase->MakeSureDBCreated(tables, m_pCurTaskTime.get()))
        return 0;

    // "Closed" is "0" from the first opening until the clean close. Only a
    // "0" this document did not write itself tells of an unclean end.
    if (!m_bWroteOpenFlag) {
        const std::string optionFile = GetOptionFileName();
        const bool unclean = TaskOptionFile::DecimalValue(TaskOptionFile::ReadCloseFlag(optionFile)) == 0;
        // Reindexing comes before the tables are opened further down, and the temporary files are
        // deleted first.
        if (unclean && m_pCurTaskTime) {
            CDBFPackup packup(m_pCurDatabase, m_tables);
            (void)dfDeleteFiles(GetTempDir());
            packup.ReIndexTables(m_pCurTaskTime.get());
        }
        if (!TaskOptionFile::WriteCloseFlag(optionFile, false))
            ReportSaveFailure(optionFile);
        // Set even when the write failed, so the check and the repair run at most once until this
        // is cleared.
        m_bWroteOpenFlag = true;
    }

    if (!m_pCurDatabase->OpenDatabase(Properties(), tables, m_pCurTaskTime.get()))
        return 0;
    // A copy, so that "lkx.allowed" reaches the table models without being written into the
    // document's own configuration.
    Properties settings;
    if (m_pConfig)
        settings = *m_pConfig;
    settings.SetString("lkx.allowed", lkxAllowed ? "true" : "false");
    for (CTable* table : m_tables) {
        std::unique_ptr<ZelkorTable::TableModel> model = m_pBusinessFactory->CreateTableModel(
            table, m_pCurTaskTime.get(), m_pCurDatabase, m_pCurrencyConfig.get(), settings);
        // A table may go without a model: SaveTable then returns 0 for it, and SaveAllTables
        // leaves its modified flag set without reporting a failure.
        if (!model)
            continue;
        // The table gets a raw pointer while m_tableModels owns the model, so the pointer must be
        // taken back before that list is cleared, as CloseDatabase does.
        table->SetTableModel(model.get());
        m_tableModels.push_back(std::move(model));
    }
    // Created only after the database has opened: every earlier return leaves the manager null,
    // and GetCoverDBF and the unit methods then answer as for a closed database.
    m_pUnitManager = m_pBusinessFactory->CreateUnitManager(GetCoverTable(), m_pCurDatabase, &m_codeDef);
    if (CScriptFhEngine* engine = GetScriptEngine()) {
        std::vector<CScriptFhTable*> objects;
        engine->GetScriptTableObjs(objects);
        for (CScriptFhTable* object : objects) {
            object->setUnitManger(m_pUnitManager.get());
            object->setFhDatabase(m_pCurDatabase);
        }
    }
    if (m_pScriptDataSource)
        m_pScriptDataSource->Init(m_tables, m_pBusinessFactory.get(), m_pCurDatabase, m_pCurrencyConfig.get(),
                                  m_pConfig ? static_cast<const Properties&>(*m_pConfig) : Properties(),
                                  m_pCurTaskTime.get());
    // The stored order of units wins; the default order is made only when it cannot be loaded.
    if (!LoadUnitSortFile())
        InitUnitOrder();
    return 1;
}

// Returns 0 with everything still in place when the unit's data cannot be saved. With nothing open
// it returns 1, so it may be called at any time, as OpenDatabase does before each opening.
int CFhBaseDoc::CloseDatabase()
{
    if (m_pUnitManager && !SaveUnitData())
        return 0;
    if (m_pUnitManager)
        (void)SaveUnitSortFile();
    ResetUnitTree();
    if (m_pScriptDataSource)
        m_pScriptDataSource->Close();
    // The tables let go of their models before the next statement destroys them.
    for (CTable* table : m_tables)
        table->SetTableModel(nullptr);
    m_tableModels.clear();
    m_pUnitManager.reset();
    if (CScriptFhEngine* engine = GetScriptEngine()) {
        std::vector<CScriptFhTable*> objects;
        engine->GetScriptTableObjs(objects);
        for (CScriptFhTable* object : objects) {
            object->setUnitManger(nullptr);
            object->setFhDatabase(nullptr);
        }
    }
    return m_pCurDatabase ? m_pCurDatabase->CloseDatabase() : 1;
}

// The previous period is destroyed here. OpenDatabase hands the raw pointer to the table models
// and the script data source, and this method does not pass them the new one.
void CFhBaseDoc::SetCurrentTaskTime(std::unique_ptr<CTaskTime> time)
{
    m_pCurTaskTime = std::move(time);
}

// Saves whether or not the table is marked modified, unlike SaveAllTables. The flag is cleared
// only after the model reports success.
int CFhBaseDoc::SaveTable(int index)
{
    if (index < 0 || index >= static_cast<int>(m_tables.size()) || m_strCurUnitKey.empty())
        return 0;
    CTable* table = m_tables[index];
    ZelkorTable::TableModel* model = table->GetTableModel();
    if (!model)
        return 0;
    if (!model->Save(m_strCurUnitKey.c_str()))
        return 0;
    table->SetTableDataModified(false);
    return 1;
}

// One failure does not stop the others from being saved; the result is 0 if any model refused.
// Without a current unit there is nothing to save under, which counts as success.
int CFhBaseDoc::SaveAllTables()
{
    if (m_strCurUnitKey.empty())
        return 1;
    int saved = 1;
    for (CTable* table : m_tables) {
        if (!table->GetTableDataModified())
            continue;
        if (ZelkorTable::TableModel* model = table->GetTableModel()) {
            // A table that could not save keeps its flag, so the figures are
            // not dropped with the next change of unit.
            if (model->Save(m_strCurUnitKey.c_str()))
                table->SetTableDataModified(false);
            else
                saved = 0;
        }
    }
    return saved;
}

// The result is 1 even when no database is current or the index is out of range, so it does not
// tell whether anything was deleted.
int CFhBaseDoc::DeleteTableData(int index, const std::string& unit)
{
    if (m_pCurDatabase && index >= 0 && index < static_cast<int>(m_tables.size()))
        m_pCurDatabase->DeleteTableData(unit.c_str(), m_tables[index], m_pCurTaskTime.get());
    return 1;
}

// Records count from 1. The cover table is moved to the record and not moved back. An empty string
// stands for a failed move, an unknown field and an empty field alike.
std::string CFhBaseDoc::GetFieldValueByRecord(int record, const std::string& field)
{
    MnDatabase* cover = GetCoverDBF();
    if (!cover || record <= 0 || !cover->Move(record))
        return {};
    const int order = cover->GetFieldOrderFromName(Text::AsciiUpper(field));
    std::string value;
    if (order < 0 || !cover->GetFieldValue(order, value))
        return {};
    return value;
}

std::string CFhBaseDoc::GetUnitKeyByRecord(int record)
{
    return GetFieldValueByRecord(record, "P_MAINCODE");
}

std::string CFhBaseDoc::GetUnitNameByRecord(int record)
{
    const std::string field = m_codeDef.GetMainNameFieldName();
    return field.empty() ? std::string() : GetFieldValueByRecord(record, field);
}

std::string CFhBaseDoc::GetUnitCodeByRecord(int record)
{
    const std::string field = m_codeDef.GetMainCodeFieldName();
    return field.empty() ? std::string() : GetFieldValueByRecord(record, field);
}

// Turns the "not found" of FindRec, and a cover table that is not open, into -1.
int CFhBaseDoc::FindUnitRecord(const std::string& key)
{
    MnDatabase* cover = GetCoverDBF();
    const int record = cover ? cover->FindRec(key.c_str()) : 0;
    return record > 0 ? record : -1;
}

// The order holds record numbers, not keys, so each entry's key is read from the cover table. Only
// the first match goes, and the return follows at once because the erase invalidates the iterator.
void CFhBaseDoc::RemoveFromUnitOrder(const std::string& key)
{
    for (auto entry = m_unitOrder.begin(); entry != m_unitOrder.end(); ++entry) {
        if (GetUnitKeyByRecord(*entry) == key) {
            m_unitOrder.erase(entry);
            return;
        }
    }
}

int CFhBaseDoc::DeleteUnitRecord(const std::string& key)
{
    if (!m_pUnitManager)
        return 0;
    // Found before the record goes; taken out only after the unit went, so a
    // refused deletion leaves the unit where it was shown.
    int position = -1;
    for (std::size_t i = 0; i < m_unitOrder.size() && position < 0; ++i)
        if (GetUnitKeyByRecord(m_unitOrder[i]) == key)
            position = static_cast<int>(i);
    const int deleted = m_pUnitManager->DeleteUnit(key.c_str());
    if (deleted && position >= 0)
        m_unitOrder.erase(m_unitOrder.begin() + position);
    return deleted;
}

int CFhBaseDoc::GetUnitCount() const
{
    return m_pUnitManager ? m_pUnitManager->GetUnitCount() : 0;
}

std::string CFhBaseDoc::GetUnitReportType(const std::string& key) const
{
    return m_pUnitManager ? m_pUnitManager->GetUnitReportType(key.c_str()) : std::string();
}

int CFhBaseDoc::ModifyParentUnit(const std::string& oldParent, const std::string& newParent)
{
    return m_pUnitManager ? m_pUnitManager->ModifyParentUnit(oldParent.c_str(), newParent.c_str()) : 0;
}

std::unique_ptr<IUnitSorter> CFhBaseDoc::CreateUnitSorter()
{
    if (!m_pBusinessFactory)
        return nullptr;
    return m_pBusinessFactory->CreateUnitSorter(m_pCurDatabase, m_strSortField.c_str(), m_bSortAscend);
}

// The tree is built at the first request and kept until ResetUnitTree. Null is a possible answer,
// during a build or when no builder can be made, so callers must check for it.
IUnitTreeBuilder* CFhBaseDoc::GetUnitTreeBuilder()
{
    if (m_pUnitTreeBuilder)
        return m_pUnitTreeBuilder.get();
    // A request while the tree is being built (from an event its progress
    // window let through) finds no tree yet, rather than starting a build
    // inside the build, which recursed until the stack ran out.
    if (m_bBuildingUnitTree)
        return nullptr;
    // The destructor clears the flag on every way out, including an exception from Build; a flag
    // left set would block all later builds.
    struct Building {
        bool& flag;
        explicit Building(bool& f) : flag(f) { flag = true; }
        ~Building() { flag = false; }
    } building(m_bBuildingUnitTree);
    CUnitTreeBuilerFactory factory(this);
    std::unique_ptr<IUnitTreeBuilder> builder(factory.CreateBuilder(m_nUnitTreeType));
    // A tree type without a builder of its own falls back to type 0.
    if (!builder)
        builder.reset(factory.CreateBuilder(0));
    if (!builder)
        return nullptr;
    builder->SetSelUnits(&m_selUnits);
    builder->Build();
    // Stored only once built, so no one is handed a half-built tree, and before the panes are
    // told, so a pane that asks in answer to the message gets this one.
    m_pUnitTreeBuilder = std::move(builder);
    (void)SendToUnitPanes(1128, 1, 1);
    return m_pUnitTreeBuilder.get();
}

void CFhBaseDoc::ResetUnitTree()
{
    m_pUnitTreeBuilder.reset();
    if (m_pHost)
        m_pHost->SendToAllPanes(1129, 0, 1);
}

// Adjusts the existing tree instead of dropping it. False means there is no tree or its builder
// could not apply the moves; the panes are then sent nothing.
bool CFhBaseDoc::MoveUnitsInTree(const std::string& added,
                                 const std::vector<std::pair<std::string, std::string>>& moved)
{
    if (!m_pUnitTreeBuilder || !m_pUnitTreeBuilder->OnUnitsMoved(added, moved))
        return false;
    // As ResetUnitTree does: the panes let go of the items they show and
    // fill them again at their next refresh.
    if (m_pHost)
        m_pHost->SendToAllPanes(1129, 0, 1);
    return true;
}

int CFhBaseDoc::SetSelUnits(std::set<std::string>& units)
{
    std::vector<std::string> all;
    if (m_pUnitManager)
        m_pUnitManager->GetAllUnits(all);
    // The caller's set is changed below: a selection as large as the whole list is emptied, so an
    // empty m_selUnits stands for all units. The copy keeps the original choice for trimming the
    // order. With 5 units and 5 chosen, units becomes empty but the copy still holds 5 keys, so
    // none is removed; with 2 chosen, the other 3 leave m_unitOrder.
    const std::set<std::string> copy = units;
    if (units.size() == all.size())
        units.clear();
    (void)SendToUnitPanes(1129, 1, 0);
    SetCurrentUnitKey("");
    m_selUnits = units;
    ResetUnitTree();
    (void)SendToUnitPanes(1128, 1, 1);
    // An empty choice means no restriction; without this return the loop would take every unit out
    // of the order.
    if (copy.empty())
        return 1;
    for (const std::string& key : all)
        if (!copy.count(key))
            RemoveFromUnitOrder(key);
    return 1;
}
