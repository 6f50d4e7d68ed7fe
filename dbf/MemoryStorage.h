#pragma once

// Files in memory, for tests: the same locking and replacing rules as the
// file system, and switches that make writes fail, so that corruption,
// truncation and disk-full cases are cheap to set up.

#include <map>
#include <memory>
#include <string>

#include "dbf/DbfStorage.h"

DBF_CORE_BEGIN

class DBF_API DfMemoryStorage : public DfStorage {
public:
    DfMemoryStorage();
    ~DfMemoryStorage() override;

    std::unique_ptr<DfStream> OpenExclusive(const std::string& path, FileException::Cause& cause) override;
    std::string Find(const std::string& path) override;
    bool Replace(const std::string& path, std::string_view bytes, std::string& error) override;
    bool ReplaceTogether(const std::vector<Image>& files, std::string& failed, std::string& error) override;

    // Direct access to the content, bypassing locks.
    void SetFile(const std::string& path, std::string bytes);
    bool HasFile(const std::string& path) const;
    // The content of a file; empty when there is none.
    std::string GetFile(const std::string& path) const;
    void RemoveFile(const std::string& path);

    // While set, writes to open files throw FileException(diskFull) and
    // Replace fails: the medium is full.
    void SetWriteFailure(bool fail);
    // Counts the writes to open files and the replacements since the last call.
    int TakeWriteCount();

    struct Entry;

private:
    std::map<std::string, std::shared_ptr<Entry>> m_files;
    bool m_writeFailure = false;
    int m_writeCount = 0;
    friend class DfMemoryStream;
};

DBF_CORE_END
