#pragma once

// The byte interface under the table and memo files. DfDbaseFile does all its
// file work through a DfStorage, so that tests run it on memory
// (DfMemoryStorage) and the files themselves are one small implementation.
//
// Failures of reading, writing or resizing an open file throw FileException;
// a short read at the end of a file is no failure (ReadAt returns the count).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/DbfExport.h"
#include "platform/fs/FileException.h"

DBF_CORE_BEGIN

// One file opened for reading and writing without sharing; closing (the
// destructor) releases it.
class DBF_API DfStream {
public:
    virtual ~DfStream();

    // Reads up to size bytes at offset; returns how many were read, fewer
    // only at the end of the file.
    virtual std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t size) = 0;
    // Writes all bytes at offset, extending the file when needed.
    virtual void WriteAt(std::uint64_t offset, const void* data, std::size_t size) = 0;
    virtual std::uint64_t GetLength() = 0;
    virtual void SetLength(std::uint64_t length) = 0;
    // Hands written bytes to the disk.
    virtual void Flush() = 0;
};

class DBF_API DfStorage {
public:
    virtual ~DfStorage();

    // Opens an existing file for reading and writing without sharing: a
    // second opener, in this process or another, fails while the first holds
    // it. On failure returns null and sets cause (fileNotFound, accessDenied,
    // sharingViolation, ...).
    virtual std::unique_ptr<DfStream> OpenExclusive(const std::string& path, FileException::Cause& cause) = 0;

    // The path of the existing file that equals path or differs from it only
    // in the case of its name; empty when there is none.
    virtual std::string Find(const std::string& path) = 0;

    // Creates the file, or replaces an existing one, with the given bytes:
    // written to a temporary name, flushed and renamed, so that a failure
    // leaves the old file. Fails, leaving it, while another opener holds it.
    // A successful save removes the temporary files (".<name>.XXXXXX") that
    // saves of the same file left when they were killed.
    virtual bool Replace(const std::string& path, std::string_view bytes, std::string& error) = 0;

    // One file of a ReplaceTogether: its path and its new bytes.
    struct Image {
        std::string path;
        std::string_view bytes;
    };
    // Replaces files that belong together (a table and its memo file): every
    // file is written to a temporary name first, and only when all of them
    // are written are they renamed, in the given order; when a rename fails,
    // the files that the earlier ones replaced are put back. A failure
    // leaves every file as it was; none is replaced while another opener
    // holds it. failed receives the path of the file that failed. Stale
    // temporary files go as with Replace.
    virtual bool ReplaceTogether(const std::vector<Image>& files, std::string& failed, std::string& error) = 0;

    // The storage on the file system (files locked with flock).
    static DfStorage& Files();
};

DBF_CORE_END
