#pragma once

// The floppy drives of a site. It names the mount folders of its drives A
// and B in the global settings "tb.floppy.a" and "tb.floppy.b"; a path
// inside one of them is a floppy target, whose files go onto disks the user
// changes in between. The TB exports and the upload file of libRavmuth.so
// meet the same rule. Tests put a fake drive in place of the mounted one.

#include <cstdint>
#include <string>

class Config;

class IFloppyDrive {
public:
    virtual ~IFloppyDrive() = default;
    // Whether a disk is in the drive whose mount folder is root.
    virtual bool IsPresent(const std::string& root) = 0;
    virtual std::uint64_t FreeBytes(const std::string& root) = 0;
};

// A drive mounted at a folder: present when the folder is a mount point,
// free bytes as statvfs reports them.
class CMountedFloppyDrive : public IFloppyDrive {
public:
    bool IsPresent(const std::string& root) override;
    std::uint64_t FreeBytes(const std::string& root) override;
};

// The mount folder of the floppy drive that holds target (resolved), or
// empty when target lies on no drive the settings name.
std::string FloppyRoot(const Config* global, const std::string& target);
