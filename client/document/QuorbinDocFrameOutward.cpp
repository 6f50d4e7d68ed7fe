// The command map of the transfer menu's items that settings files of the
// task folder drive: each is shown only in data entry (mode 1) and only when
// its file is there, and takes its text from a key of that file, read afresh
// at every update. Items whose service another room installs are enabled
// only once it is installed.

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "client/document/QuorbinDoc.h"
#include "client/document/QuorbinDocFrame.h"
#include "client/document/TaskPluginDialogs.h"
#include "common/config/Config.h"
#include "common/plugin/PluginLibrary.h"
#include "platform/fs/Path.h"

namespace {

// The task folder's settings file, found without regard to case (task
// folders come from Windows); empty when it is not there as a file.
std::string TaskSettingsFile(const CQuorbinDoc& doc, const char* name)
{
    const std::string folder = doc.GetTaskDir();
    if (folder.empty())
        return {};
    const std::filesystem::path found = Path::Resolve(std::filesystem::path(folder) / name);
    struct stat info {};
    return ::stat(found.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? found.string() : std::string();
}

// Shows the item when the file is there in data entry, with the key's value
// as its text, or the menu's own text when the value is empty.
void ApplySettingsFileRule(const CQuorbinDoc& doc, CommandState& s, const char* file, const char* key,
                           const char* menuText, const char* plugin = nullptr)
{
    const bool installed = !plugin || ZvPlugin::PluginExists(plugin);
    const std::string path = doc.GetMode() == 1 && installed ? TaskSettingsFile(doc, file) : std::string();
    s.Show(!path.empty());
    if (path.empty())
        return;
    Config config;
    config.Attach(path.c_str());
    const std::string text = config.GetString(key, "");
    s.SetText(text.empty() ? menuText : text);
}

}  // namespace

void CQuorbinDocFrame::AddOutwardCommands()
{
    CQuorbinDoc& doc = m_document;

    // The conversion plug-ins: item N shows the task setting
    // "zvconvertdata<N>" while the conversion plug-in is installed.
    AddCommandRange(61455, 61458, [&doc](unsigned id) { doc.RunTaskDataPlugin(id); });
    for (unsigned id = 61455; id <= 61458; ++id)
        AddUpdate(id, [&doc, id](CommandState& s) {
            Config* config = doc.GetConfig();
            const std::string text =
                config ? config->GetString("zvconvertdata" + std::to_string(id - 61454), "") : std::string();
            const bool shown = doc.GetMode() == 1 && !text.empty() && ZvPlugin::PluginExists("libSulcover.so");
            s.Show(shown);
            if (shown)
                s.SetText(text);
            s.Enable(shown && CTaskPluginDialogs::s_pChooseUnits != nullptr);
        });
    AddCommand(61502, [&doc] { doc.OnExportJio(); });
    AddUpdate(61502, [&doc](CommandState& s) {
        ApplySettingsFileRule(doc, s, "JIO/config.properties", "zvravmuth", "上报久其数据(&J)", "libRavmuth.so");
    });
    AddCommand(61503, [&doc] { doc.OnExportExcel(); });
    AddUpdate(61503, [&doc](CommandState& s) {
        ApplySettingsFileRule(doc, s, "excelconfig.properties", "zvbrackmere", "上报excel数据(&E)", "libBrackmere.so");
    });

    AddCommand(40360, [&doc] { doc.OnGenerateTaskXml(); });
    AddUpdate(40360, [&doc](CommandState& s) { s.Enable(!doc.GetTables().empty()); });
    AddCommand(436, [&doc] { doc.OnPublishTask(); });
    AddUpdate(436, [&doc](CommandState& s) {
        s.Enable(!doc.GetTables().empty() && CQuorbinDoc::s_pTaskPublisher != nullptr);
    });

    AddCommand(41557, [&doc] { doc.OnDownloadMonthData(); });
    AddCommand(41559, [&doc] { doc.OnDownloadUnitData(); });
    for (unsigned id : {41557u, 41559u})
        AddUpdate(id, [](CommandState& s) { s.Enable(CQuorbinDoc::s_pDataDownloader != nullptr); });

    AddCommand(40792, [&doc] { doc.OnPrintSummaryCover(); });
    AddUpdate(40792, [&doc](CommandState& s) {
        s.Enable(CQuorbinDoc::s_pDirectPrintOpener != nullptr && !doc.GetDirectPrintTables().empty());
    });

    AddCommand(40357, [&doc] { doc.OnViewFillingGuide(); });
    AddUpdate(40357, [&doc](CommandState& s) { s.Enable(!doc.GetFillingGuidePath().empty()); });

    // The TB exchange files and their mail.
    AddCommand(61504, [&doc] { doc.OnExportTB(); });
    AddUpdate(61504, [&doc](CommandState& s) {
        ApplySettingsFileRule(doc, s, "tbconfig.properties", "zvtotb", "卸出TB格式数据");
        s.Enable(CQuorbinDoc::s_pTbExporter != nullptr);
    });
    AddCommand(40397, [&doc] { doc.OnExportTBByUnit(); });
    AddUpdate(40397, [&doc](CommandState& s) {
        ApplySettingsFileRule(doc, s, "tbfconfig.properties", "zvtotb", "卸出TB分户格式数据");
        s.Enable(CQuorbinDoc::s_pTbExporter != nullptr);
    });
    AddCommand(225, [&doc] { doc.OnMailTB(); });
    AddUpdate(225, [&doc](CommandState& s) {
        ApplySettingsFileRule(doc, s, "tbconfig.properties", "zvtbmail", "tb邮件上报");
        s.Enable(CQuorbinDoc::s_pTbMailer != nullptr);
    });
}
