/*
 * Runs a list of SQL statements by writing them to a temporary file and executing that file, then
 * tells the user how it ended.
 */
#include "asset/print/SqlFileRun.h"

#include <cstdio>

#include "asset/commonlib/maintenance/ExecuteSqlFile.h"
#include "asset/commonlib/maintenance/StatementFile.h"
#include "common/fileutil/TempFileName.h"
#include "platform/ui/MessageSink.h"

namespace Pelandro {

namespace {

// Removes the file whichever way the run ends.
class RemovedFile {
public:
    explicit RemovedFile(std::string path) : m_path(std::move(path)) {}
    ~RemovedFile() { std::remove(m_path.c_str()); }
    RemovedFile(const RemovedFile&) = delete;
    RemovedFile& operator=(const RemovedFile&) = delete;

private:
    std::string m_path;
};

}  // namespace

bool RunSqlStatements(const std::vector<std::string>& statements)
{
    const std::string file = CreateTempFileName("wz");
    // The only failure that returns without a message.
    if (file.empty())
        return false;
    // Set up before the writing, so a partly written file is removed too. `run` is declared later
    // and therefore destroyed before the file is removed.
    RemovedFile removed(file);
    std::string error;
    if (!Tessilon::WriteStatementFile(file, statements, error)) {
        MessageBox("不能写入文件:" + file, {}, MB_OK | MB_ICONSTOP);
        return false;
    }
    Tessilon::ExecuteSqlFile run;
    if (!run.Execute(file.c_str(), nullptr, error)) {
        MessageBox(error, {}, MB_OK | MB_ICONSTOP);
        return false;
    }
    MessageBox("操作已成功", {}, MB_OK | MB_ICONINFORMATION);
    return true;
}

}  // namespace Pelandro
