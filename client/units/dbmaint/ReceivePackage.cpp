// The unpacking half of the load page: a ".fdt" is a database folder with
// its "metaData.txt", any other package a zip of unit-data XML that the
// loader writes into a database "0" of its own. Entries are extracted only
// through CZipArchive::ExtractFile, which refuses names that leave the
// folder and links; any archive failure passes the package over.

#include <filesystem>
#include <memory>

#include "client/document/ContentHandlerDataImpl.h"
#include "client/document/FhBaseDoc.h"
#include "client/document/UnitMergeChoices.h"
#include "client/units/UnitTreeBuilderFromFile.h"
#include "client/units/dbmaint/DlgDBUploadPage2.h"
#include "client/units/dbmaint/SheetDataBaseCombine.h"
#include "common/config/Config.h"
#include "common/fileutil/FileUtil.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/types/DateTime.h"
#include "platform/ui/MessageSink.h"
#include "platform/zip/ZipArchive.h"
#include "platform/zip/ZipException.h"
#include "report/database/FhDBFDatabase.h"
#include "report/factory/DBFBusinessFactory.h"
#include "report/task/DfCodeDef.h"
#include "report/task/DfFhTaskInfo.h"
#include "report/tasktime/TaskTime.h"
#include "report/tasktime/TaskTimeManager.h"
#include "table/Table.h"

namespace fs = std::filesystem;

namespace {

// Accepts both separators, since member names in a zip may carry either: "a/b\c.xml" gives
// "c.xml". A name without a separator comes back whole, and one that ends in a separator gives an
// empty text.
std::string LastNamePart(const std::string& name)
{
    const std::size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// "db_*.xml", ASCII letters without case.
bool IsDataMember(const std::string& name)
{
    const std::string upper = Text::AsciiUpper(LastNamePart(name));
    // "DB_" and ".XML" make 7 characters together, so more than 7 asks for at least one between
    // them: "db_1.xml" passes, "db_.xml" does not.
    return upper.size() > 7 && upper.starts_with("DB_") && upper.ends_with(".XML");
}

void RemoveFolder(const std::string& folder)
{
    // The error_code form keeps a failed removal from throwing out of the catch blocks that call
    // this. A folder that was never created is no error.
    std::error_code ec;
    fs::remove_all(folder, ec);
}

}  // namespace

// Failures come out as exceptions, not as a false result; ReceivePackage catches them, reports
// them and removes the folder.
bool CDlgDBUploadPage2::UnzipPackage(const std::string& file, const std::string& unpackFolder)
{
    CZipArchive zip;
    zip.Open(file, CZipArchive::zipOpenReadOnly);
    fs::create_directories(unpackFolder);
    for (int i = 0; i < zip.GetCount(); ++i)
        (void)zip.ExtractFile(i, unpackFolder, true);
    zip.Close();
    return true;
}

// Adds one package to the sheet's sources, or returns false after removing what was unpacked.
// m_vecSourceRoots and m_vecSourceNames run in parallel and are extended together only at the very
// end, so a refused package leaves no entry in either.
bool CDlgDBUploadPage2::ReceivePackage(const std::string& file, const std::string& sourceName,
                                       const std::string& workFolder, Outcome& outcome)
{
    CFhBaseDoc* document = m_pSheet->m_pDocument;
    const std::string taskID = document->GetTaskInfo().getTaskID();
    // Each package gets a folder of its own, so removing it after a failure cannot touch one
    // received earlier.
    const std::string unpack = NextFreeSubfolder(workFolder);
    const std::size_t dot = file.find_last_of('.');
    const bool fdt = dot != std::string::npos && Text::AsciiUpper(file.substr(dot)) == ".FDT";
    try {
        if (!fdt) {
            if (!LoadXmlPackage(file, unpack, workFolder, outcome)) {
                RemoveFolder(unpack);
                return false;
            }
            // "0" is the database that LoadXmlPackage creates under the unpack folder.
            m_pSheet->m_vecSourceRoots.push_back(unpack + "/0");
            m_pSheet->m_vecSourceNames.push_back(sourceName);
            return true;
        }
        (void)UnzipPackage(file, unpack);
    } catch (const CZipException& e) {
        (void)MessageBox(Format("接收文件%s失败：%s", LastNamePart(file).c_str(), e.what()), {},
                         MB_OK | MB_ICONERROR);
        RemoveFolder(unpack);
        return false;
    } catch (const fs::filesystem_error& e) {
        (void)MessageBox(Format("接收文件%s失败：%s", LastNamePart(file).c_str(), e.what()), {},
                         MB_OK | MB_ICONERROR);
        RemoveFolder(unpack);
        return false;
    }
    std::string database;
    // The database folder's name is not known beforehand, so the first subfolder found is taken as
    // the database.
    if (!FindFirstSubfolder(unpack, database) || database.empty()) {
        (void)MessageBox("文件格式不一致,导入失败!", {}, MB_OK | MB_ICONERROR);
        RemoveFolder(unpack);
        return false;
    }
    const std::string folder = unpack + "/" + database;
    Config meta;
    meta.Attach((folder + "/metaData.txt").c_str());
    const std::string received = meta.GetString("taskid", "");
    // Checked before the folder joins the sources, so data of another task does not get as far as
    // the merge.
    if (received != taskID) {
        (void)MessageBox(Format("装入任务id%s与本任务id%s不一致，不能装入", received.c_str(), taskID.c_str()), {},
                         MB_OK | MB_ICONERROR);
        RemoveFolder(unpack);
        return false;
    }
    m_pSheet->m_vecSourceRoots.push_back(folder);
    m_pSheet->m_vecSourceNames.push_back(sourceName);
    return true;
}

// Loads each data member in turn: extract it, read its unit tree for task and period, create the
// database for that period, then let the handler write the data. A member that fails one of these
// steps refuses the whole package, and ReceivePackage removes what was written.
bool CDlgDBUploadPage2::LoadXmlPackage(const std::string& file, const std::string& unpackFolder,
                                       const std::string& workFolder, Outcome& outcome)
{
    CFhBaseDoc* document = m_pSheet->m_pDocument;
    DfCodeDef& codes = document->GetCodeDef();
    std::vector<CTable*> tables = document->GetTables();
    const std::string taskID = document->GetTaskInfo().getTaskID();
    // Tells the tree builder which table and fields carry the unit's code, name and parents in
    // this task. The first table supplies "fmid", so the document must have at least one.
    Properties settings;
    settings.SetString("fmid", tables.front()->GetTableID().c_str());
    settings.SetString("unitid", codes.GetMainCodeFieldName().c_str());
    settings.SetString("unitname", codes.GetMainNameFieldName().c_str());
    settings.SetString("parentid", codes.GetSuperiorCodeFieldName().c_str());
    settings.SetString("groupid", codes.GetTopCodeFieldName().c_str());
    settings.SetString("reporttype", codes.GetReportTypeFieldName().c_str());
    settings.SetString("defaultparent", "P_PARENT");
    settings.SetString("taskid", taskID.c_str());

    CZipArchive zip;
    zip.Open(file, CZipArchive::zipOpenReadOnly);
    bool members = false;
    for (int i = 0; i < zip.GetCount(); ++i) {
        CZipFileHeader header;
        if (!zip.GetFileInfo(header, i) || header.IsDirectory() || !IsDataMember(header.GetFileName()))
            continue;
        members = true;
        // Has to match where ExtractFile puts the member when its last argument is false: directly
        // in workFolder, without the folders stored in the zip.
        const std::string path = workFolder + "/" + LastNamePart(header.GetFileName());
        (void)zip.ExtractFile(i, workFolder, false);
        // Deletes the extracted member on each way out of the iteration, be it continue, return or
        // exception. Declared before the builder and the handler, it is destroyed after them.
        // Members "a/db_1.xml" and "b/db_1.xml" share one path, and the first is gone before the
        // second is extracted.
        struct Remove {
            std::string path;
            ~Remove()
            {
                std::error_code ec;
                fs::remove(path, ec);
            }
        } removeAfter{path};

        CUnitTreeBuilderFromFile builder(path, settings);
        builder.Build();
        if (!builder.IsTaskMatched() || builder.GetTaskTime().empty())
            return false;
        int year = 0, month = 0, day = 0;
        if (!ContentHandlerDataImpl::ParseTaskDay(builder.GetTaskTime(), year, month, day))
            return false;
        // The period is owned here and declared ahead of the database and the handler, which both
        // receive a plain pointer to it.
        std::unique_ptr<CTaskTime> time =
            document->GetTaskTimeManager()->getTaskTime(COleDateTime(year, month, day, 0, 0, 0));
        if (!time)
            return false;
        fs::create_directories(unpackFolder);
        CFhDBFDatabase database(unpackFolder.c_str(), "0");
        if (database.Create(tables, time.get()) != 1)
            return false;
        (void)database.CloseDatabase();
        std::vector<ITreeNodeBuilder::Node*> nodes;
        builder.GetAllNodes(nodes);
        // A member without units is not a failure: it counts as found, and its period has been
        // created but stays empty.
        if (nodes.empty())
            continue;
        // The handler keeps to a pointer to these choices, so they are declared before it and
        // outlive it.
        UnitMergeChoices none;
        ContentHandlerDataImpl handler(taskID.c_str(), tables, time.get(), &database, &codes,
                                       document->GetBusinessFactory());
        handler.SetUnitChoices(&none);
        const bool read = handler.ReadFile(path);
        // Added before the result is looked at, so refusals in a member that then fails are
        // counted too. The sum runs over all members.
        outcome.refusedUnits += handler.GetRefusedUnits();
        if (!read) {
            (void)MessageBox(Format("接收文件%s失败：%s", LastNamePart(file).c_str(), handler.GetLastError().c_str()),
                             {}, MB_OK | MB_ICONERROR);
            return false;
        }
    }
    zip.Close();
    if (!members) {
        (void)MessageBox("文件格式不一致,导入失败!", {}, MB_OK | MB_ICONERROR);
        return false;
    }
    // Only the document's period is merged.
    const std::string current = document->GetCurTaskTime() ? document->GetCurTaskTime()->toString() : std::string();
    std::error_code ec;
    // Only directories under "0" are candidates, so files lying beside the period folders stay.
    // Without a current period the name compared is empty, and no folder matches it.
    for (fs::directory_iterator it(unpackFolder + "/0", ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec) && it->path().filename().string() != current)
            fs::remove_all(it->path(), ec);
    return true;
}
