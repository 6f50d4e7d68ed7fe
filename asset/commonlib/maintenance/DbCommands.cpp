/*
 * Builds the runners that back up, restore, initialise, export and import a MySQL database through
 * the command-line tools. A command checks names and settings first, then prepares files, and
 * hands over a ToolRedirect only when everything is ready; earlier exits report the reason and
 * return null. Dumps flow from the tool through a sink into a gzip file that is kept or dropped at
 * the end. Scripts are loaded into a stage, which ToolRedirect::Run swaps in after a successful
 * run.
 */
#include "asset/commonlib/maintenance/DbCommands.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "asset/commonlib/maintenance/ExportStatements.h"
#include "asset/commonlib/maintenance/StageScript.h"
#include "common/config/Config.h"
#include "common/fileutil/FileUtil.h"
#include "platform/text/Format.h"

namespace Tessilon {

namespace {

// The local line's own character set, and the one peers of old
// installations read and write.
constexpr const char kCommandsOwnCharset[] = "utf8mb4";
// NewDump also compares its charset with this value to decide whether the runner must treat the
// tool's text as GBK.
constexpr const char kCommandsPeerCharset[] = "gbk";

}  // namespace

// The order matters. The option file with the password goes as soon as the tool has ended;
// m_finish comes before the stage, since it may turn a success into a failure and so prevent the
// swap; the folder with the script goes last.
int ToolRedirect::Run()
{
    int result = CRedirect::Run();
    m_pOptionFile.reset();
    if (m_finish)
        result = m_finish(result);
    if (m_pStage) {
        std::string error;
        // Only a result of 0 commits. After any other result the stage is released uncommitted,
        // and the tool's own result is returned.
        if (result == 0 && !m_pStage->Commit(error)) {
            AppendText((error + "\n").c_str());
            result = kNotSwapped;
        }
        m_pStage.reset();
    }
    m_pFolder.reset();
    return result;
}

std::vector<std::string> SplitTableList(const std::string& tables)
{
    std::vector<std::string> names;
    std::string name;
    // The added blank ends the last name, which would otherwise never be pushed. Empty names are
    // skipped, so "a,, b" gives "a" and "b".
    for (char c : tables + " ") {
        if (c == ' ' || c == ',' || c == '\t') {
            if (!name.empty())
                names.push_back(name);
            name.clear();
        } else {
            name += c;
        }
    }
    return names;
}

CommandSql::CommandSql(const char* text)
{
    Config config;
    GetAppConfig(&config);
    // The text given by the caller is only the fallback for a root path missing from the
    // configuration.
    m_settings.root = TrimToolRoot(config.GetString("mysql.rootpath", text ? text : ""));
    m_settings.host = config.GetString("host", "localhost");
    m_settings.port = config.GetString("port", "3306");
    m_settings.user = config.GetString("user", "mysql");
    m_settings.password = MysqlppConnectionManager::PlainPassword(config.GetString("password", ""));
    m_settings.database = config.GetString("database", "viredo");
}

CommandSql::~CommandSql() = default;

void CommandSql::Report(const std::string& text)
{
    AppendToEdit(m_pOutput, text + "\n");
}

bool CommandSql::GetSqlOptions(ToolRedirect& run, const std::string& program, const char* charset,
                               std::vector<std::string>& arguments)
{
    const std::string wrong = CheckToolSettings(m_settings);
    if (!wrong.empty()) {
        Report(wrong);
        return false;
    }
    if (!m_settings.password.empty()) {
        std::string error;
        // The runner holds the option file because the tool reads it after this method has
        // returned. Without a password none is made, and the argument builder gets a null pointer.
        run.m_pOptionFile = MysqlOptionFile::Create(m_settings.password, error);
        if (!run.m_pOptionFile) {
            Report(error);
            return false;
        }
    }
    // The child process must inherit the descriptor, under the number that ChildDescriptor gives,
    // for the option file to be readable there.
    if (run.m_pOptionFile)
        run.SetInheritedDescriptor(run.m_pOptionFile->Descriptor(), run.m_pOptionFile->ChildDescriptor());
    arguments = MysqlToolArguments(program, m_settings, charset, run.m_pOptionFile.get());
    return true;
}

// Appends the stage's name to the arguments, so the client works in the stage and not in the
// target. Call it after the options have been added, to keep the database name last.
bool CommandSql::Stage(ToolRedirect& run, const std::string& target, const std::vector<std::string>& copyTables,
                       std::vector<std::string>& arguments)
{
    auto stage = std::make_shared<StagedLoad>();
    std::string error;
    if (!stage->Prepare(m_settings, target, copyTables, error)) {
        Report(error);
        return false;
    }
    arguments.push_back(stage->StageName());
    // The runner gets the stage only once it is prepared, so a failed Prepare leaves nothing for
    // Run to commit.
    run.m_pStage = stage;
    return true;
}

// Needs a successful Stage call first, because it uses run.m_pStage without a test. The server's
// database names are fetched now, as they are what the script is checked against.
bool CommandSql::CheckStageScript(ToolRedirect& run, const std::string& script)
{
    std::vector<std::string> databases;
    std::string error;
    // Both scripts reach a client speaking the line's own character set.
    if (!run.m_pStage->ServerDatabases(databases, error) || !CheckStageScriptFile(script, false, databases, error)) {
        Report(error);
        return false;
    }
    return true;
}

CommandBackup::CommandBackup(const char* text, QPlainTextEdit* output, const char* tables)
    : CommandSql(text), m_sink(nullptr, output), m_strTables(tables ? tables : "")
{
    m_pOutput = output;
}

CRedirect* CommandBackup::NewCommand(const char* file)
{
    return NewDump(file, {}, kCommandsOwnCharset);
}

// The names are the database followed by its tables: database "viredo" with the list "a, b" gives
// "viredo", "a", "b", the order in which mysqldump expects them. All are checked before a runner
// or file is made. An empty list names no table and so dumps the whole database.
CRedirect* CommandBackup::NewDump(const char* file, const std::string& header, const char* charset)
{
    std::vector<std::string> names{m_settings.database};
    for (const std::string& table : SplitTableList(m_strTables))
        names.push_back(table);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string wrong = i == 0 ? CheckDatabaseName(names[i]) : CheckTableName(names[i]);
        if (!wrong.empty()) {
            Report(wrong);
            return nullptr;
        }
    }
    // The unique pointer frees the runner on every early return; release at the end passes it to
    // the caller.
    auto run = std::make_unique<ToolRedirect>(std::vector<std::string>{}, &m_sink);
    std::vector<std::string> arguments;
    if (!GetSqlOptions(*run, MysqlDumpPath(m_settings.root), charset, arguments))
        return nullptr;
    auto stream = std::make_shared<GzipDumpFile>();
    std::string error;
    if (!stream->Open(file ? file : "", error)) {
        Report(error);
        return nullptr;
    }
    *stream << header;
    m_pStream = stream;
    // The sink gets a plain pointer, so the stream must outlive its use there; m_finish detaches
    // it before closing.
    m_sink.SetStream(stream.get());
    arguments.insert(arguments.end(), names.begin(), names.end());
    run->SetArguments(std::move(arguments));
    run->SetRawOutput(&m_sink);
    if (std::string(charset) == kCommandsPeerCharset)
        run->SetEncoding(CRedirect::Encoding::Gbk);
    // The dump is renamed into place only when the tool succeeded and the
    // stream closed whole.
    run->m_finish = [this, stream](int result) {
        // The step uses the command's sink and output, so the command must outlive the run. The
        // stream is captured as a shared pointer and needs no such care.
        m_sink.SetStream(nullptr);
        std::string why;
        const bool kept = stream->Finish(result == 0, why);
        if (!kept)
            Report(why);
        // A tool failure keeps its own number: result 2 stays 2 whatever Finish says, while 0 with
        // a dump that was not kept becomes kDumpNotWritten.
        return result == 0 && !kept ? ToolRedirect::kDumpNotWritten : result;
    };
    return run.release();
}

CommandRestore::CommandRestore(const char* text, QPlainTextEdit* output) : CommandSql(text), m_sink(output)
{
    m_pOutput = output;
}

int CommandRestore::UnzipFile(const char* source, const std::string& target)
{
    std::string error;
    if (UnpackGzipFile(source ? source : "", target, {}, error))
        return 1;
    Report(error);
    return 0;
}

// Unpacks the dump into a private folder and feeds the script to the client as its input, with a
// stage as the database.
CRedirect* CommandRestore::NewCommand(const char* file)
{
    const std::string wrong = CheckDatabaseName(m_settings.database);
    if (!wrong.empty()) {
        Report(wrong);
        return nullptr;
    }
    auto run = std::make_unique<ToolRedirect>(std::vector<std::string>{}, &m_sink);
    std::vector<std::string> arguments;
    if (!GetSqlOptions(*run, MysqlClientPath(m_settings.root), kCommandsOwnCharset, arguments))
        return nullptr;
    for (std::string& option : MysqlScriptClientOptions())
        arguments.push_back(std::move(option));
    std::shared_ptr<PrivateWorkFolder> folder = PrivateWorkFolder::Create(kRestoreFolderPrefix);
    if (!folder) {
        Report(Format("产生临时文件错误，错误代码：%d", errno));
        return nullptr;
    }
    const std::string script = folder->Path() + "/restore.sql";
    // The order spares work on the server: a dump that cannot be unpacked ends here before a stage
    // is made. The script check comes last because it asks the stage for the server's databases.
    if (!UnzipFile(file, script) || !Stage(*run, m_settings.database, {}, arguments) ||
        !CheckStageScript(*run, script))
        return nullptr;
    run->SetArguments(std::move(arguments));
    // Without this the local pointer would be the folder's last holder and let go of it on return,
    // before the client has read the script.
    run->m_pFolder = folder;
    run->SetInputFile(script);
    return run.release();
}

CommandInitDB::CommandInitDB(const char* text, QPlainTextEdit* output) : CommandSql(text), m_sink(output)
{
    m_pOutput = output;
}

CRedirect* CommandInitDB::NewCommand(const char* file)
{
    const std::string script = file ? file : "";
    const std::string wrong = CheckDatabaseName(m_settings.database);
    if (!wrong.empty()) {
        Report(wrong);
        return nullptr;
    }
    // Opening the file once shows that it can be read before any stage is prepared. The descriptor
    // is closed at once, as the runner is given the path.
    const int probe = ::open(script.c_str(), O_RDONLY | O_CLOEXEC);
    if (probe < 0) {
        Report(Format("文件不能打开：%s", script.c_str()));
        return nullptr;
    }
    ::close(probe);
    auto run = std::make_unique<ToolRedirect>(std::vector<std::string>{}, &m_sink);
    std::vector<std::string> arguments;
    if (!GetSqlOptions(*run, MysqlClientPath(m_settings.root), kCommandsOwnCharset, arguments))
        return nullptr;
    for (std::string& option : MysqlScriptClientOptions())
        arguments.push_back(std::move(option));
    if (!Stage(*run, m_settings.database, {}, arguments) || !CheckStageScript(*run, script))
        return nullptr;
    run->SetArguments(std::move(arguments));
    run->SetInputFile(script);
    return run.release();
}

CommandExport::CommandExport(const char* text, QPlainTextEdit* output, const char* tables, const char* marker,
                             const char* extra)
    : CommandBackup(text, output, tables), m_strMarker(marker ? marker : ""), m_strExtra(extra ? extra : "")
{
}

CRedirect* CommandExport::NewCommand(const char* file)
{
    // CommandImport::UnzipFile looks for these same leading bytes, so the two must be changed
    // together.
    return NewDump(file, "-- " + m_strMarker, kCommandsPeerCharset);
}

// After a run that ended normally the stream is already closed and only the sink is detached.
// Finishing with false drops the incomplete file.
void CommandExport::CloseStream()
{
    if (m_pStream && m_pStream->IsOpen()) {
        std::string ignored;
        m_pStream->Finish(false, ignored);
    }
    m_sink.SetStream(nullptr);
}

CommandImport::CommandImport(const char* text, QPlainTextEdit* output, const char* marker, const char* targetDatabase,
                             const char* extra)
    : CommandSql(text),
      m_sink(output),
      m_strMarker(marker ? marker : ""),
      m_strTargetDatabase(targetDatabase ? targetDatabase : ""),
      m_strExtra(extra ? extra : "")
{
    m_pOutput = output;
}

int CommandImport::UnzipFile(const char* source, const std::string& target, bool checkOnly,
                             std::vector<std::string>* addedTo)
{
    std::string error;
    if (!UnpackGzipFile(source ? source : "", target, "-- " + m_strMarker, error)) {
        Report(error);
        return 0;
    }
    // The header has been tested during unpacking, so the unpacked copy has served its purpose and
    // is removed without a look at its statements.
    if (checkOnly) {
        ::unlink(target.c_str());
        return 1;
    }
    if (!CheckExportFile(target, true, error, addedTo)) {
        ::unlink(target.c_str());
        Report(error);
        return 0;
    }
    return 1;
}

// Loads into the database given to the constructor, not the configured one. The script is GBK, as
// CommandExport writes it, and its statements are checked inside UnzipFile instead of by
// CheckStageScript.
CRedirect* CommandImport::NewCommand(const char* file)
{
    const std::string wrong = CheckDatabaseName(m_strTargetDatabase);
    if (!wrong.empty()) {
        Report(wrong);
        return nullptr;
    }
    auto run = std::make_unique<ToolRedirect>(std::vector<std::string>{}, &m_sink);
    std::vector<std::string> arguments;
    if (!GetSqlOptions(*run, MysqlClientPath(m_settings.root), kCommandsPeerCharset, arguments))
        return nullptr;
    for (std::string& option : MysqlScriptClientOptions())
        arguments.push_back(std::move(option));
    std::shared_ptr<PrivateWorkFolder> folder = PrivateWorkFolder::Create(kRestoreFolderPrefix);
    if (!folder) {
        // errno is read straight after the failed creation, before another call can change it.
        Report(Format("产生临时文件错误，错误代码：%d", errno));
        return nullptr;
    }
    const std::string script = folder->Path() + "/import.sql";
    // The tables the file adds to are loaded as copies of this database's.
    std::vector<std::string> addedTo;
    // UnzipFile must run first, since it fills addedTo, which Stage then reads. A file that
    // inserts into a table without creating it thus finds a copy of that table in the stage.
    if (!UnzipFile(file, script, false, &addedTo) || !Stage(*run, m_strTargetDatabase, addedTo, arguments))
        return nullptr;
    run->SetArguments(std::move(arguments));
    run->m_pFolder = folder;
    run->SetInputFile(script);
    run->SetEncoding(CRedirect::Encoding::Gbk);
    return run.release();
}

}  // namespace Tessilon
