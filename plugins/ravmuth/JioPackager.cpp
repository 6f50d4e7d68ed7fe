/*
 * Packs a data folder and an optional document folder into a zip package, cuts it into parts, puts
 * a header record before each part and copies the result to the target. The steps build on each
 * other in the order PackFolders, SplitFile, AddHeaders, CopyToTarget: SplitFile replaces the file
 * list the later steps take, and the headers need the final number of parts. The target decides
 * the last step, a prompted copy disk by disk or one whole delivery into a folder. Apart from this
 * chain, AppendCheckTrailer adds a 16-byte check record to a single table file.
 */
#include "plugins/ravmuth/JioPackager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

#include "common/config/Config.h"
#include "common/config/FloppyDrive.h"
#include "platform/fs/SettingsFolder.h"
#include "platform/fs/WriteAll.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "platform/zip/ZipArchive.h"
#include "platform/zip/ZipCallback.h"
#include "platform/zip/ZipException.h"
#include "plugins/ravmuth/JioDelivery.h"
#include "plugins/template/PercentProgressBar.h"
#include "plugins/template/PropertiesReader.h"

namespace Ravmuth {
namespace {

namespace fs = std::filesystem;

bool JioReadFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

void PutLe32(unsigned char* p, std::uint32_t v)
{
    // Writing byte by byte fixes the order whatever the host's, and lets p be unaligned:
    // 0x00010056 becomes 56 00 01 00.
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint32_t GetLe32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

bool ParseWord(const std::string& text, std::uint32_t& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    // Base 0 takes decimal, "0x" hexadecimal and octal with a leading zero, so "010" reads as 8.
    const unsigned long long parsed = std::strtoull(text.c_str(), &end, 0);
    // Trailing text and values beyond 32 bits are refused. The minus sign needs its own test
    // because strtoull accepts it and wraps the number around. value is left alone on failure.
    if (errno != 0 || *end != '\0' || parsed > 0xFFFFFFFFull || text[0] == '-')
        return false;
    value = static_cast<std::uint32_t>(parsed);
    return true;
}

// Copies up to limit bytes of in to out from their positions: inside the
// kernel where the file systems allow it, else in 64 KiB blocks; false on
// an error.
bool JioCopyBlocks(int in, int out, std::uint64_t limit)
{
    while (limit > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(limit, 1u << 30));
        // The null offsets make the call use and advance the descriptors' own positions. That lets
        // the block loop, or the next call on the same input, go on exactly where this one
        // stopped.
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, want, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
            break;  // the block loop below does it
        if (n < 0)
            return false;
        // The end of the input before the limit is a success; the last part of a split is normally
        // shorter than the others.
        if (n == 0)
            return true;
        limit -= static_cast<std::uint64_t>(n);
    }
    // Starts with what remains of the limit, so bytes the kernel already copied are not copied
    // twice.
    std::vector<char> block(CJioPackager::kBlock);
    while (limit > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(limit, block.size()));
        const ssize_t n = ::read(in, block.data(), want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!WriteAll(out, block.data(), static_cast<std::size_t>(n)))
            return false;
        limit -= static_cast<std::uint64_t>(n);
    }
    return true;
}

// Writes record and then all of in to out through one block of 256 KiB,
// the record at the start of the first block, so that the output's writes
// after the first start at whole blocks. A kernel copy behind a record
// already written measured about 40 % slower than a plain copy of the
// package; these writes take about as long as the copy. False on an error.
bool JioWriteHeaded(int in, int out, const std::vector<unsigned char>& record)
{
    std::vector<char> block(std::size_t{256} << 10);
    std::size_t have = 0;
    if (record.size() < block.size()) {
        std::memcpy(block.data(), record.data(), record.size());
        have = record.size();
    } else if (!WriteAll(out, record.data(), record.size())) {
        return false;
    }
    for (;;) {
        // A write happens when the block is full or the input ends; a short read merely fills the
        // block further, which keeps the writes aligned.
        if (have == block.size()) {
            if (!WriteAll(out, block.data(), have))
                return false;
            have = 0;
        }
        const ssize_t n = ::read(in, block.data() + have, block.size() - have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        // Flushes the last, partly filled block; have is 0 here when the data ended exactly at a
        // block's end.
        if (n == 0)
            return have == 0 || WriteAll(out, block.data(), have);
        have += static_cast<std::size_t>(n);
    }
}

// The progress of the packing: bytes of the files done before plus the
// current file's bytes so far, scaled so that the bar's int range holds it.
class JioPackProgress : public CZipActionCallback {
public:
    JioPackProgress(ZvTemplate::CPercentProgressBar* bar, std::uint64_t total) : m_bar(bar)
    {
        // 5 GiB, 5368709120 bytes, exceed the int range, so the scale becomes 1024 and the bar's
        // range 5242880. Notify divides by the same scale, which keeps position and range in step.
        while (total / m_scale > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            m_scale *= 1024;
        if (m_bar) {
            m_bar->SetRange(0, static_cast<int>(total / m_scale));
            m_bar->SetPos(0);
            m_bar->show();
        }
    }
    bool Notify(std::int64_t) override
    {
        if (m_bar && (m_iType == cbAdd || m_iType == cbExtract))
            m_bar->SetPos(static_cast<int>((m_base + m_uProcessed) / m_scale));
        return true;
    }
    void CallbackEnd() override
    {
        // Read before the base class handles the end, while the total still belongs to this file.
        // The next file's bytes then count on top of it.
        m_base += m_uTotalToProcess;
        CZipActionCallback::CallbackEnd();
    }

private:
    ZvTemplate::CPercentProgressBar* m_bar;
    std::uint64_t m_scale = 1;
    std::uint64_t m_base = 0;
};

// One item to pack: where it lies on disk, and its name in the archive with backslashes between
// the levels. Folders are items of their own.
struct JioEntry {
    std::string path;
    std::string name;
};

// The walk of a folder under entry name prefix: its files sorted by their
// names' GBK bytes, then each sub-folder followed by its own walk. Links
// are neither followed nor packed.
void JioWalk(const fs::path& folder, const std::string& prefix, std::vector<JioEntry>& entries,
             std::uint64_t& total)
{
    std::vector<std::string> files, folders;
    std::error_code ec;
    // A folder that cannot be opened is walked as an empty one, since ec takes the error. A
    // failure while stepping on throws filesystem_error, which PackFolders catches.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        // This test has to come first, because is_directory and is_regular_file follow links and
        // would report the target's kind.
        if (entry.is_symlink(ec))
            continue;
        const std::string leaf = entry.path().filename().string();
        if (entry.is_directory(ec))
            folders.push_back(leaf);
        else if (entry.is_regular_file(ec))
            files.push_back(leaf);
    }
    auto byGbk = [](const std::string& a, const std::string& b) { return Text::GbkCompare(a, b) < 0; };
    std::sort(files.begin(), files.end(), byGbk);
    std::sort(folders.begin(), folders.end(), byGbk);
    for (const std::string& file : files) {
        const fs::path path = folder / file;
        total += fs::file_size(path, ec);
        entries.push_back({path.string(), prefix + "\\" + file});
    }
    for (const std::string& sub : folders) {
        // The folder's own entry precedes its content, so an empty folder is kept too. With prefix
        // "D", folder "a" and file "x", the names are "D\a" and then "D\a\x".
        entries.push_back({(folder / sub).string(), prefix + "\\" + sub});
        JioWalk(folder / sub, prefix + "\\" + sub, entries, total);
    }
}

}  // namespace

bool CheckTrailerSettings::Read(const ZvTemplate::CPropertiesReader& settings)
{
    // The current value is passed as the default, so a missing key leaves the member as it was.
    tableName = settings.GetString("check.table", tableName);
    bool ok = true;
    auto word = [&](const char* key, std::uint32_t& value) {
        // ParseWord stands before ok in the condition below, so the later words are still parsed
        // after a bad one, while a single failure is enough to make the result false.
        if (settings.Has(key))
            ok = ParseWord(settings.GetString(key, ""), value) && ok;
    };
    word("check.marker", marker);
    word("check.constant", constant);
    word("check.seed", seed);
    const std::string start = settings.GetString("check.start", "header");
    if (start == "end-4096")
        startAtEnd = true;
    else if (start != "header")
        ok = false;
    return ok;
}

bool ReadCheckTable(const std::string& path, std::vector<std::uint32_t>& table)
{
    std::string bytes;
    // The table is 256 words of 4 bytes, hence 1024; bytes beyond that are ignored.
    if (!JioReadFile(path, bytes) || bytes.size() < 1024)
        return false;
    table.resize(256);
    for (std::size_t i = 0; i < 256; ++i)
        table[i] = GetLe32(reinterpret_cast<const unsigned char*>(bytes.data()) + 4 * i);
    return true;
}

std::uint32_t ComputeCheckValue(const std::string& bytes, const std::vector<std::uint32_t>& table,
                                const CheckTrailerSettings& settings)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t covered = bytes.size();
    if (covered >= 16 && GetLe32(p + covered - 16) == settings.marker)
        covered -= 16;  // a trailer already there is not checked
    // Without startAtEnd the start is the 16-bit little-endian number at offset 8: bytes 61 01 in
    // hexadecimal mean 353. A file too short to hold it starts at 0.
    std::size_t start = 0;
    if (settings.startAtEnd)
        start = covered > 4096 ? covered - 4096 : 0;
    else if (bytes.size() >= 10)
        start = std::size_t(p[8]) | std::size_t(p[9]) << 8;
    // A start beyond the data is pulled back to its end; the range is then empty and the result is
    // the seed itself.
    start = std::min(start, covered);
    // At most 4096 bytes enter the value: with a start of 353 and 10000 bytes covered, those at
    // 353 to 4448.
    const std::size_t end = std::min(covered, start + 4096);
    std::uint32_t value = settings.seed;
    // Each step picks a table word by the low byte of value XOR data and mixes it with the value
    // shifted by 8 bits. The mask keeps the index below 256, the size ReadCheckTable gives the
    // table.
    for (std::size_t i = start; i < end; ++i)
        value = table[(value ^ p[i]) & 0xFF] ^ (value >> 8);
    return value;
}

bool AppendCheckTrailer(const std::string& file, const std::string& tablePath, const CheckTrailerSettings& settings)
{
    std::vector<std::uint32_t> table;
    if (!ReadCheckTable(tablePath, table))
        return false;
    std::string bytes;
    // The length guarantees that the record count at offset 4 and the start at offset 8 can be
    // read.
    if (!JioReadFile(file, bytes) || bytes.size() < 12)
        return false;
    if (GetLe32(reinterpret_cast<const unsigned char*>(bytes.data()) + 4) == 0)
        return true;  // no records, no trailer
    // The layout is marker, constant and check value, with the last four bytes left zero. The
    // marker must lead, because ComputeCheckValue looks for it 16 bytes before the end to leave
    // out an existing trailer.
    unsigned char trailer[16] = {};
    PutLe32(trailer, settings.marker);
    PutLe32(trailer + 4, settings.constant);
    PutLe32(trailer + 8, ComputeCheckValue(bytes, table, settings));
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, trailer, sizeof trailer);
    // close comes first in the expression, so the descriptor is released even after a failed
    // write, and an error it reports fails the call too.
    return ::close(fd) == 0 && written;
}

int CJioPackager::PackFolders(const std::string& dataName, const std::string& dataPath, const std::string& docName,
                              const std::string& docPath, const std::string& packagePath,
                              ZvTemplate::CPercentProgressBar* progress) const
{
    if (dataName.empty() || packagePath.empty())
        return 0;
    // JioWalk lists what is inside a folder but not the folder itself, so each root gets its entry
    // by hand.
    std::vector<JioEntry> entries{{dataPath, dataName}};
    std::uint64_t total = 0;
    try {
        JioWalk(dataPath, dataName, entries, total);
        if (!docName.empty()) {
            entries.push_back({docPath, docName});
            JioWalk(docPath, docName, entries, total);
        }
        // The walks have to be finished by now, since the bar's range needs the full total.
        // Declared before the archive, the callback also outlives it when an exception unwinds the
        // block.
        JioPackProgress callback(progress, total);
        CZipArchive archive;
        archive.Open(packagePath, CZipArchive::zipCreate);
        archive.SetCallback(&callback, CZipActionCallback::cbAll);
        for (const JioEntry& entry : entries)
            archive.AddNewFileAsGiven(entry.path, entry.name);
        archive.Close();
        archive.SetCallback(nullptr);
    } catch (const CZipException& e) {
        MessageBox(Format("压缩文件失败： %s", e.what()), "", MB_OK | MB_ICONERROR);
        return 0;
    } catch (const fs::filesystem_error& e) {
        MessageBox(Format("压缩文件失败： %s", e.what()), "", MB_OK | MB_ICONERROR);
        return 0;
    }
    return 1;
}

bool CJioPackager::SplitFile(std::vector<std::string>& files, std::uint64_t capacity) const
{
    // A list that does not hold exactly one file is left alone and counts as success.
    if (files.size() != 1)
        return true;
    const std::string package = files.front();
    // Parts are whole blocks: with blocks of 64 KiB a capacity of 1000000 gives 15 blocks, 983040
    // bytes. A capacity below one block gives 0 and is refused.
    const std::uint64_t part = capacity / kBlock * kBlock;
    if (part == 0)
        return false;
    struct stat st {};
    const int in = ::open(package.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return true;  // left as it is: the header step then fails on it
    // Compared with the capacity and not with the rounded part size, so a package of 990000 bytes
    // still fits a capacity of 1000000 unsplit.
    if (::fstat(in, &st) != 0 || static_cast<std::uint64_t>(st.st_size) <= capacity) {
        ::close(in);
        return true;
    }
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    // Rounds up: 2500000 bytes in parts of 983040 make 3, the last holding 533920.
    const std::uint64_t count = (size + part - 1) / part;
    // Takes off the three letters of the ending but not the dot, so "X.jio" leads to X.000, X.001
    // and so on.
    const std::string base = package.size() >= 3 ? package.substr(0, package.size() - 3) : package;
    std::vector<std::string> parts;
    bool ok = true;
    for (std::uint64_t i = 0; ok && i < count; ++i) {
        const std::string name = base + Format("%03d", static_cast<int>(i));
        const int out = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (out < 0) {
            ok = false;
            break;
        }
        // Listed as soon as it exists, so that the cleanup below also removes a part whose copy
        // failed midway.
        parts.push_back(name);
        // Each round goes on from where the last one left the read position of in, so no seek is
        // needed.
        ok = JioCopyBlocks(in, out, part);
        ok = ::close(out) == 0 && ok;
    }
    ::close(in);
    // Part 000 replaces the package only after all parts are written; a failure before that leaves
    // the package whole. The list then reads X.jio, X.001, X.002, the numbering FormerJioParts
    // relies on.
    if (ok && ::rename(parts.front().c_str(), package.c_str()) == 0) {
        parts.front() = package;
        files = parts;
        return true;
    }
    for (const std::string& name : parts)
        if (name != package)
            ::unlink(name.c_str());
    return false;
}

std::vector<unsigned char> CJioPackager::BuildHeaderRecord(const std::string& headFile, std::uint32_t totalLow,
                                                           std::uint32_t totalHigh) const
{
    std::string head;
    // The empty record is the failure sign that AddHeaders tests for. A head file that is readable
    // but empty still yields a record.
    if (!JioReadFile(headFile, head))
        return {};
    const std::string payload = head + "[Data]\r\nQYSJ=1\r\n\r\n";
    // A zero-filled fixed part of kHeaderLength bytes, followed by the payload. Fields not set
    // below stay zero.
    std::vector<unsigned char> record(kHeaderLength + payload.size(), 0);
    PutLe32(record.data(), 0x00010056);
    PutLe32(record.data() + 13, totalLow);
    PutLe32(record.data() + 17, totalHigh);
    // The length of the payload alone, without the fixed part: a head file of 100 bytes gives 118
    // with the 18 bytes added above.
    PutLe32(record.data() + 21, static_cast<std::uint32_t>(payload.size()));
    std::memcpy(record.data() + kHeaderLength, payload.data(), payload.size());
    return record;
}

int CJioPackager::AddHeaders(const std::vector<std::string>& files, const std::string& headFile) const
{
    // Summed before any file is rewritten, because each one grows by its header. All parts carry
    // this same total of the bytes without headers.
    std::uint64_t total = 0;
    for (const std::string& file : files) {
        struct stat st {};
        if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return 0;
        total += static_cast<std::uint64_t>(st.st_size);
    }
    // The 64-bit total goes in as two words: 5368709120 is low 0x40000000 and high 1.
    std::vector<unsigned char> record =
        BuildHeaderRecord(headFile, static_cast<std::uint32_t>(total), static_cast<std::uint32_t>(total >> 32));
    if (record.empty())
        return 0;
    const std::size_t count = files.size();
    for (std::size_t j = 1; j <= count; ++j) {
        // A single file keeps these fields zero. With several, the one record is reused from part
        // to part, so both the number and the flag must be set anew in each round.
        if (count > 1) {
            record[72] = 1;
            PutLe32(record.data() + 73, static_cast<std::uint32_t>(j));
            // Tells whether another part follows: 1, 1, 0 for three parts.
            record[77] = j < count ? 1 : 0;
        }
        const std::string& file = files[j - 1];
        const std::string temp = file + ".tmp";
        const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0)
            return 0;
        const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (out < 0) {
            ::close(in);
            return 0;
        }
        // The files are the work of this job in its temporary folder: the
        // copy into the output folder is the one made durable.
        bool ok = JioWriteHeaded(in, out, record);
        ok = ::close(out) == 0 && ok;
        ::close(in);
        // The headed copy takes the part's place under the same name. Parts finished before a
        // failure keep their header, so a repeated call on the same files would put a second one
        // in front.
        if (!ok || ::rename(temp.c_str(), file.c_str()) != 0) {
            ::unlink(temp.c_str());
            return 0;
        }
    }
    return 1;
}

std::string CJioPackager::DiskPrompt(int count, int index)
{
    return Format(" 总共需要 %d 张盘. 请插入 %d 号盘. \n\n 确定后开始拷贝. ", count, index);
}

int CJioPackager::CopyOne(const std::string& file, const std::string& destination)
{
    // Written beside the destination and renamed, so a failed copy leaves a
    // file already there as it was.
    const std::string temp = destination + ".part";
    int error = 0;
    const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    // Not attempted when the source failed to open, so errno still holds the source's error.
    const int out = in < 0 ? -1 : ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (in < 0 || out < 0) {
        error = errno;
    } else {
        bool ok = JioCopyBlocks(in, out, std::numeric_limits<std::uint64_t>::max());
        // The data is forced to the disk before the rename, so the final name does not come to
        // stand for content that was never stored. It also brings out write errors that were held
        // back until now.
        ok = ::fsync(out) == 0 && ok;
        ok = ::close(out) == 0 && ok;
        // errno may be 0 at this point, and EIO then keeps the result from reading as success.
        if (!ok || ::rename(temp.c_str(), destination.c_str()) != 0)
            error = errno ? errno : EIO;
    }
    if (in >= 0)
        ::close(in);
    // The temporary file is removed only if this call opened it.
    if (error != 0 && out >= 0)
        ::unlink(temp.c_str());
    return error;
}

int CJioPackager::CopyToDisks(const std::vector<std::string>& files, const std::string& folder,
                              const std::string& root, IFloppyDrive& drive, std::vector<std::string>* copied) const
{
    const int count = static_cast<int>(files.size());
    for (int i = 0; i < count; ++i) {
        const std::string& file = files[static_cast<std::size_t>(i)];
        const std::string destination = folder + "/" + fs::path(file).filename().string();
        std::error_code ec;
        const std::uint64_t size = fs::file_size(file, ec);
        // Repeats for the same file until it is copied or the user cancels. Cancelling returns 0,
        // while files already copied stay on their disks and in copied.
        for (;;) {
            if (MessageBox(DiskPrompt(count, i + 1), "", MB_OKCANCEL) != IDOK)
                return 0;
            // No disk in the drive, or one without the folder: ask again.
            if (!drive.IsPresent(root) || !fs::is_directory(folder, ec))
                continue;
            // Asks for 2048 bytes beyond the file: one of 1000000 needs 1002048 free. FreeBytes is
            // read again after each prompt, as the disk may have been changed.
            if (drive.FreeBytes(root) < size + 2048) {
                MessageBox("磁盘空间不够. ");
                continue;
            }
            const int error = CopyOne(file, destination);
            if (error == 0)
                break;
            MessageBox(Format("\n复制文件 %s 到 %s 失败. \n\n 错误原因: %s.\n\n", file.c_str(), destination.c_str(),
                              std::strerror(error)));
        }
        if (copied)
            copied->push_back(destination);
    }
    return 1;
}

int CJioPackager::CopyToTarget(const std::vector<std::string>& files, const std::string& targetFolder,
                               std::vector<std::string>* copied) const
{
    // The copy opens every path whole and never changes the process's
    // directory, so there is no directory to step off the floppy first.
    std::string folder = targetFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // Serves only when no configuration was set in m_global; being local, it is attached anew on
    // each such call.
    Config global;
    if (!m_global)
        global.Attach((Path::SettingsFolder() + "/global.properties").c_str());
    // An empty root means the folder is not on a floppy drive and the parts are delivered as one
    // set.
    const std::string root = FloppyRoot(m_global ? m_global : &global, folder);
    if (!root.empty()) {
        CMountedFloppyDrive mounted;
        // A drive set in m_drive takes precedence over the mounted one.
        return CopyToDisks(files, folder, root, m_drive ? *m_drive : mounted, copied);
    }
    // All parts or none: a delivery of parts from two runs is of no use to
    // the receiver, so going on after a failed part delivers nothing more.
    RecoverJioOutputFolder(folder);
    JioDeliveryFailure failure;
    // copied is filled only after the whole set has arrived, in the order of files.
    if (DeliverJioParts(files, folder, failure)) {
        if (copied)
            for (const std::string& file : files)
                copied->push_back(folder + "/" + fs::path(file).filename().string());
        return 1;
    }
    const std::string question = Format("\n复制文件 %s 到 %s 失败. \n\n 错误原因: %s.\n\n 继续吗?", failure.file.c_str(),
                                        failure.destination.c_str(), failure.reason.c_str());
    // Answering yes returns 1 although nothing was delivered; copied stays as it was, which lets a
    // caller that passed it tell the two cases apart.
    return MessageBox(question, "", MB_YESNO | MB_ICONQUESTION) == IDYES ? 1 : 0;
}

}  // namespace Ravmuth
