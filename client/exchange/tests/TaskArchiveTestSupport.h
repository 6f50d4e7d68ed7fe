#pragma once

// Archives for the task-archive tests, written by libzip as a peer would:
// each entry a name with its bytes; a name ending in "/" is a folder entry;
// link entries are marked as Unix links.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

struct TaskZipEntry {
    std::string name;
    std::string bytes;
    bool link = false;
};

inline void WriteTaskZip(const std::string& path, const std::vector<TaskZipEntry>& entries)
{
    if (entries.empty()) {  // libzip writes no file for an empty archive
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        const unsigned char end[22] = {0x50, 0x4B, 0x05, 0x06};
        std::fwrite(end, 1, sizeof end, file);
        std::fclose(file);
        return;
    }
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const TaskZipEntry& entry : entries) {
        zip_int64_t index = -1;
        if (!entry.name.empty() && entry.name.back() == '/' && !entry.link) {
            index = zip_dir_add(z, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* source = zip_source_buffer(z, entry.bytes.data(), entry.bytes.size(), 0);
            index = zip_file_add(z, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        }
        ASSERT_GE(index, 0) << entry.name;
        if (entry.link)
            zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             (S_IFLNK | 0777u) << 16);
    }
    ASSERT_EQ(zip_close(z), 0);
}

// The names below folder, relative and sorted, "/" after folders.
inline std::vector<std::string> TreeOf(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::string name = std::filesystem::relative(it->path(), folder).string();
        if (it->is_directory())
            name += "/";
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}
