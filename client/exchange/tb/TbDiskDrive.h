#pragma once

// The floppy drives of the TB disk sets (common/config/FloppyDrive.h): a
// save path inside a drive's mount folder is a floppy target and its files
// are spread over numbered disks of a fixed capacity. Tests put a fake
// drive in place of the mounted one.

#include <cstdint>
#include <string>

#include "common/config/FloppyDrive.h"

class ITbDiskDrive : public IFloppyDrive {
public:
    // The exchange data one disk takes.
    virtual std::uint64_t Capacity() const = 0;
};

// The mounted drive, 1 MiB of data per disk.
class CMountedTbDiskDrive : public ITbDiskDrive {
public:
    bool IsPresent(const std::string& root) override { return m_drive.IsPresent(root); }
    std::uint64_t FreeBytes(const std::string& root) override { return m_drive.FreeBytes(root); }
    std::uint64_t Capacity() const override { return 1048576; }

private:
    CMountedFloppyDrive m_drive;
};
