// The entries of libRavmuth.so: UpJio, which the client's "上报久其数据(&J)"
// calls, and the older Ravmuth, which no other program calls.

#include <QDialog>

#include "common/plugin/ZvPluginAbi.h"
#include "plugins/ravmuth/DlgJioExport.h"
#include "plugins/ravmuth/DlgJioUpload.h"
#include "plugins/ravmuth/JioPaths.h"
#include "plugins/template/DataConverter.h"
#include "plugins/template/PluginEntry.h"

namespace Ravmuth {
namespace {

// Gathers the folders of the upload dialog from the entry's arguments and runs the dialog modally.
// Returns 0 when an argument is refused, before any dialog is made, and 1 once the dialog has
// closed, however the user left it, because the result of exec() is dropped.
int UploadJio(const std::string& taskFileBase, const std::string& periodFolder, const std::string& settings,
              const std::string& tempName, const std::string& attachmentName, int month)
{
    // All five texts have to be given. The month is not checked here but goes to the dialog as it
    // came.
    if (taskFileBase.empty() || periodFolder.empty() || settings.empty() || tempName.empty() ||
        attachmentName.empty())
        return 0;
    // The two names are folders of the task and of the period: never a path.
    if (!ZvTemplate::IsPlainFileName(tempName) || !ZvTemplate::IsPlainFileName(attachmentName))
        return 0;
    std::string taskFolder, taskName;
    ZvTemplate::SplitTaskFilePath(taskFileBase, taskFolder, taskName);
    JioFolders folders;
    // Set first, because the settings path and the temp folder are resolved against it.
    folders.taskFolder = WithSeparator(taskFolder);
    folders.periodFolder = WithSeparator(periodFolder);
    folders.settingsPath = ResolveRelative(folders.taskFolder, settings);
    // The temp folder lies under the task folder, the attachment folder under the period folder.
    folders.tempFolder = WithSeparator(ResolveRelative(folders.taskFolder, "./" + tempName));
    folders.attachmentFolder = ResolveRelative(folders.periodFolder, "./" + attachmentName);
    folders.period = month;
    std::unique_ptr<QDialog> dialog = CreateJioUploadDialog(folders);
    dialog->exec();
    return 1;
}

}  // namespace
}  // namespace Ravmuth

ZV_PLUGIN_EXPORT int ZV_PLUGIN_ENTRY(UpJio)(const char* taskFileBase, const char* periodFolder,
                                            const char* jioSettings, const char* tempName,
                                            const char* attachmentName, int month)
{
    // The C strings are turned into std::string inside the lambda, so GuardEntry covers these
    // conversions as well as the dialog.
    return ZvTemplate::GuardEntry([&] {
        return Ravmuth::UploadJio(ZvTemplate::EntryText(taskFileBase), ZvTemplate::EntryText(periodFolder),
                                  ZvTemplate::EntryText(jioSettings), ZvTemplate::EntryText(tempName),
                                  ZvTemplate::EntryText(attachmentName), month);
    });
}

// Hands all three texts to the export dialog, the second one included, and returns 1 after the
// dialog has closed, whatever the user did in it.
ZV_PLUGIN_EXPORT int ZV_PLUGIN_ENTRY(Ravmuth)(const char* taskFile, const char* unused, const char* mappingFile)
{
    return ZvTemplate::GuardEntry([&] {
        std::unique_ptr<QDialog> dialog = Ravmuth::CreateJioExportDialog(
            ZvTemplate::EntryText(taskFile), ZvTemplate::EntryText(unused), ZvTemplate::EntryText(mappingFile));
        dialog->exec();
        return 1;
    });
}
