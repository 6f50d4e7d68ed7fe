/*
 * Copies a list of files one after another into a folder and counts the outcomes. The loop first
 * sorts out paths that need no copy, then settles name clashes with the user, and only then hands
 * the pair to the helper, which streams the bytes through an atomic save. A file that is passed
 * over or declined adds to neither count, so copied and failed together can be less than the
 * number of files.
 */
#include "client/tableviews/AttachmentCopy.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/fs/AtomicFile.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "report/ui/ProgressDlg.h"

namespace Quarne {

namespace {

namespace fs = std::filesystem;

// The source's bytes into the target, through a temporary file beside it.
bool CopyOneAttachment(const fs::path& source, const fs::path& target)
{
    std::ifstream in(source, std::ios::binary);
    if (!in)
        return false;
    const bool saved = AtomicFile::Save(target.string(), [&in](std::ostream& out) {
        char buffer[64 * 1024];
        while (in) {
            in.read(buffer, sizeof buffer);
            // The last read usually comes up short and sets the fail state, so the byte count
            // decides what is written: 100000 bytes arrive as 65536 and then 34464.
            if (in.gcount() > 0)
                out.write(buffer, in.gcount());
            if (!out)
                return false;
        }
        // The loop also ends on a read error; only reaching the end of the source counts as a
        // complete copy.
        return in.eof();
    });
    if (!saved)
        return false;
    // The copy keeps the modification time of its source, as the shell's did.
    std::error_code ec;
    // A time that cannot be read or set is ignored, and the copy still counts as done.
    const auto when = fs::last_write_time(source, ec);
    if (!ec)
        fs::last_write_time(target, when, ec);
    return true;
}

}  // namespace

AttachmentCopyResult CopyAttachmentFiles(const std::string& folder, const std::vector<std::string>& files,
                                         QWidget* owner)
{
    AttachmentCopyResult result;
    Report::CProgressDlg progress;
    if (files.size() > 1) {
        (void)progress.Create(owner);
        progress.SetWindowText("拷贝附件");
        progress.SetRange(0, static_cast<int>(files.size()));
        progress.SetStep(1);
    }
    for (const std::string& file : files) {
        if (progress.CheckCancelButton()) {
            result.stopped = true;
            break;
        }
        const fs::path source(file);
        std::error_code ec;
        // A path ending in a separator has an empty filename and so gives no target name.
        if (fs::is_directory(source, ec) || source.filename().empty()) {
            (void)progress.StepIt();
            continue;
        }
        const std::string name = source.filename().string();
        const fs::path target = fs::path(folder) / name;
        progress.SetStatus(name.c_str());
        // The link itself is examined, not what it points to, so a dangling link under this name
        // still brings up the question.
        const fs::file_status present = fs::symlink_status(target, ec);
        if (fs::exists(present) && !fs::is_directory(present)) {
            // Source and target may be one file under different paths; if the comparison fails it
            // yields false and the user is asked.
            if (fs::equivalent(source, target, ec)) {
                (void)progress.StepIt();
                continue;
            }
            const int answer = MessageBox(Format("附件%s已经存在，要替换吗?", name.c_str()), {},
                                          MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDCANCEL) {
                result.stopped = true;
                break;
            }
            if (answer != IDYES) {
                (void)progress.StepIt();
                continue;
            }
        }
        if (CopyOneAttachment(source, target)) {
            ++result.copied;
        } else {
            ++result.failed;
            (void)MessageBox(Format("拷贝附件%s失败!", name.c_str()), {}, MB_OK | MB_ICONERROR);
        }
        (void)progress.StepIt();
    }
    (void)progress.DestroyWindow();
    return result;
}

}  // namespace Quarne
