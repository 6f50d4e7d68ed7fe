#pragma once

// The floppy drives of the TB disk sets. A site names the mount folders of
// its drives A and B in the global settings "tb.floppy.a" and "tb.floppy.b";
// a save path inside one of them is a floppy target and its files are
// spread over numbered disks. Tests put a fake drive in place of the
// mounted one.

#include <cstdint>
#include <string>

class Config;

class ITbDiskDrive {
public:
    virtual ~ITbDiskDrive() = default;
    // Whether a disk is in the drive whose mount folder is root.
    virtual bool IsPresent(const std::string& root) = 0;
    virtual std::uint64_t FreeBytes(const std::string& root) = 0;
    // The exchange data one disk takes.
    virtual std::uint64_t Capacity() const = 0;
};

// A drive mounted at a folder: present when the folder is a mount point,
// free bytes as statvfs reports them, 1 MiB of data per disk.
class CMountedTbDiskDrive : public ITbDiskDrive {
public:
    bool IsPresent(const std::string& root) override;
    std::uint64_t FreeBytes(const std::string& root) override;
    std::uint64_t Capacity() const override { return 1048576; }
};

// The mount folder of the floppy drive that holds target (resolved), or
// empty when target lies on no drive the settings name.
std::string TbFloppyRoot(const Config* global, const std::string& target);
