#pragma once

// The file an export writes: first a temporary file in the target's folder,
// which becomes the target only once the workbook in it is complete. Then
// the old target goes to the trash and the new file is renamed into place;
// a failure or a cancel removes the temporary file and leaves the old target
// as it was.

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
    // Trashes the old target and renames the temporary file into its place.
    bool Commit(std::string& error);
    void Discard();

private:
    std::string m_target;
    std::string m_temp;
    int m_fd = -1;
};

}  // namespace Xlsx
