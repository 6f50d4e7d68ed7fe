#pragma once

// The callbacks an archive calls. CZipCallback has one call, Notify, which
// answers false to make the archive stop; the disk-change callbacks of the
// writers derive from it directly (ZipPlatform::IsDriveRemovable is false
// everywhere, so no archive asks them; they are called by tests and by a
// spanning layer if one is ever written).
//
// CZipActionCallback is the progress callback of one archive operation per
// entry: Init when an entry starts, SetTotal with its size, the call
// operator with each block done (it counts and calls Notify with the
// block), CallbackEnd when the entry is complete. The callbacks run on the
// thread that closes (or extracts from) the archive.

#include <cstdint>
#include <string>

#include "platform/Export.h"

class PLATFORM_API CZipCallback {
public:
    virtual ~CZipCallback();
    // For a disk change: the code of the reason (> 0 bytes needed, -2 a
    // file exists, -3 write protected, -4 cannot create); for an action
    // callback: the bytes of the block just done. False stops the archive.
    virtual bool Notify(std::int64_t code) = 0;

    // The file concerned (a disk change: the file that exists) and the
    // number of the disk needed.
    std::string m_szExternalFile;
    int m_uDiskNeeded = 0;
};

class PLATFORM_API CZipActionCallback : public CZipCallback {
public:
    // The action types; a mask of them selects what a callback is told.
    enum CallbackType : int {
        cbNothing = 0x0000,
        cbAdd = 0x0001,
        cbAddTmp = 0x0002,
        cbAddStore = 0x0004,
        cbExtract = 0x0008,
        cbDeleteCnt = 0x0010,
        cbDelete = 0x0020,
        cbTest = 0x0040,
        cbSave = 0x0080,
        cbGetFromArchive = 0x0100,
        cbRename = 0x0200,
        cbReplace = 0x0400,
        cbAll = 0x07FF,
    };

    // Stores both names and starts the entry's count at zero.
    virtual void Init(const char* fileInArchive = nullptr, const char* externalFile = nullptr);
    virtual void SetTotal(std::uint64_t total);
    virtual void CallbackEnd();
    // Adds the block to the count and asks Notify.
    virtual bool operator()(std::uint64_t block);

    int m_iType = cbNothing;
    std::uint64_t m_uTotalToProcess = 0;
    std::uint64_t m_uProcessed = 0;
    std::string m_szFileInZip;
};
