/*
 * Checks an archive's entry names, unpacks it into a temporary folder and moves the result to its
 * destination. The steps build on each other: CheckLayout comes before any writing, a FreshFolder
 * supplies the place for ExtractAll, and ReplaceFolder or MergeFolder then takes the content out
 * by renaming. The FreshFolder must live until that move is done, because its destructor deletes
 * whatever is still inside. Failures come back as false or an empty path with a text in error.
 */
#include "client/exchange/TaskArchive.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/fs/FolderSwap.h"
#include "platform/fs/TempLeftovers.h"
#include "platform/zip/ZipArchive.h"
#include "platform/zip/ZipCallback.h"
#include "platform/zip/ZipException.h"

namespace fs = std::filesystem;

namespace {

// The folder a task is unpacked into before it is put in place: this
// prefix and six characters, beside the task folders.
constexpr const char* kUnpackPrefix = ".unpack-";

// The parts of an entry name with both separators, "." parts and repeated
// separators dropped; false for a name no task folder may hold.
bool TaskEntryParts(const std::string& name, std::vector<std::string>& parts)
{
    // A leading separator or a drive such as "C:" would make the name absolute and lead out of the
    // destination.
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false;
    parts.clear();
    std::string part;
    // Ends one part; false only for "..". So "T\.\a//b" gives T, a and b, while "T/../x" is
    // refused.
    auto flush = [&]() {
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            parts.push_back(part);
        part.clear();
        return true;
    };
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
        if (c == '/' || c == '\\') {
            if (!flush())
                return false;
        } else {
            part += c;
        }
    }
    // The last part has no separator behind it and is checked here. A name such as "./" leaves no
    // parts and is refused too.
    return flush() && !parts.empty();
}

}  // namespace

namespace TaskArchive {

Layout CheckLayout(const CZipArchive& zip, std::string& root)
{
    root.clear();
    const int count = zip.GetCount();
    if (count <= 0)
        return Layout::Empty;
    CZipFileHeader header;
    std::vector<std::string> parts;
    // "Task/" passes as entry 0, "Task/Data/" does not, since the root must be exactly one part.
    if (!zip.GetFileInfo(header, 0) || !header.IsDirectory() || header.IsSymLink() ||
        !TaskEntryParts(header.GetFileName(), parts) || parts.size() != 1)
        return Layout::Malformed;
    const std::string first = parts[0];
    // Two parts are the minimum here, so a second entry for the root itself is malformed as well.
    // The root names are compared by exact case.
    for (int i = 1; i < count; ++i) {
        if (!zip.GetFileInfo(header, i) || header.IsSymLink() || !TaskEntryParts(header.GetFileName(), parts) ||
            parts.size() < 2 || parts[0] != first)
            return Layout::Malformed;
    }
    root = first;
    return Layout::Ok;
}

FreshFolder::FreshFolder(const std::string& parent, std::string& error)
{
    // A restore killed part way left a whole task under such a name, which
    // no lock holds any more: it goes before a new one is made.
    TempLeftovers::Remove(parent, kUnpackPrefix);
    m_fd = TempLeftovers::CreateFolder(parent, kUnpackPrefix, m_path);
    if (m_fd < 0) {
        // errno is read before other calls can change it. The cleared path is how the caller
        // recognises the failure.
        error = std::error_code(errno, std::generic_category()).message();
        m_path.clear();
    }
}

// Also runs after a successful move, and then removes the emptied folder and what ReplaceFolder
// set aside in it.
FreshFolder::~FreshFolder()
{
    if (m_fd >= 0)
        TempLeftovers::Discard(m_fd, m_path);
}

bool ExtractAll(CZipArchive& zip, const std::string& folder, CZipActionCallback* callback, std::string& error)
{
    if (callback)
        zip.SetCallback(callback, 0x7FF);
    zip.SetPrivateFolder(folder);
    bool done = true;
    // The first exception ends the loop. Files already written stay in the folder until its holder
    // goes, so a false result means the content is incomplete.
    try {
        const int count = zip.GetCount();
        for (int i = 0; i < count; ++i)
            zip.ExtractFile(i, folder, true, nullptr, 65536);
    } catch (const CZipException& e) {
        error = e.GetErrorDescription();
        done = false;
    }
    // Both settings are undone after success and failure alike, so the archive does not keep a
    // callback that may be gone.
    zip.SetPrivateFolder({});
    if (callback)
        zip.SetCallback(nullptr);
    return done;
}

// With fresh as "p/.unpack-ab12cd/Task" the aside name is "p/.unpack-ab12cd/.aside". Pass fresh
// without a trailing slash, or its parent_path would be fresh itself.
bool ReplaceFolder(const std::string& fresh, const std::string& target, std::string& error)
{
    // The aside name lies in the fresh folder, which goes with its holder.
    const std::string aside = fs::path(fresh).parent_path().string() + "/.aside";
    return FolderSwap::Replace(fresh, target, aside, error);
}

bool MergeFolder(const std::string& from, const std::string& target, std::string& error)
{
    std::error_code ec;
    fs::create_directories(target, ec);
    // The link itself is examined, so a target that is a link to a folder is refused.
    if (!fs::is_directory(fs::symlink_status(target))) {
        error = ec ? ec.message() : "不是目录：" + target;
        return false;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(from, ec)) {
        const fs::path into = fs::path(target) / entry.path().filename();
        const fs::file_status there = fs::symlink_status(into);
        // Only two real folders are merged; other pairs end with the new entry replacing the old
        // one. The emptied source subfolder stays behind in from.
        if (entry.is_directory() && !entry.is_symlink() && fs::is_directory(there)) {
            if (!MergeFolder(entry.path().string(), into.string(), error))
                return false;
            continue;
        }
        // A rename cannot put a file over a folder or a folder over a file, so the old entry goes
        // first. A file over a file needs no such step.
        if (fs::exists(there) && (fs::is_directory(there) || entry.is_directory()))
            fs::remove_all(into, ec);
        fs::rename(entry.path(), into, ec);
        // Entries moved before a failure stay in target; nothing is moved back.
        if (ec) {
            error = ec.message();
            return false;
        }
    }
    // Set here only when from could not be opened, in which case the loop did not run.
    if (ec) {
        error = ec.message();
        return false;
    }
    return true;
}

std::string FindTaskFile(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // A name consisting of the ending alone does not count. A link to a regular file does.
        if (name.size() > 4 && ::strcasecmp(name.c_str() + name.size() - 4, ".kvt") == 0 &&
            entry.is_regular_file(ec))
            names.push_back(name);
    }
    if (names.empty())
        return {};
    // Directory listings have no fixed order; sorting makes the choice repeatable, with "B.kvt"
    // before "a.kvt".
    std::sort(names.begin(), names.end());
    return (fs::path(folder) / names.front()).string();
}

}  // namespace TaskArchive
