#pragma once

// What every run of the MySQL command-line tools shares: where the tools
// are, the checks on the connection settings before anything starts, the
// private option file that carries the password (never the argument
// vector), and the option elements in their fixed order.

#include <memory>
#include <string>
#include <vector>

#include "asset/commonlib/TessilonExport.h"

namespace Tessilon {

struct TESSILON_API MysqlToolSettings {
    std::string root;      // "mysql.rootpath", trimmed
    std::string host = "localhost";
    std::string port = "3306";
    std::string user = "mysql";
    std::string password;  // the clear password
    std::string database;
};

// The root without its trailing "/" and "\", every "\" read as "/".
TESSILON_API std::string TrimToolRoot(std::string root);

// The program to start: the bare name (found on PATH) for an empty root,
// else "<root>/bin/<name>", or "<root>/bin/<fallback>" when only that
// exists.
TESSILON_API std::string MysqlToolPath(const std::string& root, const char* name, const char* fallback);
inline std::string MysqlClientPath(const std::string& root) { return MysqlToolPath(root, "mariadb", "mysql"); }
inline std::string MysqlDumpPath(const std::string& root) { return MysqlToolPath(root, "mariadb-dump", "mysqldump"); }

// Empty when the settings may reach a tool, else the message: a port that
// is no number from 1 to 65535, a host or user beginning with "-".
TESSILON_API std::string CheckToolSettings(const MysqlToolSettings& settings);
// Empty, or "数据库名称不合法：%s" / "表名不合法：%s" for a name that is
// empty, begins with "-" or holds a control character.
TESSILON_API std::string CheckDatabaseName(const std::string& name);
TESSILON_API std::string CheckTableName(const std::string& name);

// The client group holding the password, in an anonymous file of mode 0600
// (a memfd) that no folder names: it goes with the last descriptor, so a
// killed host leaves no password on disk. The tool inherits it as
// descriptor ChildDescriptor() and reads it by the name Path()
// ("/dev/fd/N"), which means that file only in the child.
class TESSILON_API MysqlOptionFile {
public:
    ~MysqlOptionFile();
    MysqlOptionFile(const MysqlOptionFile&) = delete;
    MysqlOptionFile& operator=(const MysqlOptionFile&) = delete;
    // Null with the reason in error when the file cannot be written.
    static std::unique_ptr<MysqlOptionFile> Create(const std::string& password, std::string& error);
    const std::string& Path() const { return m_strPath; }
    // The descriptor here, and its number in the child.
    int Descriptor() const { return m_nFd; }
    int ChildDescriptor() const { return m_nChildFd; }

private:
    MysqlOptionFile() = default;
    int m_nFd = -1;
    int m_nChildFd = 3;
    std::string m_strPath;
};

// The password as the option file's quoted value.
TESSILON_API std::string MysqlOptionValue(const std::string& password);

// The client's option that sets the session's sql_mode before the script
// runs, whatever the server's default: the modes MariaDB starts with, none
// of which changes where a quoted text ends, so the client, the server and
// the checks of a script (ScriptStatements.h) split it alike.
TESSILON_API std::string MysqlClientModeOption();

// The options every client run over a script of outside origin (a restore,
// an initialisation, an import) starts with: the fixed sql_mode above and
// "--sandbox", so that the client's own commands that reach the file system
// or a shell ("system", "tee", "pager", "source"), which no statement check
// of ours can tell from SQL at the start of a line, end the run with an
// error instead of acting.
TESSILON_API std::vector<std::string> MysqlScriptClientOptions();

// The program followed by the options: "--defaults-extra-file=<file>"
// first when there is one, "--default-character-set=<charset>", "--host=",
// "--port=", "--user=".
TESSILON_API std::vector<std::string> MysqlToolArguments(const std::string& program, const MysqlToolSettings& settings,
                                                         const char* charset, const MysqlOptionFile* optionFile);

}  // namespace Tessilon
