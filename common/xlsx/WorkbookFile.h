#pragma once

// The file an export writes: first a temporary file in the target's folder,
// which becomes the target only once the workbook in it is complete. Then
// the new file is renamed over the old target, whose content goes to the
// trash through a second name taken before; a failure or a cancel removes
// the temporary file and leaves the old target as it was. A kill at any
// step leaves the old or the new workbook at the path, and the temporary
// names that the next save of the target removes.

#include <string>

namespace Xlsx {

// An existing target that cannot be opened for reading or on which another
// process holds a lock.
bool IsFileInUse(const std::string& path);

class WorkbookFile {
public:
    explicit WorkbookFile(std::string target);
    ~WorkbookFile();  // removes the temporary file unless committed
    WorkbookFile(const WorkbookFile&) = delete;
    WorkbookFile& operator=(const WorkbookFile&) = delete;

    // Makes the temporary file; false with the reason when it cannot.
    bool Begin(std::string& error);
    const std::string& TempPath() const { return m_temp; }
    // Renames the temporary file over the target and trashes the old one.
    bool Commit(std::string& error);
    void Discard();

private:
    std::string m_target;
    std::string m_temp;
    int m_fd = -1;
};

}  // namespace Xlsx
