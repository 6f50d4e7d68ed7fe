#pragma once

// Which files and sub-folders of a task folder belong to the task when it is
// backed up or packed. Both rules come from the application settings
// ("global.properties"): "taskroot.include.filetype", a comma list of file
// extensions, and "taskroot.include.folder", a comma list of sub-folder
// names. With no extension listed every file belongs to the task.

#include <string>
#include <vector>

#include "report/ReportExport.h"

class IProperties;

class REPORT_API DfFhTaskFile {
public:
    DfFhTaskFile() = default;

    // Reads both lists: a tab is dropped, a comma ends an entry, an empty
    // entry is passed over; extensions are lower-cased, folder names kept as
    // written (blanks are part of an entry). The integer has no effect.
    void Init(const IProperties* settings, int flags);

    // An extension without its dot.
    bool IsValidTaskFile(const std::string& extension) const;
    // Exact, case-sensitive; an empty folder list accepts no folder.
    bool IsValidTaskFolder(const std::string& name) const;

    // The full paths of the files and sub-folders directly inside root that
    // belong to the task, in the order the file system lists them. A folder
    // listed with a trailing separator ("data\" or "data/") is given with a
    // trailing '/'. A link is judged as a file by its own name.
    void GetFilesAndFolder(const std::string& root, std::vector<std::string>& out) const;

private:
    enum { kBothLists = 0, kAnyFile = 1 };

    int m_nIncludeMode = kBothLists;
    std::vector<std::string> m_fileTypes;
    std::vector<std::string> m_folders;
};
