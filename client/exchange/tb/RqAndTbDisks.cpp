// The TB disk sets: the files of the temp folder copied into the save path,
// or spread over numbered floppy disks with one list per disk.

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "client/document/QuorbinDoc.h"
#include "client/document/TaskDocumentHost.h"
#include "client/exchange/tb/RqAndTb.h"
#include "client/exchange/tb/TbDiskDrive.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "report/ui/ProgressDlg.h"

namespace fs = std::filesystem;

// Carries one copy across its disks: total and names start afresh with each disk, number counts
// up, and first stays 0 once a disk has been closed.
struct RqAndTb::DiskSet {
    std::string root;    // the drive's mount folder
    std::string target;  // ends with '/'
    int number = 1;
    // Bytes of file data put on the current disk; the list file is not counted in it.
    std::uint64_t total = 0;
    std::vector<std::string> names;
    int first = 1;
    // Disk 1 gets tf3data.001, disk 2 tf3data.002.
    std::string ListPath() const { return target + Format("tf3data.%03d", number); }
};

// A drive set in s_pDiskDrive wins; otherwise the mounted drive is created on first use and lives
// as long as this converter.
ITbDiskDrive& RqAndTb::Drive(const std::string&)
{
    if (s_pDiskDrive)
        return *s_pDiskDrive;
    if (!m_pOwnDrive)
        m_pOwnDrive = std::make_unique<CMountedTbDiskDrive>();
    return *m_pOwnDrive;
}

// Asks again until a disk with enough room is in the drive or the user cancels. With the mounted
// drive's capacity of 1048576 bytes, at least 1050624 must be free.
bool RqAndTb::CheckFloppyDisk(const std::string& path)
{
    ITbDiskDrive& drive = Drive(path);
    for (;;) {
        const char* problem = nullptr;
        if (!drive.IsPresent(path))
            problem = "没有磁盘存在，请插入软盘！";
        else if (drive.FreeBytes(path) < drive.Capacity() + 2048)
            problem = "请插入空软盘再试！";
        if (!problem)
            return true;
        if (MessageBox(problem, {}, MB_OKCANCEL | MB_ICONWARNING) != IDOK)
            return false;
    }
}

// A positive number marks a list that CloseDisk writes with another disk to follow, and its last
// line is 2; number 0 marks the final list, which ends with 0. The four task lines go only into
// the set's first list: that of disk 1, or the final one while first is still 1, when everything
// fitted on one disk.
bool RqAndTb::WriteDiskList(const std::string& path, const std::vector<std::string>* names, int number, int first)
{
    std::string text;
    auto line = [&](const std::string& gbk) { text += gbk + "\r\n"; };
    if (number == 1 || (number == 0 && first)) {
        line(m_taskInfo.strName);
        const std::size_t slash = m_taskInfo.strCode.rfind('\\');
        line(slash == std::string::npos ? m_taskInfo.strCode : m_taskInfo.strCode.substr(slash + 1));
        // Without a period kind an empty line is still written, so the year stays on the fourth
        // line.
        line(m_taskInfo.chPeriodKind ? std::string(1, m_taskInfo.chPeriodKind) : std::string());
        line(m_taskInfo.strYear);
    }
    if (names)
        for (const std::string& name : *names)
            line(Text::Utf8ToGbk(name));
    line(Format("%d", number > 0 ? 2 : number));
    return AtomicFile::SaveBytes(path, text);
}

// With whole set, offset and size are ignored and the file is copied as it is; otherwise just that
// range is read into memory and saved under the target name.
bool RqAndTb::CopyPiece(const std::string& source, std::uint64_t offset, std::uint64_t size,
                        const std::string& target, bool whole)
{
    bool copied = false;
    if (whole) {
        copied = AtomicFile::SaveCopy(target, source);
    } else {
        std::string bytes;
        std::ifstream in(source, std::ios::binary);
        bytes.resize(static_cast<std::size_t>(size));
        // A failed seek or a short read stops the chain before SaveBytes, so no incomplete piece
        // is written.
        copied = in.seekg(static_cast<std::streamoff>(offset)) &&
                 in.read(bytes.data(), static_cast<std::streamsize>(size)) && AtomicFile::SaveBytes(target, bytes);
    }
    if (copied)
        return true;
    MessageBox(Format("拷贝文件%s到%s时出错!", source.c_str(), target.c_str()), {}, MB_OK | MB_ICONERROR);
    return false;
}

// The list must be written before the prompt, while the full disk is still in the drive. The state
// moves on to the next disk only after CheckFloppyDisk accepts it; a cancel at either prompt ends
// the whole copy.
bool RqAndTb::CloseDisk(DiskSet& set)
{
    if (!WriteDiskList(set.ListPath(), &set.names, set.number, 0)) {
        MessageBox("不能创建文件:" + set.ListPath(), {}, MB_OK | MB_ICONERROR);
        return false;
    }
    set.first = 0;
    if (MessageBox(Format("请插入第%d号盘!!!", set.number + 1), {}, MB_OKCANCEL) != IDOK)
        return false;
    if (!CheckFloppyDisk(set.root))
        return false;
    ++set.number;
    set.total = 0;
    set.names.clear();
    return true;
}

bool RqAndTb::CopyToDisks(const std::string& source, const std::string& target, int /*kind*/)
{
    DiskSet set;
    set.target = target;
    // Any trailing separators are reduced to one slash, since file names are appended directly to
    // target.
    while (set.target.size() > 1 && (set.target.back() == '/' || set.target.back() == '\\'))
        set.target.pop_back();
    set.target += '/';
    CTaskDocumentHost* host = m_pDocument->GetHost();
    set.root = FloppyRoot(host ? host->GetGlobalConfig() : nullptr, set.target);
    const bool floppy = !set.root.empty();
    if (floppy && !CheckFloppyDisk(set.root))
        return false;

    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(source, ec))
        if (entry.is_regular_file(ec))
            names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting fixes which files share a disk and where they are
    // split.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return Text::GbkCompare(a, b) < 0; });

    Report::CProgressDlg progress;
    (void)progress.Create(nullptr);
    progress.SetRange(0, 100);
    progress.SetStep(1);
    const std::uint64_t capacity = floppy ? Drive(set.root).Capacity() : 0;
    for (const std::string& name : names) {
        const std::string from = source + "/" + name, to = set.target + name;
        set.names.push_back(name);
        progress.SetStatus(Format(" 系统正在复制文件:%s到%s... ", from.c_str(), to.c_str()).c_str());
        progress.StepIt();
        // A target outside the floppy drives takes plain copies, with no size limit and no disk
        // lists.
        if (!floppy) {
            if (!CopyPiece(from, 0, 0, to, true))
                return false;
            continue;
        }
        const std::uint64_t size = fs::file_size(from, ec);
        if (ec) {
            MessageBox(Format("拷贝文件%s到%s时出错!", from.c_str(), to.c_str()), {}, MB_OK | MB_ICONERROR);
            return false;
        }
        if (set.total + size <= capacity) {
            if (!CopyPiece(from, 0, size, to, true))
                return false;
            set.total += size;
        } else {
            // The first piece takes what is left of the disk, every further
            // one a whole disk; the last stays with the next file.
            std::uint64_t offset = 0;
            // With 1048576 bytes per disk and 600000 already used, a file of 700000 puts 448576
            // here and 251424 on the next disk. Both pieces bear the file's own name, and both
            // disks list it.
            std::uint64_t piece = capacity - set.total;
            for (;;) {
                if (piece > 0 && !CopyPiece(from, offset, piece, to, false))
                    return false;
                offset += piece;
                set.total += piece;
                if (offset == size)
                    break;
                if (!CloseDisk(set))
                    return false;
                // CloseDisk has cleared the names, so the file being continued must be entered
                // again for the new disk.
                set.names.push_back(name);
                piece = std::min(capacity, size - offset);
            }
        }
        // A disk filled to the last byte is closed at once, so a new file finds room left on the
        // current disk.
        if (set.total == capacity && !CloseDisk(set))
            return false;
    }
    progress.DestroyWindow();
    // The list is named after the current disk, but number 0 is passed to mark the end of the set.
    if (floppy && !WriteDiskList(set.ListPath(), &set.names, 0, set.first)) {
        MessageBox("不能创建文件:" + set.ListPath(), {}, MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}
