#pragma once

// The entries of an archive that the zip worker of both lines writes, from
// the caller's list: element 0 names an optional root, the others files or
// folders, a folder given with a trailing "/" or "\" expanded with its whole
// content. Within the list and within every folder, files come first, then
// each sub-folder followed by its content, each sorted by the GBK bytes of
// its name. Links are neither followed nor stored, except that with
// linkedFilesInside set (a task backup) a link that resolves to a regular
// file lying inside that folder is stored as that file; elements that do
// not exist are skipped.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace ZipWorker {

struct ZipEntry {
    std::string name;  // in the archive, "/" between parts
    std::string path;  // on disk
    bool folder = false;
    std::uint64_t size = 0;  // 0 for folders
};

struct ZipEntryList {
    std::string rootName;  // empty: no root
    std::string rootPath;
    std::vector<ZipEntry> entries;
    std::uint64_t total = 0;  // bytes of all entries
};

// Fills list from sources; false with error set (the text after
// "压缩文件失败： ") when a folder cannot be listed, or with error empty
// when abort was raised on the way.
bool CollectZipEntries(const std::vector<std::string>& sources, bool recurse, const std::atomic<bool>& abort,
                       ZipEntryList& list, std::string& error, const std::string& linkedFilesInside = {});

} // namespace ZipWorker
