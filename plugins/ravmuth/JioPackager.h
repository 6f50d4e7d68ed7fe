#pragma once

// The ".jio" upload file of the other vendor: a zip package of the
// converted DBF tables (and the period's attachments), cut into parts of a
// disk's size when asked, each part with a header record in front that
// carries the vendor's task information, then copied into the output
// folder. AppendCheckTrailer puts the vendor's check trailer at the end of
// a DBF table before it is packed.

#include <cstdint>
#include <string>
#include <vector>

class Config;
class IFloppyDrive;

namespace ZvTemplate {
class CPercentProgressBar;
class CPropertiesReader;
}

namespace Ravmuth {

// The values of the check trailer, settings of the deployment (the
// receiving software checks them); the defaults are this project's.
struct CheckTrailerSettings {
    std::string tableName = "jiocheck.tab";
    std::uint32_t marker = 0x314F494A;  // "JIO1"
    std::uint32_t constant = 0;
    std::uint32_t seed = 0xFFFFFFFF;
    bool startAtEnd = false;  // "end-4096": else the DBF header length
    // From "check.table", "check.marker", "check.constant", "check.seed"
    // and "check.start"; false when a value cannot be read.
    bool Read(const ZvTemplate::CPropertiesReader& settings);
};

// The first 1024 bytes of the check-table file as 256 words; false when the
// file is missing or shorter.
bool ReadCheckTable(const std::string& path, std::vector<std::uint32_t>& table);
// The check value over a DBF file's bytes (the rule of the settings).
std::uint32_t ComputeCheckValue(const std::string& bytes, const std::vector<std::uint32_t>& table,
                                const CheckTrailerSettings& settings);
// Appends the 16-byte trailer (marker, constant, check value, zero) to the
// DBF file; a table with no records is left as it is. False when the check
// table or the file cannot be read or the append fails.
bool AppendCheckTrailer(const std::string& file, const std::string& tablePath,
                        const CheckTrailerSettings& settings = {});

class CJioPackager {
public:
    static constexpr std::size_t kBlock = 65536;
    static constexpr std::size_t kHeaderLength = 86;

    CJioPackager() = default;
    // The floppy drives the copy knows: global names their mount folders
    // (common/config/FloppyDrive.h), drive tells whether a disk is in and
    // its free space. Without them the copy reads the client's
    // global.properties and asks the mounted drive.
    CJioPackager(const Config* global, IFloppyDrive* drive) : m_global(global), m_drive(drive) {}

    // Packs the data folder under dataName and, when docName is not empty,
    // the attachment folder under docName. 1, or 0 after "压缩文件失败： %s".
    int PackFolders(const std::string& dataName, const std::string& dataPath, const std::string& docName,
                    const std::string& docPath, const std::string& packagePath,
                    ZvTemplate::CPercentProgressBar* progress) const;
    // Cuts the only file of the list into parts of the capacity rounded
    // down to whole 64 KiB blocks ("X.jio", "X.001", ...). A file not larger
    // than the capacity stays whole. False, with the package as it was and
    // no part left, when a part cannot be written or the capacity holds no
    // whole block.
    bool SplitFile(std::vector<std::string>& files, std::uint64_t capacity) const;
    // Puts the header record in front of every file of the list; 1, or 0
    // when a file or the head file cannot be read or written.
    int AddHeaders(const std::vector<std::string>& files, const std::string& headFile) const;
    // The record for the head file's text and the total length; empty when
    // the head file cannot be read.
    std::vector<unsigned char> BuildHeaderRecord(const std::string& headFile, std::uint32_t totalLow,
                                                 std::uint32_t totalHigh) const;
    // Copies every file into the folder (a file already there is replaced).
    // A folder on a floppy drive takes one file per disk: the user is asked
    // for each disk in turn (Cancel: 0), and a disk that is missing, too
    // full or fails the copy is asked for again. Elsewhere the files arrive
    // all or none, with the parts of a former delivery beyond the new count
    // removed (JioDelivery.h); a failure delivers nothing and asks whether
    // to go on: 0 when the user says no. copied, when given, gets the
    // destinations written.
    int CopyToTarget(const std::vector<std::string>& files, const std::string& targetFolder,
                     std::vector<std::string>* copied = nullptr) const;
    // The question of a floppy target before file index (from 1) of count.
    static std::string DiskPrompt(int count, int index);

private:
    // Copies file to destination through a temporary file beside it; the
    // errno of the failure, else 0.
    static int CopyOne(const std::string& file, const std::string& destination);
    // The floppy branch of CopyToTarget, root the drive's mount folder.
    int CopyToDisks(const std::vector<std::string>& files, const std::string& folder, const std::string& root,
                    IFloppyDrive& drive, std::vector<std::string>* copied) const;

    const Config* m_global = nullptr;
    IFloppyDrive* m_drive = nullptr;
};

}  // namespace Ravmuth
