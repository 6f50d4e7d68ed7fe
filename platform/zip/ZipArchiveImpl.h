#pragma once

// The state of a CZipArchive, shared by its writing and reading halves.

#include <sys/types.h>
#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/zip/ZipArchive.h"

class CZipActionCallback;

struct CZipArchive::Impl {
    // One entry of an archive being written; bytes are read at Close.
    struct Pending {
        std::string name;  // GBK bytes, "/" separated
        std::string path;  // the file on disk, empty for memory and folders
        std::string data;  // the bytes of a memory entry
        bool memory = false;
        bool folder = false;
        bool asGiven = false;  // a folder entry named without a trailing "/"
        int level = -1;
    };

    zip_t* reader = nullptr;
    bool writing = false;
    std::string target;
    // A fresh folder beside the target, held while the archive is written
    // (TempLeftovers), and the file in it that Close fills: libzip's own
    // temporary file goes beside that, so a killed write leaves one name.
    std::string tempFolder;
    int tempFolderFd = -1;
    std::string temp;
    int mode = -1;     // the mode of a file already at the target, else -1
    std::vector<Pending> entries;
    CZipActionCallback* callback = nullptr;
    int mask = 0;
    // Reading: the folders extractions of this opening made (device and
    // inode), where no earlier extraction can have left a temporary file,
    // and the mode of new files, read once.
    std::set<std::pair<dev_t, ino_t>> madeFolders;
    int newFileMode = -1;
    // The folder of SetPrivateFolder.
    std::optional<std::pair<dev_t, ino_t>> privateFolder;
    // Extracting into the private folder: the folder the last file went
    // into, held open, under the folder as given and its parts joined by
    // "/", and whether this opening made it. An archive lists the files of
    // a folder one after another, and nobody else changes a private folder,
    // so the next file of that folder needs no walk down to it.
    int privateDirFd = -1;
    std::string privateDirKey;
    bool privateDirFresh = false;
    // The block entries are read through, kept from entry to entry.
    std::vector<char> readBuffer;

    void DropPrivateDir()
    {
        if (privateDirFd >= 0)
            ::close(privateDirFd);
        privateDirFd = -1;
        privateDirKey.clear();
    }

    // The callback when it wants actions of type, else null.
    CZipActionCallback* CallbackFor(int type) const { return callback && (mask & type) ? callback : nullptr; }
};

// libzip's text for an error code.
std::string ZipCodeText(int code);
// Clears the UTF-8 flag that libzip set on names in the archive at path;
// false when the file could not be read or written as expected.
bool ZipClearUtf8Flags(const std::string& path);
// The mode a new file gets from the process's umask.
mode_t ZipNewFileMode();
// The text of the archive's last error.
std::string ZipArchiveErrorText(zip_t* archive);
