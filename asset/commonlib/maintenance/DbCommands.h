#pragma once

// The database commands of the run dialog: back up, restore, initialise,
// export part of the data and import it again, each through the MySQL
// command-line tools. A command turns the chosen file into one runner;
// what it refuses before anything runs (a bad setting, a file that cannot
// be read or made) is written into the output window and gives no runner.
//
// Connection settings come from config.properties of the program folder:
// "mysql.rootpath", "host", "port", "user", "password" (the stored form)
// and "database" ("viredo").

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "asset/commonlib/maintenance/DlgRun.h"
#include "asset/commonlib/maintenance/DumpFiles.h"
#include "asset/commonlib/maintenance/MysqlTools.h"
#include "asset/commonlib/maintenance/Redirect.h"
#include "asset/commonlib/maintenance/StagedLoad.h"

namespace Tessilon {

// A runner of one tool run that owns what the run needs: the option file
// (gone when the run ends), a private folder of an unpacked dump, the stage
// a script is loaded into (swapped in when the client succeeded, dropped
// otherwise), and the step that keeps or drops a dump file once the result
// is known.
class TESSILON_API ToolRedirect : public CRedirect {
public:
    using CRedirect::CRedirect;
    // The result when the tool succeeded but its dump could not be kept.
    static constexpr int kDumpNotWritten = -9;
    // The result when the client succeeded but its tables could not be
    // swapped in (the target is as it was).
    static constexpr int kNotSwapped = -10;

    int Run() override;

    std::shared_ptr<MysqlOptionFile> m_pOptionFile;
    std::shared_ptr<PrivateWorkFolder> m_pFolder;
    std::shared_ptr<StagedLoad> m_pStage;
    // Gets the run's result and gives the final one.
    std::function<int(int)> m_finish;
};

class TESSILON_API CommandSql : public CDlgRun::CommandRun {
public:
    explicit CommandSql(const char* text);
    CommandSql(const CommandSql&) = default;
    CommandSql& operator=(const CommandSql&) = default;
    ~CommandSql() override;

    // The program and its options (the option file first when there is a
    // password, made for this run and held by the runner). False with the
    // message in the output when the settings may not reach a tool.
    bool GetSqlOptions(ToolRedirect& run, const std::string& program, const char* charset,
                       std::vector<std::string>& arguments);
    const MysqlToolSettings& Settings() const { return m_settings; }

protected:
    // Makes the stage that the run's script loads into for target and
    // names it as the client's database; false with the message in the
    // output.
    bool Stage(ToolRedirect& run, const std::string& target, const std::vector<std::string>& copyTables,
               std::vector<std::string>& arguments);
    // Refuses a script of the run's stage that turns to another database
    // of the server (StageScript.h), with the message in the output.
    bool CheckStageScript(ToolRedirect& run, const std::string& script);
    // Writes a line into the output window of the command.
    void Report(const std::string& text);
    QPlainTextEdit* m_pOutput = nullptr;
    MysqlToolSettings m_settings;
};

class TESSILON_API CommandBackup : public CommandSql {
public:
    CommandBackup(const char* text, QPlainTextEdit* output, const char* tables);
    CRedirect* NewCommand(const char* file) override;

protected:
    // The dump of the database (and tables) into file, with the header
    // bytes first, speaking charset.
    CRedirect* NewDump(const char* file, const std::string& header, const char* charset);
    std::shared_ptr<GzipDumpFile> m_pStream;
    IOStreamRedirect m_sink;
    std::string m_strTables;
};

class TESSILON_API CommandRestore : public CommandSql {
public:
    CommandRestore(const char* text, QPlainTextEdit* output);
    CRedirect* NewCommand(const char* file) override;
    // Unpacks the gzip file source into target; 0 with the reason in the
    // output.
    virtual int UnzipFile(const char* source, const std::string& target);

protected:
    EditCtrlRedirect m_sink;
};

class TESSILON_API CommandInitDB : public CommandSql {
public:
    CommandInitDB(const char* text, QPlainTextEdit* output);
    CRedirect* NewCommand(const char* file) override;

protected:
    EditCtrlRedirect m_sink;
};

class TESSILON_API CommandExport : public CommandBackup {
public:
    CommandExport(const char* text, QPlainTextEdit* output, const char* tables, const char* marker,
                  const char* extra);
    CRedirect* NewCommand(const char* file) override;
    // The export file is complete once its run has ended; this closes a
    // stream still open (a run that never ended), which keeps no file.
    void CloseStream();

private:
    std::string m_strMarker;
    std::string m_strExtra;
};

class TESSILON_API CommandImport : public CommandSql {
public:
    CommandImport(const char* text, QPlainTextEdit* output, const char* marker, const char* targetDatabase,
                  const char* extra);
    CRedirect* NewCommand(const char* file) override;
    // Unpacks source into target when its content begins with "-- " and
    // the marker and holds only the statements of an export; with
    // checkOnly the header alone is tested. 0 with the reason in the output.
    // addedTo gets the tables the script inserts into without making them.
    int UnzipFile(const char* source, const std::string& target, bool checkOnly,
                  std::vector<std::string>* addedTo = nullptr);

private:
    EditCtrlRedirect m_sink;
    std::string m_strMarker;
    std::string m_strTargetDatabase;
    std::string m_strExtra;
};

// The tables of a list written with blanks or commas between them.
TESSILON_API std::vector<std::string> SplitTableList(const std::string& tables);

}  // namespace Tessilon
