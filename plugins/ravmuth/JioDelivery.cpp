/*
 * Puts a set of files into a folder through FileSetSwap and settles what a run that was cut short
 * left there. The outcome of a recovery is judged from outside: the commit marker and the number
 * of staged copies are read before and after FileSetSwap::Recover, and the difference picks the
 * message for the user. DeliverJioParts runs that recovery silently, so a caller who wants the
 * user told calls RecoverJioOutputFolder first. Nothing is kept in memory between calls; the
 * folder's content is the whole state.
 */
#include "plugins/ravmuth/JioDelivery.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/fs/FileSetSwap.h"
#include "platform/fs/TempLeftovers.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"

namespace Ravmuth {
namespace {

namespace fs = std::filesystem;

// How many staged copies of a delivery the folder holds.
std::size_t JioStagedCount(const std::string& folder)
{
    // Errors go to ec instead of being thrown and end the loop, so a folder that cannot be opened
    // counts as 0.
    std::size_t count = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (TempLeftovers::HasTempEnding(it->path().filename().string(), TempLeftovers::PackEnding))
            ++count;
    return count;
}

bool JioHasMarker(const std::string& folder)
{
    std::error_code ec;
    // symlink_status looks at the entry itself, so a link bearing the marker's name does not pass
    // for a commit; a missing entry gives false as well.
    return fs::is_regular_file(fs::symlink_status(folder + "/" + FileSetSwap::CommitMarker, ec));
}

}  // namespace

JioInterrupted RecoverJioFolder(const std::string& folder)
{
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec))
        return JioInterrupted::None;
    // Both facts are taken before Recover, which changes the folder they are read from.
    const bool committed = JioHasMarker(folder);
    const std::size_t staged = JioStagedCount(folder);
    if (!committed && staged == 0)
        return JioInterrupted::None;
    FileSetSwap::Recover(folder);
    // A marker still there after the recovery means the committed delivery could not be completed.
    // Without a marker the staged count decides: 3 copies before and 0 after give Withdrawn, 3
    // before and 3 after give None.
    if (committed)
        return JioHasMarker(folder) ? JioInterrupted::Unfinished : JioInterrupted::Completed;
    // Copies that a running delivery holds stay; only a dead one's go.
    return JioStagedCount(folder) < staged ? JioInterrupted::Withdrawn : JioInterrupted::None;
}

void RecoverJioOutputFolder(const std::string& folder)
{
    std::string shown = folder;
    // Trailing slashes are dropped for the message text; the size test keeps the root folder "/"
    // as it is.
    while (shown.size() > 1 && shown.back() == '/')
        shown.pop_back();
    switch (RecoverJioFolder(folder)) {
    case JioInterrupted::Completed:
        MessageBox(Format("上次传出到 %s 时被中断，现已补齐那次传出的全部文件。", shown.c_str()), "",
                   MB_OK | MB_ICONINFORMATION);
        break;
    case JioInterrupted::Withdrawn:
        MessageBox(Format("上次传出到 %s 时被中断，那次传出没有完成，已清除它留下的临时文件。", shown.c_str()), "",
                   MB_OK | MB_ICONINFORMATION);
        break;
    case JioInterrupted::Unfinished:
        MessageBox(Format("上次传出到 %s 时被中断，那次传出的文件不能补齐，请重新传出。", shown.c_str()), "",
                   MB_OK | MB_ICONWARNING);
        break;
    case JioInterrupted::None:
        break;
    }
}

std::vector<std::string> FormerJioParts(const std::string& folder, const std::string& first, std::size_t count)
{
    std::vector<std::string> parts;
    // A first part not ending in ".jio", in whatever case, has no numbered successors. The length
    // test also keeps size() - 4 from wrapping below zero.
    if (first.size() < 4 || !Text::EqualsNoCase(first.substr(first.size() - 4), ".jio"))
        return parts;
    // The dot stays in the base: "X.jio" gives "X.", and number 2 makes it "X.002".
    const std::string base = first.substr(0, first.size() - 3);
    std::error_code ec;
    // The first part carries no number, so a delivery of 3 parts fills X.jio, X.001 and X.002, and
    // leftovers start at 003. The scan runs on to 999 past any gap, because a former set may have
    // lost a part in the middle.
    for (std::size_t n = count < 1 ? 1 : count; n <= 999; ++n) {
        const std::string name = base + Format("%03d", static_cast<int>(n));
        if (fs::is_regular_file(fs::symlink_status(folder + "/" + name, ec)))
            parts.push_back(name);
    }
    return parts;
}

bool DeliverJioParts(const std::vector<std::string>& files, const std::string& folder, JioDeliveryFailure& failure)
{
    // What a killed delivery left is finished or taken away first, so the
    // folder holds one delivery before this one starts.
    FileSetSwap::Recover(folder);
    std::error_code ec;
    for (const std::string& file : files) {
        // A folder or another kind of entry where a part goes would fail its
        // rename after the commit: it fails the delivery before anything.
        const std::string destination = folder + "/" + fs::path(file).filename().string();
        // A link at the destination is seen as a link, not as its target, and so it is refused
        // like any other entry that is not a regular file.
        const fs::file_status status = fs::symlink_status(destination, ec);
        if (fs::exists(status) && !fs::is_regular_file(status)) {
            failure = {file, destination, std::strerror(fs::is_directory(status) ? EISDIR : EEXIST)};
            return false;
        }
    }
    if (!fs::is_directory(folder, ec)) {
        const std::string file = files.empty() ? std::string() : files.front();
        failure = {file, folder + "/" + fs::path(file).filename().string(), std::strerror(ENOTDIR)};
        return false;
    }
    // Looked up after the recovery, so the list reflects the settled folder. Replace gets it
    // together with the new files, which ties the removal of surplus parts to the same commit.
    const std::vector<std::string> former =
        files.empty() ? std::vector<std::string>() : FormerJioParts(folder, fs::path(files.front()).filename().string(),
                                                                   files.size());
    std::string error;
    if (FileSetSwap::Replace(folder, files, error, former))
        return true;
    // Which part: the one whose source or staged copy the text names.
    const std::size_t cut = error.rfind(": ");
    // The text is cut at its last ": ", so "/out/X.001: No space left on device" yields the path
    // "/out/X.001" and the rest as the reason. Without that separator the whole text serves as
    // both.
    const std::string path = cut == std::string::npos ? error : error.substr(0, cut);
    // The first file stands in until the loop below finds the part that the path names.
    failure = {files.empty() ? std::string() : files.front(), std::string(),
               cut == std::string::npos ? error : error.substr(cut + 2)};
    for (const std::string& file : files) {
        const std::string leaf = fs::path(file).filename().string();
        if (path == file || path == folder + "/" + leaf || path == folder + "/" + leaf + TempLeftovers::PackEnding) {
            failure.file = file;
            break;
        }
    }
    failure.destination = folder + "/" + fs::path(failure.file).filename().string();
    return false;
}

}  // namespace Ravmuth
