// The plug-in commands of the transfer menu. A plug-in library is opened
// for one call and closed before the command returns; while it runs the
// task's database is closed, so that it may rewrite the period's DBF files,
// and it is opened again afterwards on every path, with the current unit
// loaded again by the reloader.
//
// A conversion that starts from a folder the user chooses (the source
// setting "NULL") first deletes the float rows of the chosen units that are
// already in the database. Those files are copied aside first and put back
// when the plug-in says it imported nothing, so a cancelled conversion
// loses no record.

#include "client/document/QuorbinDoc.h"

#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "client/document/PluginFloatBackup.h"
#include "client/document/TaskDataReloader.h"
#include "client/document/TaskPluginDialogs.h"
#include "common/config/Config.h"
#include "common/plugin/PluginLibrary.h"
#include "common/plugin/ZvPluginAbi.h"
#include "dbf/DbaseFile.h"
#include "platform/fs/Path.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "report/database/FhDBFDatabase.h"
#include "report/tasktime/TaskTime.h"
#include "report/unit/IUnitManager.h"
#include "table/Table.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kWrongSource = "配置文件中指定的任务路径不对,请重新配置。";

bool StartsWithPrefix(const std::string& text, const char* a, const char* b)
{
    return text.rfind(a, 0) == 0 || text.rfind(b, 0) == 0;
}

// The file in the folder, found without regard to case; empty when the
// folder has no regular file of that name.
std::string FindFileIn(const std::string& folder, const std::string& name)
{
    const auto found = Path::FindNoCase(folder, name);
    std::error_code ec;
    return found && fs::is_regular_file(*found, ec) ? found->string() : std::string();
}

// The database folders below the source folder that hold the cover file,
// in GBK byte order of their names; the task's own "temp" is no database.
std::vector<std::string> DatabasesWithCover(const std::string& sourceFolder, const std::string& coverFile,
                                            const std::string& taskTemp)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(sourceFolder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_directory(typeError))
            continue;
        const std::string path = it->path().string();
        if (Text::EqualsNoCase(path, taskTemp))
            continue;
        if (!FindFileIn(path, coverFile).empty())
            names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return Text::GbkCompare(Text::Utf8ToGbk(a), Text::Utf8ToGbk(b)) < 0;
    });
    return names;
}

}  // namespace

std::string CQuorbinDoc::GetTaskFileBase()
{
    return GetTaskDir() + "/" + m_taskInfo.getName();
}

std::unique_ptr<ZvPlugin::CPluginLibrary> CQuorbinDoc::LoadConvertPlugin(int mode)
{
    static const char* const files[] = {"libSulcover.so", "libWennecot.so", "libOstrevin.so"};
    if (mode < 0 || mode > 2)
        return nullptr;
    auto library = std::make_unique<ZvPlugin::CPluginLibrary>();
    if (!library->Load(files[mode]))
        return nullptr;
    return library;
}

void CQuorbinDoc::OnExportJio()
{
    if (!m_pCurDatabase || !SaveModifiedUnit())
        return;
    const std::string period = m_pCurDatabase->GetDBPathWithTime(m_pCurTaskTime.get());
    const std::string settings = GetTaskDir() + "/JIO/config.properties";
    const std::string base = GetTaskFileBase();
    ZvPlugin::CPluginLibrary library;
    if (!library.Load("libRavmuth.so"))
        return;
    const auto upJio = library.RequireEntry<ZvUpJioFn>(ZV_PLUGIN_ENTRY_NAME(UpJio));
    if (!upJio)
        return;
    const int month = m_pCurTaskTime ? m_pCurTaskTime->getMonth() : 0;
    {
        // Before the database closes, as around the client's own rewrites:
        // the views keep the unit's picture while the plug-in's windows run.
        CTaskDataReloader reloader(this);
        if (!reloader.IsAllowed() || !CloseDatabase())
            return;
        (void)upJio(Text::Utf8ToGbk(base).c_str(), Text::Utf8ToGbk(period).c_str(),
                    Text::Utf8ToGbk(settings).c_str(), "temp", Text::Utf8ToGbk("附件").c_str(), month);
        library.Close();
        if (ReopenAfterRewrite() && !m_strCurUnitKey.empty())
            (void)SendToUnitPanes(1128, 0, 1);
    }
}

void CQuorbinDoc::OnExportExcel()
{
    if (!m_pCurDatabase || !SaveModifiedUnit())
        return;
    const std::string period = m_pCurDatabase->GetDBPathWithTime(m_pCurTaskTime.get());
    const std::string base = GetTaskFileBase();
    ZvPlugin::CPluginLibrary library;
    if (!library.Load("libBrackmere.so"))
        return;
    const auto fill = library.RequireEntry<ZvBrackmereFn>(ZV_PLUGIN_ENTRY_NAME(Brackmere));
    if (!fill)
        return;
    CTaskDataReloader reloader(this);
    if (!reloader.IsAllowed() || !CloseDatabase())
        return;
    Config excel;
    excel.Attach(FindFileIn(GetTaskDir(), "excelconfig.properties").c_str());
    const std::string refer = excel.GetString("referfilename", "");
    // The workbook plug-in reads .xlsx; the name the task has always
    // written is kept when no such workbook is there.
    std::string workbook = GetTaskDir() + "/" + refer + ".xlsx";
    if (!Path::IsSafeName(refer + ".xlsx") || FindFileIn(GetTaskDir(), refer + ".xlsx").empty())
        workbook = GetTaskDir() + "/" + refer + ".xls";
    (void)fill(Text::Utf8ToGbk(base).c_str(), Text::Utf8ToGbk(period).c_str(), Text::Utf8ToGbk(workbook).c_str());
    library.Close();
    if (ReopenAfterRewrite() && !m_strCurUnitKey.empty())
        (void)SendToUnitPanes(1128, 0, 1);
}

void CQuorbinDoc::RunTaskDataPlugin(unsigned id)
{
    const int n = static_cast<int>(id) - 61454;
    if (n < 1 || n > 4 || !m_pConfig || !m_pCurDatabase)
        return;
    const std::string key = "zvconvertdata" + std::to_string(n);
    const std::string name = m_pConfig->GetString(key, "");
    const std::string setting = m_pConfig->GetString(key + ".task", "");
    if (name.empty() || setting.empty())
        return;
    const bool audit = m_pConfig->GetBool(key + ".Audit", false);
    const std::string coverName = m_pConfig->GetString(key + ".FM", "");
    if (!Path::IsSafeName(coverName)) {
        (void)MessageBox(kWrongSource, {}, MB_ICONERROR);
        return;
    }

    // The source: "..\" above the task folder, ".\" inside it, "NULL" asks.
    const std::string taskFolder = GetTaskDir();
    const std::string stored = Path::FromStored(setting);
    int mode = 2;
    std::string source;
    if (StartsWithPrefix(stored, "../", "..\\")) {
        source = Path::Folder(taskFolder) + stored.substr(2);
        mode = audit ? 2 : 0;
    } else if (StartsWithPrefix(stored, "./", ".\\")) {
        source = taskFolder + stored.substr(1);
        mode = audit ? 2 : 0;
    } else if (Text::EqualsNoCase(setting, "NULL")) {
        mode = 1;
        if (!CTaskPluginDialogs::s_pChooseFolder || !CTaskPluginDialogs::s_pChooseFolder(source))
            return;
    } else {
        source = stored;
    }

    std::unique_ptr<ZvPlugin::CPluginLibrary> library = LoadConvertPlugin(mode);
    if (!library)
        return;
    const auto convert = library->RequireEntry<ZvToZVDataFn>(ZV_PLUGIN_ENTRY_NAME(ToZVData));
    if (!convert)
        return;
    const std::size_t slash = source.rfind('/');
    if (slash == std::string::npos) {
        (void)MessageBox(kWrongSource, {}, MB_ICONERROR);
        return;
    }
    const std::string sourceFolder = source.substr(0, slash);

    std::string coverPath;
    if (mode == 1) {
        coverPath = FindFileIn(source, coverName + ".dbf");
        if (coverPath.empty())
            coverPath = source + "/" + coverName + ".dbf";
    } else {
        const std::vector<std::string> databases =
            DatabasesWithCover(sourceFolder, coverName + ".dbf", taskFolder + "/temp");
        if (databases.empty()) {
            (void)MessageBox("没有数据库，无法导入!", {}, MB_ICONWARNING);
            return;
        }
        int chosen = 0;
        if (databases.size() > 1) {
            chosen = CTaskPluginDialogs::s_pChooseDatabase ? CTaskPluginDialogs::s_pChooseDatabase(databases) : -1;
            if (chosen < 0 || chosen >= static_cast<int>(databases.size()))
                return;
        }
        coverPath = FindFileIn(sourceFolder + "/" + databases[chosen], coverName + ".dbf");
    }

    std::set<std::string> chosenUnits;
    {
        DfDbaseFile cover;
        if (!cover.OpenDBF(coverPath)) {
            (void)MessageBox("打开封面数据库文件出错,请确认没有其他程序正在使用该文件!", {}, MB_ICONERROR);
            return;
        }
        const int answer = CTaskPluginDialogs::s_pChooseUnits
                               ? CTaskPluginDialogs::s_pChooseUnits(*this, cover, key, chosenUnits)
                               : IDCANCEL;
        (void)cover.CloseDBF();
        if (answer != IDOK)
            return;
    }
    if (chosenUnits.empty()) {
        (void)MessageBox("你没有选中单位，程序终止!", {}, MB_ICONWARNING);
        return;
    }
    // The edits of the current unit are saved or let go by the user's word
    // before anything changes on disk.
    if (!SaveModifiedUnit())
        return;

    const std::string period = m_pCurDatabase->GetDBPathWithTime(m_pCurTaskTime.get());
    std::vector<std::string> units;
    std::vector<std::string> existing;
    for (const std::string& unit : chosenUnits) {
        const bool present = m_pUnitManager && m_pUnitManager->IsUnitExisted(unit.c_str());
        units.push_back(Text::Utf8ToGbk(unit));
        if (mode == 2) {
            units.push_back(Text::Utf8ToGbk(present ? m_pUnitManager->GetParentUnit(unit.c_str()) : ""));
            units.push_back(Text::Utf8ToGbk(present ? m_pUnitManager->GetUnitName(unit.c_str()) : ""));
        }
        if (present)
            existing.push_back(unit);
    }
    CPluginFloatBackup backup;
    if (mode == 1 && !existing.empty()) {
        if (!backup.Save(GetFloatRegionFiles(), GetTempDir()))
            return;
        DeleteFloatRows(existing);
    }

    int converted = 0;
    {
        // The unit the user was on comes back once the units are converted;
        // the views keep its picture meanwhile (the reloader goes before the
        // database closes, whose tables lose their rows as it does).
        const std::string unitBefore = m_strCurUnitKey;
        CTaskDataReloader reloader(this);
        if (!reloader.IsAllowed() || !CloseDatabase()) {
            (void)backup.Restore();
            return;
        }
        std::vector<const char*> texts;
        for (const std::string& unit : units)
            texts.push_back(unit.c_str());
        converted = convert(Text::Utf8ToGbk(source).c_str(), Text::Utf8ToGbk(GetTaskFileBase()).c_str(),
                            Text::Utf8ToGbk(period).c_str(), Text::Utf8ToGbk(name).c_str(), texts.data(),
                            texts.size());
        library.reset();
        if (!converted)
            (void)backup.Restore();
        if (ReopenAfterRewrite() && converted) {
            std::vector<std::string> all;
            m_pUnitManager->GetAllUnits(all);
            std::list<std::string> keys(all.begin(), all.end());
            std::list<CTable*> tables(m_tables.begin(), m_tables.end());
            (void)CalculateUnits(keys, tables, nullptr);
            const bool kept = !unitBefore.empty() && m_pUnitManager->IsUnitExisted(unitBefore.c_str());
            SetCurrentUnitKey(kept ? unitBefore : all.empty() ? std::string() : all.front());
            (void)SendToUnitPanes(1129, 0, 1);
        }
        (void)SendToUnitPanes(1128, 0, 1);
    }
}

namespace {

// Every float region's table of the current period, with no cover table.
template <class Visit>
void ForEachFloatRegion(const std::vector<CTable*>& tables, CFhDBFDatabase* database, const CTaskTime* time,
                        Visit visit)
{
    if (!database)
        return;
    for (CTable* table : tables) {
        if (table->IsFaceTable())
            continue;
        TableDBFDatabase* set = database->GetTableDatabase(table, time);
        if (!set)
            continue;
        // Key -1 is the table's own; every other key a float region.
        for (const auto& [row, region] : set->GetAllDatabases())
            if (row != -1 && region)
                visit(*region);
    }
}

}  // namespace

void CQuorbinDoc::DeleteFloatRows(const std::vector<std::string>& units)
{
    ForEachFloatRegion(m_tables, m_pCurDatabase, m_pCurTaskTime.get(), [&units](MnDatabase& region) {
        for (const std::string& unit : units)
            (void)region.DeleteAll(unit);
        (void)region.Flush();
    });
}

std::vector<std::string> CQuorbinDoc::GetFloatRegionFiles()
{
    std::vector<std::string> files;
    ForEachFloatRegion(m_tables, m_pCurDatabase, m_pCurTaskTime.get(), [&files](MnDatabase& region) {
        (void)region.Flush();
        files.push_back(region.GetDBFileName());
    });
    return files;
}
