/*
 * Merges one report database folder into another: the cover table first, then, for one period, the
 * attachment folders and the listed tables with their float regions. MergeTable walks the source
 * records and follows the choice made for each unit, and ClearInvalidDictCodes then empties codes
 * in float rows that the dictionaries do not know. The order matters, because the period steps
 * need the target folder that the earlier steps open or create. Period sets that cannot be opened
 * or made are gathered in m_vecNotMerged and the merge goes on, whereas an attachment that cannot
 * be copied ends it.
 */
#include "client/units/DBFMergeJob.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "client/document/FhBaseDoc.h"
#include "client/units/CombineMethod.h"
#include "client/document/UnitMergeChoices.h"
#include "dbf/Database.h"
#include "platform/fs/FileException.h"
#include "platform/fs/TempLeftovers.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "report/database/FhDBFDatabase.h"
#include "report/database/FloatRegions.h"
#include "report/tables/TableUtil.h"
#include "report/tasktime/TaskTime.h"
#include "reportengine/ProgressCallback.h"
#include "table/Cell.h"
#include "table/Diction.h"
#include "table/Table.h"

namespace fs = std::filesystem;

namespace {

// Turns a file exception into false, so callers treat a table that is absent and one that cannot
// be opened alike.
bool OpenMergeTable(MnDatabase& table, const std::string& folder, const std::string& name)
{
    try {
        return table.Open(folder.c_str(), name.c_str());
    } catch (const FileException&) {
        return false;
    }
}

void StepMerge(ProgressCallback* progress)
{
    if (progress)
        progress->StepIt();
}

bool SameDatabaseFolder(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    std::error_code ec1, ec2;
    // Resolves links and ".." and accepts paths whose end does not exist yet. If either path
    // cannot be resolved, the folders count as different.
    const fs::path one = fs::weakly_canonical(a, ec1), two = fs::weakly_canonical(b, ec2);
    return !ec1 && !ec2 && one == two;
}

// The highest float row number of the unit's keys: the last nine characters
// read as digits; keys that do not end in nine digits count as 0.
int HighestFloatRow(MnDatabase& target, const std::string& unit)
{
    int highest = 0;
    std::string key;
    for (int found = target.FindRecFirst(unit.c_str(), key); found; found = target.FindRecNext(key)) {
        // The search by unit can also meet keys of longer units that begin the same way. For unit
        // "A1" a row key has exactly 2 + 9 characters, so a row of "A12" with 12 is passed over.
        if (key.size() != unit.size() + 9 || key.compare(0, unit.size(), unit) != 0)
            continue;
        int number = 0;
        bool digits = true;
        for (std::size_t i = unit.size(); i < key.size() && digits; ++i) {
            digits = key[i] >= '0' && key[i] <= '9';
            // Nine digits give at most 999999999, which fits an int.
            number = number * 10 + (key[i] - '0');
        }
        if (digits && number > highest)
            highest = number;
    }
    return highest;
}

// Copies one file through a temporary file beside the target and a rename,
// so that the target is whole or absent whatever stops the copy; the
// temporary file is held locked (TempLeftovers), and the next copy of the
// same name removes those that killed copies left. A target that appears
// meanwhile is kept. False with the system's reason.
bool MergeCopyWhole(const fs::path& from, const fs::path& to, std::string& reason)
{
    // O_NOFOLLOW makes the open fail if the file has become a link since the folder was listed.
    const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (in < 0 || ::fstat(in, &st) != 0) {
        reason = std::strerror(errno);
        if (in >= 0)
            ::close(in);
        return false;
    }
    const std::string folder = to.parent_path().string();
    const std::string prefix = "." + to.filename().string() + ".";
    std::string temp;
    int out = -1;
    for (int attempt = 0; attempt < 8 && out < 0; ++attempt) {
        // The temporary file lies in the target's own folder because a rename cannot cross file
        // systems.
        temp = folder + "/" + prefix + "XXXXXX";
        out = ::mkstemp(temp.data());
        if (out < 0)
            break;
        // A file that cannot be held is given up and a new name is tried, up to eight times; a
        // failure of mkstemp itself ends the attempts at once.
        if (!TempLeftovers::Hold(out, temp)) {
            ::close(out);
            out = -1;
        }
    }
    if (out < 0) {
        // The system may have left no error number, and EAGAIN then stands in so that the message
        // has a reason.
        reason = std::strerror(errno != 0 ? errno : EAGAIN);
        ::close(in);
        return false;
    }
    int failure = 0;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            failure = got < 0 ? errno : 0;
            break;
        }
        // A write may take less than it was given: of 65536 bytes it may accept 40000, and the
        // next round offers the remaining 25536.
        for (ssize_t done = 0; failure == 0 && done < got;) {
            const ssize_t put = ::write(out, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            // A write of zero bytes counts as an input/output error, since repeating it could loop
            // for ever.
            if (put <= 0)
                failure = put < 0 ? errno : EIO;
            else
                done += put;
        }
        if (failure != 0)
            break;
    }
    ::close(in);
    // mkstemp creates the file readable and writable for its owner alone, so the source's
    // permission bits are set here.
    if (failure == 0 && ::fchmod(out, st.st_mode & 0777) != 0)
        failure = errno;
    if (failure == 0) {
        // The copy keeps its source's modification time.
        const timespec times[2] = {st.st_atim, st.st_mtim};
        (void)::futimens(out, times);
        // The data must be on the disk before the rename; otherwise a crash could leave the final
        // name on an incomplete file.
        if (::fsync(out) != 0)
            failure = errno;
    }
    // Closing can report a delayed write error, so it counts, but it does not hide an earlier
    // failure.
    if (::close(out) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        // These two errors say that the file system or the kernel does not know the flag, so a
        // plain rename takes over.
        if (errno == EINVAL || errno == ENOSYS) {
            if (::rename(temp.c_str(), to.c_str()) != 0)
                failure = errno;
        } else if (errno != EEXIST) {
            failure = errno;
        }
    }
    ::unlink(temp.c_str());  // gone after the rename; a failed copy leaves no part
    if (failure != 0) {
        reason = std::strerror(failure);
        return false;
    }
    TempLeftovers::Remove(folder, prefix);
    return true;
}

// Copies the files of the source folder below the target that the target
// does not have yet; a file already there stays as it is. Links are not
// followed. False at the first file or folder that could not be copied or
// made, naming it in failed with the system's reason.
bool CopyMissingFiles(const fs::path& source, const fs::path& target, std::string& failed, std::string& reason)
{
    std::error_code ec;
    fs::recursive_directory_iterator it(source, fs::directory_options::none, ec);
    for (fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        // The path below the source is kept: "a/b.txt" in the source folder becomes "a/b.txt" in
        // the target folder.
        const fs::path to = target / it->path().lexically_relative(source);
        // The status of the entry itself is taken, so a link is neither a folder nor a regular
        // file here and is passed over.
        const fs::file_status status = it->symlink_status(ec);
        if (ec)
            break;
        if (fs::is_directory(status)) {
            // create_directories also returns false when the folder exists already, so the error
            // code decides.
            if (!fs::create_directories(to, ec) && ec) {
                failed = to.string();
                reason = ec.message();
                return false;
            }
        } else if (fs::is_regular_file(status) && !fs::exists(fs::symlink_status(to, ec))) {
            // Files at the top of the source arrive here before the target folder itself has been
            // made.
            if (!fs::create_directories(to.parent_path(), ec) && ec) {
                failed = to.parent_path().string();
                reason = ec.message();
                return false;
            }
            if (!MergeCopyWhole(it->path(), to, reason)) {
                failed = to.string();
                return false;
            }
        }
        // Asking for the status of a target that does not exist can leave an error code behind,
        // and the loop condition would take it for the end of the walk.
        ec.clear();
    }
    if (ec) {
        failed = source.string();
        reason = ec.message();
        return false;
    }
    return true;
}

}  // namespace

DBFMergeJob::DBFMergeJob(std::string sourceRoot, std::string targetRoot, CFhBaseDoc* document,
                         UnitMergeChoices* choices)
    : m_strSourceRoot(std::move(sourceRoot)), m_strTargetRoot(std::move(targetRoot)), m_pDocument(document),
      m_pChoices(choices)
{
}

// An empty list therefore merges the cover and the attachments but none of the other tables.
bool DBFMergeJob::IsListed(const std::string& id) const
{
    for (const std::string& listed : m_vecTableIDs)
        if (listed == id)
            return true;
    return false;
}

bool CombineDatabases(DBFMergeJob& job, ProgressCallback* progress)
{
    return job.CombineDatabases(progress);
}

bool DBFMergeJob::OpenTarget(MnDatabase& cover, const std::vector<CTable*>& tables)
{
    // The caller has made sure that there is at least one table.
    if (OpenMergeTable(cover, m_strTargetRoot, tables[0]->GetTableID()))
        return true;
    // A target that does not exist yet is made for the document's tables.
    const std::size_t slash = m_strTargetRoot.find_last_of('/');
    if (slash != std::string::npos) {
        // A root of "/data/db1" is split into the folder "/data" and the name "db1"; a root
        // without a slash cannot be split and is not created.
        CFhDBFDatabase made(m_strTargetRoot.substr(0, slash).c_str(), m_strTargetRoot.substr(slash + 1).c_str());
        if (made.Create(tables, m_pDocument->GetCurTaskTime()))
            (void)made.CloseDatabase();
    }
    // The result of the creation is not evaluated by itself; this second attempt to open decides.
    if (OpenMergeTable(cover, m_strTargetRoot, tables[0]->GetTableID()))
        return true;
    (void)MessageBox("合并数据出错", {}, MB_OK);
    return false;
}

bool DBFMergeJob::CombineDatabases(ProgressCallback* progress)
{
    CWaitCursor wait;
    m_vecNotMerged.clear();
    // Merging a folder into itself would add its values to themselves or double its float rows, so
    // it counts as done, and the progress still moves one step per listed table.
    if (SameDatabaseFolder(m_strSourceRoot, m_strTargetRoot)) {
        for (std::size_t i = 0; i < m_vecTableIDs.size(); ++i)
            StepMerge(progress);
        return true;
    }
    if (!m_pDocument || !m_pChoices || m_pDocument->GetTables().empty())
        return false;
    const std::vector<CTable*> tables = m_pDocument->GetTables();
    CTable* cover = tables[0];
    {
        // The inner block closes and destroys both cover databases before the period's files are
        // touched.
        MnDatabase source, target;
        if (!OpenMergeTable(source, m_strSourceRoot, cover->GetTableID()))
            return false;
        if (!OpenTarget(target, tables))
            return false;
        MergeTable(cover->GetTableName(), cover->GetTableID(), source, target, *m_pChoices, true, false);
        StepMerge(progress);
        (void)source.Close();
        (void)target.Close();
    }
    // Without a period the merge consists of the cover alone.
    if (!m_pTaskTime)
        return true;
    const std::string period = m_pTaskTime->toString();
    // The period becomes part of folder paths below, so a text that is not a plain key is refused.
    if (!CFhDBFDatabase::IsPlainUnitKey(period))
        return false;
    const std::string targetFolder = m_strTargetRoot + "/" + period;
    std::error_code ec;
    // The target may know the task but not this period, and the folder is then made with the sets
    // of the document's tables.
    if (!fs::is_directory(targetFolder, ec)) {
        const std::size_t slash = m_strTargetRoot.find_last_of('/');
        if (slash != std::string::npos) {
            CFhDBFDatabase made(m_strTargetRoot.substr(0, slash).c_str(), m_strTargetRoot.substr(slash + 1).c_str());
            (void)made.Create(tables, m_pTaskTime);
        }
    }
    // Attachments come before the tables, so a failed copy leaves the period's tables unmerged.
    if (!MergeAttachments(period))
        return false;
    StepMerge(progress);
    // Starts at 1 because table 0 is the cover, which was merged above.
    for (std::size_t i = 1; i < tables.size(); ++i) {
        if (!IsListed(tables[i]->GetTableID()))
            continue;
        MergePeriodTable(tables[i], m_strSourceRoot + "/" + period, targetFolder);
        StepMerge(progress);
    }
    // False here can still mean that other tables were merged; m_vecNotMerged names the sets that
    // were not.
    return m_vecNotMerged.empty();
}

bool DBFMergeJob::MergeAttachments(const std::string& period)
{
    // Per unit as it is decided: under its own key, under its temporary key,
    // or not at all.
    const fs::path source = fs::path(m_strSourceRoot) / period / "附件";
    const fs::path target = fs::path(m_strTargetRoot) / period / "附件";
    std::error_code ec;
    // A source without an attachment folder has nothing to copy, which is a success. A link in its
    // place is not followed.
    if (!fs::is_directory(fs::symlink_status(source, ec)))
        return true;
    for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
        if (!fs::is_directory(it->symlink_status()))
            continue;
        const std::string unit = it->path().filename().string();
        std::string into = unit;
        // A unit without a record keeps its own key. With decision 2 and new code "T01" the folder
        // "A1" is copied to "T01", and a decision other than 1 or 2 leaves the unit out.
        if (const LoadUnitRecord* record = m_pChoices->FindUnit(unit)) {
            if (record->nLoadMethod == 2)
                into = record->strNewCode;
            else if (record->nLoadMethod != 1)
                continue;
        }
        // Both names become parts of a path, so a folder is passed over unless its own name and
        // its destination are plain unit keys.
        if (!CFhDBFDatabase::IsPlainUnitKey(unit) || !CFhDBFDatabase::IsPlainUnitKey(into))
            continue;
        std::string failed, reason;
        if (!CopyMissingFiles(it->path(), target / into, failed, reason)) {
            (void)MessageBox(Format("拷贝附件%s失败!\n%s", failed.c_str(), reason.c_str()), {}, MB_OK | MB_ICONERROR);
            // The first failure ends the copying; units copied before it stay in the target.
            return false;
        }
    }
    if (ec) {
        (void)MessageBox(Format("拷贝附件%s失败!\n%s", source.string().c_str(), ec.message().c_str()), {},
                         MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

bool DBFMergeJob::OpenPeriodTarget(MnDatabase& target, CTable* table, const std::string& folder,
                                   const std::string& name, bool& made)
{
    if (OpenMergeTable(target, folder, name))
        return true;
    const std::size_t slash = m_strTargetRoot.find_last_of('/');
    // The flag is shared by the table's own set and its float regions, so creation is tried at
    // most once per table.
    if (made || slash == std::string::npos)
        return false;
    // Set before the attempt, so that a failed creation is not repeated for the next region.
    made = true;
    CFhDBFDatabase database(m_strTargetRoot.substr(0, slash).c_str(), m_strTargetRoot.substr(slash + 1).c_str());
    // The key width comes from the cover table, not from the table being made, so that the keys of
    // the period's sets match the cover's.
    const int keyWidth = CTableUtil::GetKeyWidth(m_pDocument->GetTables()[0]);
    try {
        if (!database.CreateMissingTableSets(folder.c_str(), table, keyWidth))
            return false;
    } catch (const FileException&) {
        return false;
    }
    return OpenMergeTable(target, folder, name);
}

void DBFMergeJob::MergePeriodTable(CTable* table, const std::string& sourceFolder, const std::string& targetFolder)
{
    // A set the source lacks has nothing to take in; one the target's
    // period lacks (the task gained it since) is made.
    bool made = false;
    {
        MnDatabase source, target;
        if (OpenMergeTable(source, sourceFolder, table->GetTableID())) {
            if (OpenPeriodTarget(target, table, targetFolder, table->GetTableID(), made))
                MergeTable(table->GetTableName(), table->GetTableID(), source, target, *m_pChoices, false, false);
            else
                m_vecNotMerged.push_back(table->GetTableID());
        }
    }
    // Each float region has a set of its own, opened under the region's name.
    for (const FloatRegion& region : FloatRegions(table)) {
        MnDatabase source, target;
        if (!OpenMergeTable(source, sourceFolder, region.name))
            continue;
        if (!OpenPeriodTarget(target, table, targetFolder, region.name, made)) {
            m_vecNotMerged.push_back(region.name);
            continue;
        }
        // The table's name and ID are passed, not the region's, so a region follows the merge
        // method chosen for its table.
        MergeTable(table->GetTableName(), table->GetTableID(), source, target, *m_pChoices, false, true);
        (void)source.Close();
        // Runs after the merge on the still open target and goes through its whole record set, so
        // rows that were there before are checked too.
        ClearInvalidDictCodes(table, region.row, target, m_pDocument->GetDictionFactory());
    }
}

void DBFMergeJob::MergeTable(const std::string& tableName, const std::string& tableID, MnDatabase& source,
                             MnDatabase& target, UnitMergeChoices& choices, bool cover, bool floatTable)
{
    CombineState state;
    state.cover = cover;
    state.mainCodeField = m_pDocument ? m_pDocument->GetCodeDef().GetMainCodeFieldName() : std::string();
    // Built once here, since the field layouts stay the same for all records of the table.
    state.fieldMap = MapFieldsByName(source, target);
    const int method = choices.TableMethod(MakeTableKey(tableName, tableID));
    // The old rows go once, before the loop, because the override method for float tables just
    // appends; deleting at each record would remove the rows appended before it. This covers every
    // unit with decision 1, whether or not the source has rows for it.
    if (floatTable && method == kLoadOverride)
        for (const auto& [unit, record] : choices.m_mapUnits)
            if (record.nLoadMethod == 1)
                (void)target.DeleteAll(unit);

    // The highest row of each unit met, with the rows appended since, so a
    // unit whose records are not together continues where it stopped.
    std::map<std::string, int> lastRows;
    std::string previous;
    bool first = true;
    // The records reach the files in large blocks, the record counts once at
    // the end. A write the disk refuses leaves the table as writes one at a
    // time that stopped there, and the records after it are tried as they
    // come, as without the blocks.
    target.BeginAppends(true);
    for (bool more = source.MoveFirst(); more && !source.IsEOF(); more = source.MoveNext()) {
        const std::string unit = source.Unit();
        // Row numbers are set up when the unit changes. Take source rows A, A, B, A and a highest
        // target row of 3 for A: the first two become 4 and 5, lastRows keeps 5 while B is
        // handled, and the last becomes 6.
        if (first || unit != previous) {
            if (!first && floatTable)
                lastRows[previous] = state.highestRow + state.rowCounter;
            state.unit = unit;
            state.rowCounter = 0;
            if (floatTable) {
                const auto seen = lastRows.find(unit);
                // The target's keys are scanned when a unit is first met; afterwards the
                // remembered number is used.
                state.highestRow = seen != lastRows.end() ? seen->second : HighestFloatRow(target, unit);
            }
            previous = unit;
            first = false;
        }
        // Units with a recorded decision follow it, and those without one take the branches below.
        if (const LoadUnitRecord* record = choices.FindUnit(unit)) {
            std::unique_ptr<CombineMethod> combine = CreateCombineMethod(record->nLoadMethod, method, floatTable);
            // A null method means that this record is not taken in.
            if (combine)
                (void)combine->Combine(source, target, choices, state);
        } else if (floatTable) {
            // Undecided units have their float rows appended whatever the table's method is.
            FloatDBFMergeCombineMethod append;
            (void)append.Combine(source, target, choices, state);
        } else {
            // A unit new to the target; one already there keeps its record.
            if (!target.AddRecord(source.Date(), unit))
                continue;
            CopyFieldsByName(source, target, state.fieldMap, false);
            target.Date() = source.Date();
            target.Unit() = unit;
            // The key is set from the source record before Update writes the new one.
            target.SetKeyFields(source.Key());
            (void)target.Update();
        }
    }
    (void)target.EndAppends();
}

// Collects the dictionary columns of the float region's template row, then empties in each target
// record the codes for which the dictionary has no item name. The record itself stays.
void ClearInvalidDictCodes(CTable* table, int templateRow, MnDatabase& target, ZelkorTable::DictionFactory* factory)
{
    // The template row must lie inside the table; otherwise nothing is checked.
    if (!table || !factory || templateRow < 0 || templateRow >= table->GetInnerRowCount())
        return;
    std::map<int, ZelkorTable::Diction*> fields;
    for (int col = 0; col < table->GetColumnCount(); ++col) {
        const CCell* cell = table->GetCellPtr(templateRow, col);
        if (!cell || !cell->IsEffective() || !cell->IsStore() || cell->GetInputType() != 2 ||
            cell->GetDictName().empty())
            continue;
        ZelkorTable::Diction* diction = factory->GetDictionByID(cell->GetDictName().c_str());
        // A column without a field in the target gives a negative index and is left out, as is one
        // whose dictionary is not found.
        const int field = target.GetFieldIndex(table->GetCellDBFieldName(templateRow, col).c_str());
        if (diction && field >= 0)
            fields[field] = diction;
    }
    // Without dictionary fields the walk over the records is spared.
    if (fields.empty())
        return;
    for (bool more = target.MoveFirst(); more && !target.IsEOF(); more = target.MoveNext()) {
        bool changed = false;
        for (const auto& [field, diction] : fields) {
            std::string value;
            // An empty value is no invalid code, and a code with an item name is known; both stay
            // as they are.
            if (!target.GetFieldValue(field, value) || value.empty() || !diction->GetItemName(value.c_str()).empty())
                continue;
            // Edit is called once per record, before its first change, so records with nothing to
            // clear are not written. If it is refused, the rest of the record's fields are passed
            // over.
            if (!changed && !target.Edit())
                break;
            (void)target.SetFieldValue(field, std::string());
            changed = true;
        }
        if (changed)
            (void)target.Update();
    }
}
