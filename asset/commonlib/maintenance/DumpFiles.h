#pragma once

// The files of the database commands: a gzip dump that is whole at its
// path or absent (written under a temporary name beside it and renamed
// only when told the dump is good), the unpacking of a gzip dump that
// fails on any damage, and private work folders that go with their owner.

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "asset/commonlib/TessilonExport.h"

typedef struct gzFile_s* gzFile;

namespace Tessilon {

// The temporary file is ".zkdump." and six characters, held locked
// (TempLeftovers) while it is written; opening one removes those that
// killed backups left beside the target.
class TESSILON_API GzipDumpFile : private std::streambuf, public std::ostream {
public:
    GzipDumpFile();
    ~GzipDumpFile() override;  // an unfinished file is removed
    GzipDumpFile(const GzipDumpFile&) = delete;
    GzipDumpFile& operator=(const GzipDumpFile&) = delete;

    // Creates the temporary file (mode 0600) beside target; false with
    // "文件不能创建：%s" in error.
    bool Open(const std::string& target, std::string& error);
    bool IsOpen() const { return m_file != nullptr; }
    // Closes the stream; with keep and no write error the file replaces
    // target, else it is removed and error says "备份文件没有写入：%s".
    bool Finish(bool keep, std::string& error);
    const std::string& Target() const { return m_strTarget; }

private:
    int overflow(int c) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;

    gzFile m_file = nullptr;
    int m_nHeld = -1;  // holds the temporary file's lock
    bool m_bFailed = false;
    std::string m_strTarget;
    std::string m_strTemp;
};

// A folder of mode 0700 made with mkdtemp in the temporary folder, named by
// the prefix, "." and six characters and held locked (TempLeftovers) while
// the object lives; removed with everything inside when the object goes.
// Making one removes the folders of its prefix that killed runs of earlier
// processes left.
class TESSILON_API PrivateWorkFolder {
public:
    ~PrivateWorkFolder();
    PrivateWorkFolder(const PrivateWorkFolder&) = delete;
    PrivateWorkFolder& operator=(const PrivateWorkFolder&) = delete;
    // Null when it cannot be made.
    static std::unique_ptr<PrivateWorkFolder> Create(const char* prefix);
    // The folder, without a trailing "/".
    const std::string& Path() const { return m_strPath; }

private:
    PrivateWorkFolder() = default;
    std::string m_strPath;
    int m_nHeld = -1;
};

// The prefixes of the work folders: a restore's or import's unpacked
// script, and the annual upload package.
inline constexpr const char kRestoreFolderPrefix[] = "zc";
inline constexpr const char kReportFolderPrefix[] = "zkreport";

// Removes the work folders that killed runs of earlier processes left in
// the temporary folder (at the host's start).
TESSILON_API void RemoveWorkLeftovers();

// Unpacks the gzip file source into target. With header set the first
// bytes of the content must equal it, letters compared without case, and
// are not copied. 1 on success; otherwise 0 with the message in error
// ("文件不能打开：%s", "文件不是本系统导出的数据文件：%s",
// "文件不是完整的gzip文件：%s"; a failed write of target gives target and
// the system's reason, "<target>: <reason>") and target removed.
TESSILON_API int UnpackGzipFile(const std::string& source, const std::string& target, const std::string& header,
                                std::string& error);

}  // namespace Tessilon
