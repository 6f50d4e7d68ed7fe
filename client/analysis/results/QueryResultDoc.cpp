/*
 * Runs queries over the task's units and reads and writes their results as book files. RunQuery
 * turns template tables, scripts and properties into a report template and a data source, lets the
 * report engine fill them, and replaces the document's tables with the outcome. Opening reads a
 * book completely before the old tables go, so a failed read keeps them. Saving makes the folders
 * first, then writes the file, and only after that takes over the path and adds the file to the
 * results tree.
 */
#include "client/analysis/results/QueryResultDoc.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <map>
#include <memory>

#include <QTreeWidgetItem>

#include "client/document/QuorbinDoc.h"
#include "client/document/UnitDataGuard.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "query/ScriptFloatReportDataSource.h"
#include "query/ScriptReportDataSource.h"
#include "report/factory/DBFScriptDataSource.h"
#include "report/script/ScriptFhEngine.h"
#include "report/tasktime/TaskTime.h"
#include "report/ui/FoldTreeCtrl.h"
#include "report/ui/ProgressCallbackDialog.h"
#include "report/unit/IUnitManager.h"
#include "reportengine/JsReportEngine.h"
#include "reportengine/ReportTemplate.h"
#include "table/IProperties.h"
#include "table/Properties.h"
#include "table/Table.h"
#include "table/xml/SAXElementHandlerRegister.h"
#include "table/xml/SAXHelper.h"
#include "table/xml/SAXRegisterZelkorBook.h"
#include "table/xml/SAXZelkorBook.h"
#include "table/xml/TaskScript.h"
#include "table/xml/XMLZelkorBook.h"

namespace fs = std::filesystem;

namespace Quarne {

namespace {

constexpr const char* kResultFilter = "查询结果 Files (*.table)|*.table|";

// A per-table entry of the suite, without adding one for a table that has
// none.
std::string SuiteEntryOf(const CTaskScript::TableScripts& scripts, const CTable* table)
{
    const auto found = scripts.find(CTaskScript::TableKey(table->GetTableID().c_str()));
    return found == scripts.end() ? std::string() : found->second;
}

// The tables of a book that read, or false with the reader's text.
bool ReadResultBook(const std::string& path, std::vector<CTable*>& tables, std::string& error)
{
    auto* root = new nsSAXZelkorBook::ZelkorBook("ZelkorBook");
    SAXRegisterZelkorBook registry;
    std::unique_ptr<SAXElementHandlerRegister> handlers(registry.newInstance(root));
    SAXHelper helper(handlers.get());
    // When parsing fails, the caller's table list is left untouched and only the error text is
    // filled in.
    if (!helper.parse(path.c_str())) {
        error = helper.getLastError();
        return false;
    }
    tables = root->GetTables();
    return true;
}

}  // namespace

// Gives at least one piece: an empty text yields one empty string, and "a, b," yields "a", "b" and
// an empty one. Callers have to deal with empty pieces themselves.
std::vector<std::string> SplitCommaList(const std::string& text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        pieces.emplace_back(Text::Trim(piece));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return pieces;
}

// Reads the leading number and ignores what follows: "12abc" gives 12, and "abc" gives 0. Larger
// values are clamped to the range of int, so "99999999999" gives 2147483647; strtoll itself stops
// at its own limits, which the clamp then catches too.
int DecimalToInt(const std::string& text)
{
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str())
        return 0;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

CQueryResultDoc::CQueryResultDoc(CQuorbinDoc* task) : m_pTask(task)
{
    // The base constructor has already run, so its mode guard noted the earlier draw mode before
    // this line changes it.
    CCell::m_nDrawMode = 0;
    AddCommand(40375, [this] { OnFileOpen(); });
    AddCommand(40353, [this] { OnFileSave(); });
    AddCommand(40485, [this] { (void)OnFileSaveAs(); });
    AddCommand(40487, [this] { OnImportExcelAsk(); });
}

CQueryResultDoc::~CQueryResultDoc() = default;

int CQueryResultDoc::RunQuery(const std::vector<CTable*>& templates, CTaskScript* script, IProperties* properties,
                              const std::vector<std::string>* units)
{
    // A return of 0, here or when the guard refuses, leaves the tables shown as they were. A
    // finished run returns 1 even if it gave no tables.
    if (m_pTask == nullptr)
        return 0;
    // Every unit passes through the task tables: unsaved edits of the
    // current unit are saved or dropped first, and it comes back after.
    CUnitDataGuard guard(m_pTask);
    if (!guard.IsAllowed())
        return 0;

    Report::ProgressCallbackDialog progress("查询");
    progress.DisableCancel();

    // Both lists run parallel to the templates by index, with an empty string for a table that has
    // no entry, so that the loop below can pair them up.
    std::vector<std::string> conditions, calcScripts;
    for (const CTable* table : templates) {
        conditions.push_back(script ? SuiteEntryOf(script->getAuditScripts(), table) : std::string());
        calcScripts.push_back(script ? SuiteEntryOf(script->getCalcScripts(), table) : std::string());
    }

    // Null means the units the manager lists, while a list passed in is used as it is, even when
    // empty.
    std::vector<std::string> unitList;
    if (units != nullptr)
        unitList = *units;
    else if (IUnitManager* manager = m_pTask->GetUnitManager())
        manager->GetAllUnits(unitList);

    std::list<CTable*> floatTables;
    std::map<CTable*, std::vector<int>> floatRows;
    // Without properties this stays empty and no float table is found, which is why the row loop
    // below can use the properties without a null check.
    const std::string floatIds = properties ? properties->GetString("report.floattables", "") : std::string();
    if (!floatIds.empty()) {
        // Empty pieces, IDs the task does not know and repeats are dropped: "F1,,F1,F2" gives F1
        // and F2 once each if the task has both. The order of first mention is kept.
        for (const std::string& id : SplitCommaList(floatIds)) {
            CTable* table = id.empty() ? nullptr : m_pTask->FindTable(id);
            if (table != nullptr && std::find(floatTables.begin(), floatTables.end(), table) == floatTables.end())
                floatTables.push_back(table);
        }
    }
    for (CTable* table : floatTables) {
        // For a table with the ID F1 the key is report.floattable.F1.rows, and a value of "3, 4"
        // becomes the rows 3 and 4. A table with no such entry stays in the list but gets no rows
        // in the map.
        const std::string key = "report.floattable." + table->GetTableID() + ".rows";
        const std::string rows(Text::Trim(properties->GetString(key, "")));
        if (rows.empty())
            continue;
        std::vector<int> numbers;
        for (const std::string& piece : SplitCommaList(rows))
            numbers.push_back(DecimalToInt(piece));
        if (!numbers.empty())
            floatRows[table] = numbers;
    }

    // The source is handed the addresses of the unit list, the float tables and the row map. These
    // are declared before it and so outlive it; keep that order.
    std::unique_ptr<ReportDataSource> source;
    if (!floatTables.empty())
        source = std::make_unique<ScriptFloatReportDataSource>(m_pTask->GetScriptEngine(), m_pTask->GetScriptDataSource(),
                                                               &unitList, &floatTables, &floatRows);
    else
        source = std::make_unique<ScriptReportDataSource>(m_pTask->GetScriptDataSource(), &unitList);

    const std::string common = script ? script->getCommonScript() : std::string();
    const std::string commonCalc = script ? script->getCalcScript(nullptr) : std::string();
    ReportTemplate reportTemplate;
    reportTemplate.SetCommonScript(common.c_str());
    reportTemplate.SetTemplates(std::vector<const CTable*>(templates.begin(), templates.end()));
    for (std::size_t i = 0; i < templates.size(); ++i) {
        reportTemplate.SetTemplateCondition(templates[i], conditions[i].c_str());
        reportTemplate.SetTemplateCalcScript(templates[i], calcScripts[i].c_str());
    }
    reportTemplate.SetProperties(properties);
    reportTemplate.SetCommonCalcScript(commonCalc.c_str());

    // The inner scope ends the engine as soon as the report is filled, while the progress dialog
    // and the data source it was given are still alive.
    std::vector<CTable*> results;
    {
        JsReportEngine engine(m_pTask->GetScriptEngine());
        engine.SetProgressCallback(&progress);
        results = engine.FillReport(&reportTemplate, source.get());
    }
    for (CTable* table : results) {
        table->SetShowHiddenRowCol(false);
        table->SetDesignMode(true);
    }
    ClearTables();
    // Set before SetTables, whose hint makes the frame rebuild its tabs: with the index at -1 the
    // table count would read 0. SetTables also empties the path, so the next save asks for a file
    // name.
    if (!results.empty())
        m_nCurTable = 0;
    SetTables(results);
    return 1;
}

int CQueryResultDoc::ReadBookFile(const std::string& path)
{
    // A file that is already loaded is not read again, so picking it once more keeps the tables
    // and their edits.
    if (path == m_strFilePath)
        return 1;
    CWaitCursor wait;
    std::vector<CTable*> tables;
    if (!ReadResultBook(path, tables, m_strLastError))
        return 0;
    ClearTables();
    for (CTable* table : tables) {
        table->SetShowHiddenRowCol(false);
        table->SetDesignMode(true);
    }
    // Assigned directly rather than through SetTables, which would empty the path and send its
    // hint too early. List, index and path are complete before the views hear of them.
    m_tables = tables;
    m_nCurTable = m_tables.empty() ? -1 : 0;
    m_strFilePath = path;
    SetModifiedFlag(false);
    UpdateAllViews(HINT_TABLES);
    return 1;
}

int CQueryResultDoc::WriteBookFile(const std::string& path)
{
    CWaitCursor wait;
    Properties noParameters;
    nsXMLZelkorBook::XMLZelkorBook writer;
    writer.Init(m_tables, &noParameters, nullptr, nullptr);
    // An empty path fails without an attempt to write. The modified flags are cleared only after a
    // successful write, so a failed save still counts as unsaved.
    if (path.empty() || !writer.WriteXML(path.c_str())) {
        m_strLastError = writer.GetLastError();
        return 0;
    }
    SetModifiedFlag(false);
    SetTableDataModified(false);
    return 1;
}

bool CQueryResultDoc::OpenBook(const std::string& path)
{
    if (ReadBookFile(path))
        return true;
    MessageBox(Format("读取文件%s失败!\n%s", path.c_str(), m_strLastError.c_str()), "", MB_ICONSTOP);
    return false;
}

void CQueryResultDoc::OnFileOpen()
{
    // A result that could not be saved is not replaced.
    if ((IsTableDataModified() || IsModified()) && !OnFileSave())
        return;
    FileDialogRequest request;
    request.open = true;
    request.defaultExt = "table";
    request.filter = kResultFilter;
    request.initialDir = GetResultsRoot();
    std::string path;
    if (!GetFileName(request, path))
        return;
    (void)OpenBook(path);
}

bool CQueryResultDoc::OnFileSave()
{
    // An empty document counts as saved, so opening or importing can go on. A result without a
    // path needs a name first, and a cancelled dialog returns false.
    if (m_tables.empty())
        return true;
    if (m_strFilePath.empty())
        return OnFileSaveAs();
    return !IsTableDataModified() || SaveTo(m_strFilePath);
}

std::string CQueryResultDoc::GetResultsRoot() const
{
    // Empty for a task that has no path yet. Otherwise the text ends in a slash, on which the
    // prefix test in MakeResultFolders and the templates path in the child frame rely.
    if (m_pTask == nullptr || m_pTask->GetPathName().empty())
        return {};
    return m_pTask->GetTaskDir() + "/查询/结果/";
}

std::string CQueryResultDoc::GetSaveFolder() const
{
    const std::string root = GetResultsRoot();
    if (root.empty())
        return {};
    CTaskTime* period = m_pTask->GetCurTaskTime();
    // A period text such as "2024" gives the folder 2024 under the root; one such as "1/2", or no
    // period at all, gives the root itself.
    const std::string name = period ? period->getDesription() : std::string();
    // A period text is the task's own, but it names a folder: keep it
    // inside the root.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return root;
    return root + name;
}

bool CQueryResultDoc::OnFileSaveAs()
{
    const std::string root = GetResultsRoot();
    const std::string start = GetSaveFolder();
    if (!root.empty()) {
        std::error_code ec;
        fs::create_directories(start, ec);  // a failure only changes where the dialog starts
    }
    FileDialogRequest request;
    request.open = false;
    request.defaultExt = "table";
    request.filter = kResultFilter;
    request.initialDir = start;
    std::string path;
    if (!GetFileName(request, path))
        return false;
    return SaveTo(path);
}

bool CQueryResultDoc::SaveTo(const std::string& path)
{
    // The folders come first, so that a book can be saved into folders
    // that are not there yet; the file item follows the written file.
    QTreeWidgetItem* folder = nullptr;
    // False when the path lies outside the results folder or there is no tree; the book is still
    // written then, just without an item. Folders made here stay even if the write fails.
    const bool inTree = MakeResultFolders(path, folder);
    if (!WriteBookFile(path)) {
        MessageBox(Format("保存文件%s失败!", path.c_str()), "", MB_ICONSTOP);
        return false;
    }
    m_strFilePath = path;
    if (inTree)
        AddResultFile(path, folder);
    return true;
}

// Walks the folders between the results root and the file name, making each on disk and in the
// tree. For root plus "2023/a/x.table" the folders are "2023/a": first 2023 is made at the top,
// then a inside it, and folder ends as the item of a. A file directly in the root leaves folder
// null, the top level.
bool CQueryResultDoc::MakeResultFolders(const std::string& path, QTreeWidgetItem*& folder)
{
    folder = nullptr;
    const std::string root = GetResultsRoot();
    CFoldTreeCtrl* tree = m_resultsTree ? m_resultsTree() : nullptr;
    if (root.empty() || path.compare(0, root.size(), root) != 0)
        return false;
    const std::string rest = path.substr(root.size());
    const std::size_t slash = rest.rfind('/');
    const std::string folders = slash == std::string::npos ? std::string() : rest.substr(0, slash);
    std::string walked = root;
    if (!folders.empty()) {
        std::size_t start = 0;
        for (;;) {
            const std::size_t next = folders.find('/', start);
            const std::string name(
                Text::Trim(folders.substr(start, next == std::string::npos ? std::string::npos : next - start)));
            // A doubled slash gives an empty name, which is skipped.
            if (!name.empty()) {
                walked += name + "/";
                // A folder that cannot be made fails the write, which says
                // so.
                std::error_code ec;
                fs::create_directories(walked, ec);
                if (tree != nullptr) {
                    // The item found or inserted becomes the parent for the next name; looking
                    // first keeps a second save from adding the folder twice.
                    QTreeWidgetItem* found = tree->FindFold(name.c_str(), folder);
                    folder = found != nullptr ? found : tree->InsertFold(name.c_str(), folder);
                }
            }
            if (next == std::string::npos)
                break;
            start = next + 1;
        }
    }
    return tree != nullptr;
}

void CQueryResultDoc::AddResultFile(const std::string& path, QTreeWidgetItem* folder)
{
    CFoldTreeCtrl* tree = m_resultsTree ? m_resultsTree() : nullptr;
    if (tree == nullptr)
        return;
    // The title is the file name without its last extension: "x.v1.table" shows as "x.v1". Saving
    // again under the same name finds the item and adds no second one.
    const std::string title = fs::path(path.substr(path.rfind('/') + 1)).stem().string();
    if (tree->FindFile(title.c_str(), folder) == nullptr)
        tree->InsertFile(title.c_str(), path.c_str(), folder);
    if (folder != nullptr)
        folder->setExpanded(true);
}

void CQueryResultDoc::OnImportExcelAsk()
{
    // Cancel stops the import, No goes on and gives up the changes, and Yes goes on only if the
    // save succeeded.
    if (IsTableDataModified() || IsModified()) {
        const int answer = MessageBox("文件已经改变，要保存吗？", "", MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return;
        if (answer == IDYES && !OnFileSave())
            return;
    }
    OnImportExcel();
}

}  // namespace Quarne
