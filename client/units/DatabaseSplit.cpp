/*
 * Walks the source root folder by folder, reads a period from the folder name, makes and opens
 * that period's tables in the target, then copies the requested units' records and attachment
 * files. One target database object serves all periods, so it is closed before the next period is
 * opened. A period that cannot be made or opened does not stop the walk. Counting and splitting
 * share one folder listing, which keeps the progress range and the steps in agreement.
 */
#include "client/units/DatabaseSplit.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

#include "common/fileutil/FileUtil.h"
#include "dbf/Database.h"
#include "platform/types/Variant.h"
#include "report/database/FhDBFDatabase.h"
#include "report/database/TableDBFDatabase.h"
#include "report/tasktime/TaskTime.h"
#include "report/tasktime/TaskTimeManager.h"
#include "reportengine/ProgressCallback.h"
#include "table/Properties.h"
#include "table/Table.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> SplitFolderNames(const std::string& root)
{
    // A root that cannot be read gives an empty list; symlink_status keeps links to folders out.
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (fs::is_directory(it->symlink_status()))
            names.push_back(it->path().filename().string());
    return names;
}

bool FolderHasFiles(const std::string& folder)
{
    // A missing folder ends the loop at once through ec and counts as having no files.
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec), end; !ec && it != end;
         it.increment(ec))
        if (fs::is_regular_file(it->symlink_status()))
            return true;
    return false;
}

}  // namespace

void CopySplitUnitRecords(MnDatabase& source, MnDatabase& target, const std::set<std::string>& units)
{
    // Fields pair by position up to the shorter record: with 12 source and 10 target fields,
    // positions 2 to 9 are copied. Date and unit go through their own accessors instead.
    const int count = std::min(source.GetFieldCount(), target.GetFieldCount());
    for (bool more = source.MoveFirst(); more && !source.IsEOF(); more = source.MoveNext()) {
        if (!units.count(source.Unit()) || !target.AddRecord(source.Date(), source.Unit()))
            continue;
        for (int i = 2; i < count; ++i) {
            Variant value;
            if (source.GetFieldValue(i, value))
                (void)target.SetFieldValue(i, value);
        }
        target.Date() = source.Date();
        target.Unit() = source.Unit();
        (void)target.Update();  // a record the target has already is refused
    }
}

int CountSplitFolders(const CFhDBFDatabase& source)
{
    return static_cast<int>(SplitFolderNames(source.GetDBRootPath()).size());
}

int SplitDatabase(const DatabaseSplitRequest& request, ProgressCallback* progress)
{
    if (!request.source || !request.periods || request.allTables.empty())
        return 0;
    CFhDBFDatabase target(request.taskFolder.c_str(), request.newName.c_str());
    if (!target.IsInsideTaskFolder(nullptr) || !request.source->IsInsideTaskFolder(nullptr))
        return 0;
    const std::string sourceRoot = request.source->GetDBRootPath();
    // Zero is also returned for a request turned down above, so it does not prove that anything
    // was copied.
    int skipped = 0;
    for (const std::string& folder : SplitFolderNames(sourceRoot)) {
        std::unique_ptr<CTaskTime> time = request.periods->getTaskTime(folder.c_str());
        // The period must print back as exactly the folder's name, otherwise the folder is passed
        // over.
        if (!time || time->toString() != folder || !target.IsInsideTaskFolder(time.get())) {
            // Passed-over folders still use up their steps: 3 folders and 4 chosen tables make 12
            // steps either way.
            for (std::size_t i = 0; i < request.chosenTables.size(); ++i)
                if (progress)
                    progress->StepIt();
            continue;
        }
        // The open table sets of the source serve here: the document may
        // hold the current period's files open.
        std::vector<CTable*> tables = request.chosenTables;
        Properties none;
        // All the document's tables are created, but only the chosen ones are opened and filled.
        if (!target.Create(request.allTables, time.get()) || !target.OpenDatabase(none, tables, time.get())) {
            ++skipped;
            (void)target.CloseDatabase();
            for (std::size_t i = 0; i < request.chosenTables.size(); ++i)
                if (progress)
                    progress->StepIt();
            continue;
        }
        (void)request.source->OpenDatabase(none, tables, time.get());
        for (CTable* table : request.chosenTables) {
            TableDBFDatabase* from = request.source->GetTableDatabase(table, time.get());
            TableDBFDatabase* into = target.GetTableDatabase(table, time.get());
            if (from && into) {
                const std::map<int, MnDatabase*> copies = into->GetAllDatabases();
                // A table can have several sets; they are matched by key, and one without a
                // counterpart is left out.
                for (const auto& [key, source] : from->GetAllDatabases()) {
                    const auto copy = copies.find(key);
                    if (source && copy != copies.end() && copy->second)
                        CopySplitUnitRecords(*source, *copy->second, request.units);
                }
            }
            if (progress)
                progress->StepIt();
        }
        for (const std::string& unit : request.units) {
            const std::string from = request.source->GetAttachmentFolder(unit.c_str(), time.get());
            const std::string into = target.GetAttachmentFolder(unit.c_str(), time.get());
            // Units without attachment files get no folder in the target.
            if (from.empty() || into.empty() || !FolderHasFiles(from))
                continue;
            createSubdir(into);
            (void)CopyDirectory(into.c_str(), from.c_str(), "", 1);
        }
        (void)target.CloseDatabase();
    }
    return skipped;
}
