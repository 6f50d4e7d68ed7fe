/*
 * Feeds a script file to the MySQL client as a child process and judges the run by exit status and
 * output together. Execute gathers and checks the connection settings, hands over a password
 * through an option file's descriptor, and reads the result from a sink that gathers the client's
 * text piece by piece.
 */
#include "asset/commonlib/maintenance/ExecuteSqlFile.h"

#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "asset/commonlib/maintenance/DbCommands.h"
#include "asset/commonlib/maintenance/MysqlTools.h"
#include "table/IProperties.h"

namespace Tessilon {

namespace {

// The client writes an error's number and its text in two pieces, so the
// last piece alone can lose the number: the run's output is kept whole (its
// last 64 KB).
class SqlFileOutput : public OutputFileStream {
public:
    void Write(const char* text) override
    {
        m_strAll += text;
        if (m_strAll.size() > 65536) {
            // With 65540 bytes the cut starts at 4; if that byte continues a UTF-8 character, it
            // moves on to the next character's first byte.
            std::size_t cut = m_strAll.size() - 65536;
            while (cut < m_strAll.size() && (static_cast<unsigned char>(m_strAll[cut]) & 0xC0) == 0x80)
                ++cut;  // never inside a character
            m_strAll.erase(0, cut);
        }
        // Passes the whole kept text each time, so that LastOutput is more than the newest piece.
        OutputFileStream::Write(m_strAll.c_str());
    }

private:
    std::string m_strAll;
};

}  // namespace

ExecuteSqlFile::~ExecuteSqlFile() = default;

bool ExecuteSqlFile::Execute(const char* file, IProperties* settings, std::string& error)
{
    error.clear();
    // Declared outside the branch because settings may point to it until the end of the method.
    Properties managers;
    if (!settings) {
        MysqlppConnectionManager::GetInstance()->CopySettings(managers);
        settings = &managers;
    }
    MysqlToolSettings tool;
    tool.host = settings->GetString("host", "localhost");
    tool.port = settings->GetString("port", "3306");
    tool.user = settings->GetString("user", "mysql");
    tool.password = MysqlppConnectionManager::PlainPassword(settings->GetString("password", ""));
    tool.database = settings->GetString("database", "quellix");
    tool.root = TrimToolRoot(settings->GetString("mysql.rootpath", ""));
    // The first complaint wins, and it comes before an option file is made or a process started.
    for (const std::string& wrong : {CheckToolSettings(tool), CheckDatabaseName(tool.database)}) {
        if (!wrong.empty()) {
            error = wrong;
            return false;
        }
    }
    std::unique_ptr<MysqlOptionFile> options;
    // Without a password no option file exists, and the argument builder gets null.
    if (!tool.password.empty()) {
        options = MysqlOptionFile::Create(tool.password, error);
        if (!options)
            return false;
    }
    std::vector<std::string> arguments = MysqlToolArguments(MysqlClientPath(tool.root), tool, "utf8mb4", options.get());
    arguments.push_back(tool.database);
    SqlFileOutput sink;
    CRedirect run(std::move(arguments), &sink);
    run.SetInputFile(file ? file : "");
    if (options)
        run.SetInheritedDescriptor(options->Descriptor(), options->ChildDescriptor());
    run.SetSleepInterval(m_nSleepInterval);
    const int result = run.Run();
    // Released only after Run has returned, since the client uses its descriptor during the run.
    options.reset();
    if (result == 0 && sink.LastOutput().empty())
        return true;
    error = sink.LastOutput().empty() ? sink.LastError() : sink.LastOutput();
    return false;
}

}  // namespace Tessilon
