/*
 * Tests the menu items and commands that hand task data to plug-ins: the conversions from 61455
 * on, and the exports 61502 and 61503. PluginTask answers the dialogs through static hooks and
 * points to test plug-ins, which log the arguments they receive, one per line. A test configures
 * the items, prepares source folders, runs a command and compares the log, the messages and the
 * state of the document. The hooks, answers and plug-in folder are shared by the whole process, so
 * the constructor sets them and the destructor withdraws the hooks.
 */
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/document/TaskPluginDialogs.h"
#include "client/document/tests/TaskCommandsSupport.h"
#include "common/config/Config.h"
#include "common/plugin/PluginLibrary.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Text.h"
#include "report/tasktime/TaskTime.h"
#include "report/database/FhDBFDatabase.h"

namespace fs = std::filesystem;
using DocTest::CommandTask;

namespace {

// The dialogs answered as the test says, the test plug-ins installed and
// their calls logged into a file of the test.
struct PluginTask : CommandTask {
    ZkTest::TempDir scratch;
    // Initialized from scratch, so it must stay declared after it.
    std::string log = scratch / "calls.txt";
    // The answers are static because the dialog hooks below capture nothing and can reach only
    // static members.
    inline static std::set<std::string> s_units;
    inline static std::string s_folder;
    inline static int s_database = 0;
    inline static int s_unitDialogs = 0;

    PluginTask()
    {
        doc.SetMode(1);
        ZvPlugin::SetPluginFolder(ZK_TEST_PLUGINS);
        ::setenv("ZV_TEST_PLUGIN_LOG", log.c_str(), 1);
        ::setenv("ZV_TEST_PLUGIN_RESULT", "1", 1);
        s_units = {"110000", "120000"};
        s_unitDialogs = 0;
        s_folder.clear();
        s_database = 0;
        // Returns 0, as a cancelled dialog does, while no folder is set; a test that needs one
        // sets s_folder after construction.
        CTaskPluginDialogs::s_pChooseFolder = [](std::string& folder) {
            folder = s_folder;
            return s_folder.empty() ? 0 : 1;
        };
        // The answer is an index into the list of databases offered, so 0 takes the first.
        CTaskPluginDialogs::s_pChooseDatabase = [](const std::vector<std::string>&) { return s_database; };
        CTaskPluginDialogs::s_pChooseUnits = [](CQuorbinDoc&, DbfCore::DfDbaseFile&, const std::string&,
                                                std::set<std::string>& chosen) {
            // Counted so that a test can tell whether a command got as far as choosing units.
            ++s_unitDialogs;
            chosen = s_units;
            return IDOK;
        };
    }
    ~PluginTask()
    {
        ZvPlugin::SetPluginFolder({});
        ::unsetenv("ZV_TEST_PLUGIN_LOG");
        ::unsetenv("ZV_TEST_PLUGIN_RESULT");
        // The hooks outlive the fixture and would go on answering dialogs for later tests.
        CTaskPluginDialogs::s_pChooseFolder = nullptr;
        CTaskPluginDialogs::s_pChooseDatabase = nullptr;
        CTaskPluginDialogs::s_pChooseUnits = nullptr;
    }
    std::string Period() { return doc.GetCurrentDatabase()->GetDBPathWithTime(doc.GetCurTaskTime()); }
    std::string TaskFolder() { return doc.GetTaskDir(); }
    // The folder of the current database, which holds the cover file FM_0.dbf.
    std::string DatabaseFolder() { return doc.GetCurrentDatabase()->GetDBRootPath(); }
    // Writes the settings of conversion n. The numbers follow the command ids: 1 belongs to 61455,
    // 2 to 61456 and 3 to 61457.
    void Configure(int n, const std::string& name, const std::string& source, const std::string& cover = "FM")
    {
        const std::string key = "zvconvertdata" + std::to_string(n);
        doc.GetConfig()->SetString(key, name.c_str());
        doc.GetConfig()->SetString(key + ".task", source.c_str());
        doc.GetConfig()->SetString(key + ".FM", cover.c_str());
    }
    // A source task beside the demo's databases: "<folder>/<db>/FM.dbf".
    void MakeSource(const std::string& folder, const std::vector<std::string>& databases)
    {
        for (const std::string& db : databases) {
            fs::create_directories(fs::path(folder) / db);
            // Copies the demo's own cover table, so the source task holds units that the demo
            // knows. The default cover setting "FM" names this file.
            fs::copy_file(DatabaseFolder() + "/FM_0.dbf", fs::path(folder) / db / "FM.DBF");
        }
    }
    // Splits the log at line feeds. A last line without one is left out, and empty arguments stay
    // as empty lines, so positions in the result match the order of the arguments.
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> lines;
        std::string text = ZkTest::ReadFile(log), line;
        for (char c : text)
            if (c == '\n')
                lines.push_back(std::exchange(line, {}));
            else
                line += c;
        return lines;
    }
    // The files of T03's float regions in the period (tables and indexes),
    // byte for byte.
    std::string StaffFiles()
    {
        // A set, so that a file matched by two regions is read once and the files are joined in
        // the same order each time; two results can then be compared directly.
        std::set<std::string> names;
        // A region is a path whose file name serves as a prefix: every file in its folder that
        // starts with it counts, whatever its extension.
        for (const std::string& region : doc.GetFloatRegionFiles())
            for (const auto& entry : fs::directory_iterator(fs::path(region).parent_path()))
                if (entry.path().filename().string().rfind(fs::path(region).filename().string(), 0) == 0 &&
                    region.find("T03") != std::string::npos)
                    names.insert(entry.path().string());
        std::string bytes;
        for (const std::string& name : names)
            bytes += ZkTest::ReadFile(name);
        return bytes;
    }
};

}  // namespace

// Visibility depends on three things, changed here one after another: the item's setting, the mode
// of the document and the presence of the plug-in.
TEST(TaskPluginCommands, ItemsShowTheirSettingOnlyWhileTheConversionPluginIsInstalled)
{
    PluginTask task;
    task.Configure(1, "转换", ".\\src\\t.kvt");
    task.Configure(3, "导入", "NULL");
    const CommandState first = task.Update(61455);
    EXPECT_TRUE(first.visible);
    EXPECT_TRUE(first.enabled);
    EXPECT_EQ(first.text.value_or(""), "转换");
    EXPECT_EQ(task.Update(61456).text.value_or(""), "与上年任务核对");  // the demo's audit
    EXPECT_TRUE(task.Update(61457).visible);
    // Conversion 4 has no setting, so its item is hidden although the plug-in is installed.
    EXPECT_FALSE(task.Update(61458).visible);

    // In mode 3 the item is hidden even with its setting and plug-in in place.
    task.doc.SetMode(3);
    EXPECT_FALSE(task.Update(61455).visible);
    task.doc.SetMode(1);
    // The scratch folder contains no plug-in, which makes it stand for a missing installation.
    ZvPlugin::SetPluginFolder(task.scratch.path.string());
    EXPECT_FALSE(task.Update(61455).visible);
    for (unsigned id : {61502u, 61503u})
        EXPECT_FALSE(task.Update(id).visible) << id;

    // The export plug-ins need their settings file as well.
    ZvPlugin::SetPluginFolder(ZK_TEST_PLUGINS);
    ZkTest::WriteFile(task.demo.File("excelconfig.properties"), Text::Utf8ToGbk("zvbrackmere=导出到Excel\r\n"));
    // The two exports look at different files: 61502 at JIO/config.properties, 61503 at
    // excelconfig.properties, from which it also takes its caption.
    fs::create_directories(task.demo.File("JIO"));
    ZkTest::WriteFile(task.demo.File("JIO/config.properties"), "");
    EXPECT_EQ(task.Update(61503).text.value_or(""), "导出到Excel");
    EXPECT_EQ(task.Update(61502).text.value_or(""), "上报久其数据(&J)");
}

TEST(TaskPluginCommands, ConversionHandsTheSourceTaskAndChosenUnitsToThePlugin)
{
    PluginTask task;
    task.Configure(1, "转换", ".\\src\\t.kvt");
    task.MakeSource(task.TaskFolder() + "/src", {"db1"});
    ASSERT_TRUE(task.Run(61455));
    EXPECT_EQ(task.sink.Texts(), std::vector<std::string>{});
    EXPECT_EQ(PluginTask::s_unitDialogs, 1);
    // GBK texts: the plug-in wrote them as it got them.
    const std::vector<std::string> expected = {"ToZVData",
                                               task.TaskFolder() + "/src/t.kvt",
                                               Text::Utf8ToGbk(task.TaskFolder() + "/演示报表"),
                                               Text::Utf8ToGbk(task.Period()),
                                               Text::Utf8ToGbk("转换"),
                                               "2",
                                               "110000",
                                               "120000"};
    EXPECT_EQ(task.Calls(), expected);
    // Open again, every unit calculated and the first one current.
    ASSERT_NE(task.doc.GetCurrentDatabase(), nullptr);
    // No unit was shown before the command, so the document chooses the current one itself.
    EXPECT_EQ(task.doc.GetCurrentUnitKey(), "100009");
    EXPECT_NE(task.Figure("110000"), 0);
    EXPECT_EQ(task.host.unitMessages, (std::vector<std::string>{"1129(0,1)", "1128(0,1)"}));
}

// The unit the user was on stays current after the conversion, with its
// figures in the tables.
TEST(TaskPluginCommands, ConversionGivesBackTheUnitTheUserWasOn)
{
    PluginTask task;
    task.Configure(1, "转换", ".\\src\\t.kvt");
    task.MakeSource(task.TaskFolder() + "/src", {"db1"});
    task.Show("110000");
    ASSERT_TRUE(task.Run(61455));
    EXPECT_EQ(task.sink.Texts(), std::vector<std::string>{});
    EXPECT_EQ(task.doc.GetCurrentUnitKey(), "110000");
    const std::string shown = task.doc.FindTable("T01")->GetCellValue(1, 2);
    // Stops on an empty cell, because stod throws when there is nothing to convert.
    ASSERT_NE(shown, "");
    EXPECT_DOUBLE_EQ(std::stod(shown), task.Figure("110000"));
}

TEST(TaskPluginCommands, AuditConversionGetsKeyParentAndNameOfEachUnit)
{
    PluginTask task;
    task.Configure(2, "对比", "..\\other\\t.kvt");
    // With this setting each unit is passed as three texts instead of one.
    task.doc.GetConfig()->SetString("zvconvertdata2.Audit", "true");
    // The source ..\other\t.kvt leads to a folder next to the task folder, so it is built from the
    // parent.
    const std::string other = fs::path(task.TaskFolder()).parent_path().string() + "/other";
    task.MakeSource(other, {"b", "a", "temp"});
    PluginTask::s_database = 1;  // of "a", "b", "temp"
    PluginTask::s_units = {"110000"};
    ASSERT_TRUE(task.Run(61456));
    // Removed before the assertions, since a failing ASSERT leaves the test at once and would
    // leave the folder behind.
    fs::remove_all(other);
    const std::vector<std::string> calls = task.Calls();
    // Six texts up to and including the count, then three for the single unit: 6 + 3 = 9. The
    // count in calls[5] is therefore 3, the number of texts and not of units.
    ASSERT_EQ(calls.size(), 9u);
    EXPECT_EQ(calls[1], other + "/t.kvt");
    EXPECT_EQ(calls[5], "3");
    EXPECT_EQ(calls[6], "110000");
    EXPECT_EQ(calls[7], Text::Utf8ToGbk(task.doc.GetUnitManager()->GetParentUnit("110000")));
    EXPECT_EQ(calls[8], Text::Utf8ToGbk(task.doc.GetUnitManager()->GetUnitName("110000")));
}

// A source of "null" means a folder of DBF files picked by the user. The test runs the same
// conversion twice, with the plug-in reporting 0 and then 1, and compares the files of T03's float
// rows with those before.
TEST(TaskPluginCommands, AFolderConversionThatImportsNothingKeepsTheFloatRowsItDeleted)
{
    PluginTask task;
    task.Configure(1, "导入", "null");
    // A folder of DBF files with the units' cover table, as a user picks one.
    fs::create_directories(task.scratch / "dbf");
    fs::copy_file(task.DatabaseFolder() + "/FM_0.dbf", task.scratch / "dbf/FM.dbf");
    PluginTask::s_folder = task.scratch / "dbf";
    const std::string before = task.StaffFiles();
    // Two empty strings would compare equal and prove nothing, so there must be data to begin
    // with.
    ASSERT_FALSE(before.empty());

    ::setenv("ZV_TEST_PLUGIN_RESULT", "0", 1);
    ASSERT_TRUE(task.Run(61455));
    EXPECT_EQ(task.sink.Texts(), std::vector<std::string>{});
    // With a result of 0 the files must be back exactly as they were, indexes included.
    EXPECT_EQ(task.StaffFiles(), before);
    ASSERT_NE(task.doc.GetCurrentDatabase(), nullptr);
    // Shows that the plug-in was really called, so the unchanged files are not just the effect of
    // a command that stopped early.
    ASSERT_EQ(task.Calls().at(0), "ToZVData");
    EXPECT_TRUE(fs::is_empty(task.doc.GetTempDir()));  // the copies are gone

    // A conversion that imported: the deleted rows stay deleted.
    ::setenv("ZV_TEST_PLUGIN_RESULT", "1", 1);
    ASSERT_TRUE(task.Run(61455));
    EXPECT_NE(task.StaffFiles(), before);
    EXPECT_TRUE(fs::is_empty(task.doc.GetTempDir()));
}

TEST(TaskPluginCommands, BadSettingsAndMissingPluginsStopWithTheirMessage)
{
    // For the plug-in folder only null or not null counts: any text switches to the scratch
    // folder, which has no plug-ins. The first two rows also show that a task source and a folder
    // source load different libraries.
    const struct {
        std::string source;
        const char* cover;
        const char* pluginFolder;  // null: the test plug-ins
        std::vector<std::string> messages;
    } rows[] = {
        {".\\src\\t.kvt", "FM", "", {"加载libSulcover.so失败"}},
        {"NULL", "FM", "", {"加载libWennecot.so失败"}},
        {".\\src\\t.kvt", "../x", nullptr, {"配置文件中指定的任务路径不对,请重新配置。"}},
        {".\\src\\t.kvt", "", nullptr, {"配置文件中指定的任务路径不对,请重新配置。"}},
        {".\\nowhere\\t.kvt", "FM", nullptr, {"没有数据库，无法导入!"}},
        {"..\\..\\..", "FM", nullptr, {"没有数据库，无法导入!"}},
        {std::string(5000, 'x'), "FM", nullptr, {"配置文件中指定的任务路径不对,请重新配置。"}},
        {"", "FM", nullptr, {}},  // nothing configured: nothing happens
    };
    for (const auto& row : rows) {
        // A new fixture for each row, so messages, log file and dialog count start afresh.
        PluginTask task;
        task.Configure(1, "转换", row.source, row.cover);
        // Gives the folder dialog an answer, so the "NULL" row does not depend on a cancelled
        // choice.
        PluginTask::s_folder = task.DatabaseFolder();
        if (row.pluginFolder)
            ZvPlugin::SetPluginFolder(task.scratch.path.string());
        // The command counts as handled even when it stops with a message.
        ASSERT_TRUE(task.Run(61455));
        EXPECT_EQ(task.sink.Texts(), row.messages) << row.source << " " << row.cover;
        // The test plug-ins create the log when called, so its absence shows that none was
        // reached.
        EXPECT_FALSE(fs::exists(task.log)) << row.source;
        EXPECT_EQ(PluginTask::s_unitDialogs, 0);
        EXPECT_NE(task.doc.GetCurrentDatabase(), nullptr);
    }
}

TEST(TaskPluginCommands, ExportPluginsGetTheirSettingsAndTheDatabaseOpensAgain)
{
    PluginTask task;
    // The template is named without folder or extension; the plug-in must receive the full path of
    // the .xlsx in the task folder.
    ZkTest::WriteFile(task.demo.File("excelconfig.properties"), Text::Utf8ToGbk("referfilename=模板\r\n"));
    ZkTest::WriteFile(task.demo.File("模板.xlsx"), "");
    ASSERT_TRUE(task.Run(61503));
    ASSERT_TRUE(task.Run(61502));
    // Both calls go to the same log in the order they ran: four lines from 61503, then seven from
    // 61502.
    const std::vector<std::string> expected = {
        "Brackmere",
        Text::Utf8ToGbk(task.TaskFolder() + "/演示报表"),
        Text::Utf8ToGbk(task.Period()),
        Text::Utf8ToGbk(task.TaskFolder() + "/模板.xlsx"),
        "UpJio",
        Text::Utf8ToGbk(task.TaskFolder() + "/演示报表"),
        Text::Utf8ToGbk(task.Period()),
        Text::Utf8ToGbk(task.TaskFolder() + "/JIO/config.properties"),
        "temp",
        Text::Utf8ToGbk("附件"),
        std::to_string(task.doc.GetCurTaskTime()->getMonth()),
    };
    EXPECT_EQ(task.Calls(), expected);
    // Checked after both exports: the document must have its database open again once the plug-ins
    // are done.
    EXPECT_NE(task.doc.GetCurrentDatabase(), nullptr);
    EXPECT_TRUE(task.sink.Texts().empty());
}
