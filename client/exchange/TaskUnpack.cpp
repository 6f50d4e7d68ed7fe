/*
 * Unpacks a task folder from an archive and puts it at its destination, for the restore of a
 * backup and the install of a parameter file alike. The two entry points choose the message texts,
 * whether a task file is required and what is asked about an existing folder; UnpackTask does the
 * rest in a fixed order. It checks the layout, settles the destination, unpacks into a fresh
 * folder and then replaces or merges. A bad archive or a failed unpack returns before the replace
 * or merge starts, and taskFile is filled after it.
 */
#include "client/exchange/TaskUnpack.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "client/exchange/TaskArchive.h"
#include "client/exchange/ZipUtil.h"
#include "common/fileutil/FileUtil.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "platform/zip/ZipArchive.h"
#include "platform/zip/ZipException.h"

namespace fs = std::filesystem;

namespace {

// The texts that differ between the restore and the install.
struct TaskUnpackTexts {
    const char* empty;      // after the archive's title
    const char* malformed;  // after the archive's title
    const char* failed;     // "%s" the library's text
};

const TaskUnpackTexts kRestoreTexts = {"备份文件是个空文件不能执行恢复操作", "备份文件是个错误的文件不能执行恢复操作",
                                   "恢复任务失败：%s"};
const TaskUnpackTexts kInstallTexts = {"任务参数文件是个空文件不能执行恢复操作",
                                   "任务参数文件是个错误的文件不能执行恢复操作", "装入任务参数失败：%s"};

std::string TaskUnpackTrimmed(std::string path)
{
    // The size test keeps the last character, so "/" stays "/" while "/data/T1//" becomes
    // "/data/T1".
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

// Asks the file system first, so that two spellings of one folder, or a symbolic link to it,
// match. When that gives no match, as for a folder that does not exist, the trimmed texts are
// compared. An empty path matches nothing, so without a current task no documents are closed.
bool TaskUnpackSameFolder(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty())
        return false;
    std::error_code ec;
    if (fs::equivalent(a, b, ec))
        return true;
    return TaskUnpackTrimmed(a) == TaskUnpackTrimmed(b);
}

// What happens to a task folder already at the destination.
enum class TaskPlacing { Replace, Merge, Stop };

// The common run: open and check the archive, ask about an existing folder
// (ask gives the answer for the folder, or Replace when it is new), unpack
// into a fresh folder, optionally insist on a task file, put it in place.
bool UnpackTask(const TaskUnpackRequest& request, const TaskUnpackTexts& texts, bool needsTaskFile,
                const std::function<TaskPlacing(const std::string& folder)>& ask, std::string& taskFile)
{
    // Cleared before the first return, so a failure never leaves an earlier path with the caller.
    taskFile.clear();
    CZipArchive zip;
    try {
        zip.Open(request.archive, CZipArchive::zipOpenReadOnly);
    } catch (const CZipException& e) {
        MessageBox(Format(texts.failed, e.GetErrorDescription().c_str()), {}, MB_OK | MB_ICONERROR);
        return false;
    }
    const std::string title = getFileNameFromPath(request.archive);
    std::string root;
    // Starts as Malformed, so an exception out of CheckLayout ends in that case of the switch.
    TaskArchive::Layout layout = TaskArchive::Layout::Malformed;
    try {
        layout = TaskArchive::CheckLayout(zip, root);
    } catch (const CZipException&) {
        // A name that cannot be decoded: a damaged archive.
    }
    switch (layout) {
    case TaskArchive::Layout::Empty:
        MessageBox(title + texts.empty);
        return false;
    case TaskArchive::Layout::Malformed:
        MessageBox(title + texts.malformed);
        return false;
    case TaskArchive::Layout::Ok:
        break;
    }
    const std::string base = TaskUnpackTrimmed(request.folder);
    // In mode 0, folder "/data/" and root "T1" give "/data/T1"; in mode 1 the folder itself is the
    // destination, whatever the archive's root is called.
    const std::string destination = request.mode == 1 ? base : base + "/" + root;
    // Mode 1 merges without a question. In mode 0 Replace stands unless something is found at the
    // destination and ask decides otherwise.
    TaskPlacing placing = request.mode == 1 ? TaskPlacing::Merge : TaskPlacing::Replace;
    if (request.mode == 0) {
        if (TaskUnpackSameFolder(destination, request.currentTaskFolder) && request.closeDocuments)
            request.closeDocuments();
        // symlink_status does not follow links, so a link whose target is gone still counts as
        // existing and is asked about.
        if (fs::exists(fs::symlink_status(destination)))
            placing = ask(destination);
        if (placing == TaskPlacing::Stop)
            return false;
    }
    std::string error;
    TaskArchive::FreshFolder fresh(getDirFromPath(destination), error);
    if (fresh.Path().empty()) {
        MessageBox(Format(texts.failed, error.c_str()), {}, MB_OK | MB_ICONERROR);
        return false;
    }
    {
        CZipUtil::CSelfProgressCallback progress(request.progressParent, zip.GetCount());
        progress.Begin("");
        const bool extracted = TaskArchive::ExtractAll(zip, fresh.Path(), &progress, error);
        // Closed before the result is looked at, so the failure message does not appear beside the
        // progress dialog.
        progress.CloseDialog();
        if (!extracted) {
            MessageBox(Format(texts.failed, error.c_str()), {}, MB_OK | MB_ICONERROR);
            return false;
        }
    }
    zip.Close();
    const std::string unpacked = fresh.Path() + "/" + root;
    // Tested before anything is placed, so a package without a task file leaves the destination as
    // it was.
    if (needsTaskFile && TaskArchive::FindTaskFile(unpacked).empty())
        return false;
    const bool placed = placing == TaskPlacing::Merge ? TaskArchive::MergeFolder(unpacked, destination, error)
                                                  : TaskArchive::ReplaceFolder(unpacked, destination, error);
    if (!placed) {
        MessageBox(Format(texts.failed, error.c_str()), {}, MB_OK | MB_ICONERROR);
        return false;
    }
    taskFile = TaskArchive::FindTaskFile(destination);
    return true;
}

}  // namespace

bool RestoreTaskBackup(const TaskUnpackRequest& request, std::string& taskFile)
{
    std::string lower = request.archive;
    // The lambda takes unsigned char because tolower is undefined for negative values, which the
    // bytes of a non-ASCII name can be.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The size is tested first, since size() - 4 would wrap around for a shorter name. "A.ABK" is
    // compared from position 1 and passes.
    if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".abk") != 0) {
        MessageBox("请选择扩展名为.abk的任务备份文件。");
        return false;
    }
    // Works on a copy with mode 0, so the caller's mode has no effect on a restore.
    TaskUnpackRequest restore = request;
    restore.mode = 0;
    const auto ask = [](const std::string& folder) {
        const int answer = MessageBox(
            Format("任务新路径 %s 已存在, \n\n如果装入，系统将删除此路径下的所有文件!!!\n\n真的要删除吗???",
                   folder.c_str()),
            {}, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
        // Any answer but Yes keeps the existing folder; a restore never merges.
        return answer == IDYES ? TaskPlacing::Replace : TaskPlacing::Stop;
    };
    return UnpackTask(restore, kRestoreTexts, false, ask, taskFile);
}

bool InstallTaskParamFile(const TaskUnpackRequest& request, std::string& taskFile)
{
    const auto ask = [](const std::string& folder) {
        const int answer =
            MessageBox(Format("目录:\"%s\"\n\n 已经存在.\n\n 是否清除该目录下所有数据? ", folder.c_str()), {},
                       MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
        // Yes clears the folder, No unpacks over what is there, and any other answer stops. The
        // second button, No, is the default, so a hasty Enter does not clear the folder. Mode 1
        // never gets here.
        if (answer == IDYES)
            return TaskPlacing::Replace;
        return answer == IDNO ? TaskPlacing::Merge : TaskPlacing::Stop;
    };
    return UnpackTask(request, kInstallTexts, true, ask, taskFile);
}
