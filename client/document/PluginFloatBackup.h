#pragma once

// Copies of the DBF files whose rows a conversion deletes before its
// plug-in runs, kept in a folder of their own below the task's "temp"
// folder: each table (a path without extension, as the DBF library names
// it) with its record parts ("_<n>.dbf"), index and memo files. Restore puts each back over
// its original, through a temporary name in the original's folder and a
// rename, so no half-written table is left. The folder goes with the
// object.

#include <string>
#include <utility>
#include <vector>

class CPluginFloatBackup {
public:
    CPluginFloatBackup() = default;
    ~CPluginFloatBackup();
    CPluginFloatBackup(const CPluginFloatBackup&) = delete;
    CPluginFloatBackup& operator=(const CPluginFloatBackup&) = delete;

    // False after "保存文件%s失败!" with the file that could not be copied;
    // nothing is kept then.
    bool Save(const std::vector<std::string>& tables, const std::string& tempFolder);
    // False when a file could not be put back (the others still are).
    bool Restore();

private:
    void Discard();

    std::string m_strFolder;
    // Original path and copy.
    std::vector<std::pair<std::string, std::string>> m_files;
};
