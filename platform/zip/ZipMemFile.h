#pragma once

// An entry's bytes in memory, for CZipArchive::AddNewFile.

#include <cstddef>
#include <string>

#include "platform/Export.h"

class PLATFORM_API CZipMemFile {
public:
    // growBy is the old library's growth step; memory grows as needed.
    explicit CZipMemFile(std::size_t growBy = 1024);

    void Write(const void* data, std::size_t size);
    void Close() {}
    std::size_t GetLength() const { return m_data.size(); }
    const std::string& Data() const { return m_data; }

private:
    std::string m_data;
};
