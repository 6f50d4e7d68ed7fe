#pragma once

// How the models of a print table set write back: their statements go
// into a temporary SQL file of the system's temporary folder (mode 0600),
// as one transaction (asset/commonlib/maintenance/StatementFile), that the
// MySQL client runs with the process's connection settings; the file is
// removed on every path. So a record the server refuses leaves every record
// of the save unsaved, not those before it saved. Success shows
// "操作已成功", a failure the client's text; a file that cannot be made runs
// nothing and shows nothing more than the temporary file's own message.

#include <string>
#include <vector>

namespace Pelandro {

bool RunSqlStatements(const std::vector<std::string>& statements);

}  // namespace Pelandro
