// The ".fdt" package: a copy of the current database reduced to the chosen
// units and tables, built in a fresh folder "fdtXXXXXX" of the temporary
// folder (mode 0700, so no other writer or link shares it), held while it is
// used and removed with it after the archive was written or failed.

#include "client/exchange/DataTransferOut.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "client/document/FhBaseDoc.h"
#include "client/exchange/ZipUtil.h"
#include "common/config/Config.h"
#include "common/fileutil/FileUtil.h"
#include "dbf/Database.h"
#include "platform/fs/TempLeftovers.h"
#include "platform/text/Format.h"
#include "report/database/FhDBFDatabase.h"
#include "report/task/DfFhTaskInfo.h"
#include "report/tasktime/TaskTime.h"
#include "table/Properties.h"
#include "table/Table.h"

namespace fs = std::filesystem;

namespace {

// A field's text by its name; empty for a field the table lacks.
std::string FdtFieldText(MnDatabase& table, const char* name)
{
    // A negative order means the table has no such field, so value stays empty and nothing is
    // read.
    const int field = table.GetFieldOrderFromName(name);
    std::string value;
    if (field >= 0)
        table.GetFieldValue(field, value);
    return value;
}

// Removes the work folder with everything in it (links as links) when
// the writer is done, whatever happened.
struct FdtWorkFolder {
    std::string path;
    int fd = -1;  // holds the folder's lock
    ~FdtWorkFolder()
    {
        // The fd is still -1 when the folder could not be made; then there is nothing to discard.
        if (fd >= 0)
            TempLeftovers::Discard(fd, path);
    }
};

} // namespace

bool CDBFDataTransferOut::Transfer(const char* packagePath)
{
    CFhDBFDatabase* current = m_pDoc ? m_pDoc->GetCurrentDatabase() : nullptr;
    if (!current || !m_pDoc->GetCurTaskTime() || !packagePath)
        return Fail("没有当前数据库");
    const std::string name = current->GetDBName();
    // The name becomes a folder name below the work folder, here and in WriteDatabase, so one that
    // IsPlainUnitKey rejects ends the transfer before a work folder is made.
    if (!CFhDBFDatabase::IsPlainUnitKey(name))
        return Fail(name);

    // Declared before the first step that can fail, so the returns below discard the folder too.
    // It is destroyed only at the return, so the folder's lock is still held while RemoveStale
    // looks for leftovers.
    FdtWorkFolder work;
    work.fd = TempLeftovers::CreateFolder(TempFolder(), "fdt", work.path);
    if (work.fd < 0)
        return Fail(Format("%s/fdtXXXXXX: %s", TempFolder().c_str(), std::strerror(errno)));
    // WriteDatabase has already shown its reason through Fail, so a message here would be a second
    // one.
    if (!WriteDatabase(work.path, name))
        return false;

    CZipUtil zip;
    zip.m_strTitle = "正在压缩文件...";
    if (!zip.CompressFiles(packagePath, {"", work.path + "/" + name + "/"}, m_pProgressBar, m_pStatusText))
        return false;
    // The work folders that killed writes left.
    TempLeftovers::RemoveStale(TempFolder(), "fdtXXXXXX");
    return true;
}

bool CDBFDataTransferOut::WriteDatabase(const std::string& workFolder, const std::string& name)
{
    CTaskTime* period = m_pDoc->GetCurTaskTime();
    std::vector<CTable*> all = m_pDoc->GetTables();
    std::vector<CTable*> selected = SelectedTables();
    CFhDBFDatabase target(workFolder.c_str(), name.c_str());
    // The database is created with all the task's tables, then closed and reopened with the
    // selected ones alone. A table that was not chosen is therefore part of the creation but gets
    // no records copied.
    if (target.Create(all, period) != 1)
        return Fail(target.GetLastError());
    target.CloseDatabase();
    Properties none;
    if (target.OpenDatabase(none, selected, period) != 1)
        return Fail(target.GetDBPathWithTime(period));
    const bool copied = CopyUnitRecords(target) && CopyAttachments(target);
    // The close runs on the failed path too. Its own error is shown only when the copying went
    // well, because a failed copy has already shown a message.
    if (target.CloseDatabase() != 1 && copied)
        return Fail(target.GetDBPathWithTime(period));
    if (!copied)
        return false;

    // The metadata goes into the database folder itself, the one Transfer hands to CompressFiles.
    // It is written last, after the database was closed without error.
    Config meta;
    const std::string metaPath = workFolder + "/" + name + "/metaData.txt";
    meta.Attach(metaPath.c_str());
    DfFhTaskInfo& task = m_pDoc->GetTaskInfo();
    meta.SetString("taskname", task.getName().c_str());
    meta.SetString("taskid", task.getTaskID().c_str());
    meta.SetString("tasktime", period->toString().c_str());
    if (!meta.Save())
        return Fail(metaPath);
    return true;
}

bool CDBFDataTransferOut::CopyUnitRecords(CFhDBFDatabase& target)
{
    CFhDBFDatabase* current = m_pDoc->GetCurrentDatabase();
    CTaskTime* period = m_pDoc->GetCurTaskTime();
    for (CTable* table : SelectedTables()) {
        TableDBFDatabase* from = current->GetTableDatabase(table, period);
        TableDBFDatabase* to = target.GetTableDatabase(table, period);
        if (!from || !to || !from->GetMainDatabase() || !to->GetMainDatabase())
            return Fail(table->GetTableID());
        // One table can hold several databases, paired here by key. A key for which the target has
        // no database is passed over and does not count as a failure.
        for (const auto& [key, source] : from->GetAllDatabases()) {
            MnDatabase* copy = to->GetDatabase(key);
            if (copy && !CopyTableRecords(*source, *copy, table->GetTableID()))
                return false;
        }
    }
    return true;
}

bool CDBFDataTransferOut::CopyTableRecords(MnDatabase& source, MnDatabase& target, const std::string& tableID)
{
    const std::set<std::string> chosen(m_units.begin(), m_units.end());
    const bool secondLevelCover = !m_bAllLevels && tableID == "FM";
    const int typeField = target.GetFieldOrderFromName("BBLX");
    target.BeginAppends();
    bool ok = true;
    // Field 0 holds the date and field 1 the unit. The unit alone decides whether a record is
    // copied, so each date found for a chosen unit goes along.
    for (bool more = source.MoveFirst(); ok && more && !source.IsEOF(); more = source.MoveNext()) {
        std::string unit;
        source.GetFieldValue(1, unit);
        if (!chosen.count(unit))
            continue;
        std::string date;
        source.GetFieldValue(0, date);
        if (!target.AddRecord(date, unit)) {
            ok = false;
            break;
        }
        // Fields are matched by position, not by name, so source and target must keep the same
        // field order. The shorter of the two records sets the limit.
        for (int i = 0; i < source.GetFieldCount() && i < target.GetFieldCount(); ++i) {
            Variant value;
            if (source.GetFieldValue(i, value))
                target.SetFieldValue(i, value);
        }
        // Data of a second level goes up as the superior's own report type.
        if (secondLevelCover && typeField >= 0) {
            // This must follow the field copy, which would put the old BBLX back, and precede
            // Update. With BBLX "9", SJDM "A" and QYDM "B" the target gets "0"; with SJDM empty or
            // also "B" it keeps "9". The source is left unchanged.
            const std::string superior = FdtFieldText(source, "SJDM");
            if (FdtFieldText(source, "BBLX") == "9" && !superior.empty() && superior != FdtFieldText(source, "QYDM"))
                target.SetFieldValue(typeField, "0");
        }
        ok = target.Update();
    }
    // Called after a failed record as well, so that BeginAppends is always paired with its end.
    const bool counted = target.EndAppends();
    if (!ok || !counted)
        return Fail(Format("%s: %s", target.GetDBFileName().c_str(), target.GetLastError().c_str()));
    return true;
}

bool CDBFDataTransferOut::CopyAttachments(CFhDBFDatabase& target)
{
    CFhDBFDatabase* current = m_pDoc->GetCurrentDatabase();
    CTaskTime* period = m_pDoc->GetCurTaskTime();
    for (const std::string& unit : m_units) {
        const std::string from = current->GetAttachmentFolder(unit.c_str(), period);
        const std::string to = target.GetAttachmentFolder(unit.c_str(), period);
        std::error_code ec;
        // symlink_status does not follow links, so a unit whose attachment folder is itself a link
        // is skipped, as is one with no folder or an empty one. None of these is an error.
        if (from.empty() || to.empty() || !fs::is_directory(fs::symlink_status(from, ec)) || fs::is_empty(from, ec))
            continue;
        createSubdir(to);
        if (CopyDirectory(to.c_str(), from.c_str(), "", 1) != 0)
            return Fail(from);
    }
    return true;
}
