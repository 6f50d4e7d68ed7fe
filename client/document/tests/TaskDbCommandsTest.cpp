/*
 * Checks the commands that work on a whole database: taking over the previous period, handing the
 * units to the upload wizard and choosing the sort cell. An answer is given to the sink before the
 * command runs, and the result is then read from the messages, the stored figures and the folders
 * on disk. The takeover builds its copy beside the current period's folder and swaps the two. Its
 * failures are provoked in a forked child, so that a file limit or a kill hits the child alone and
 * the parent can examine the folders it left.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <map>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "client/document/tests/TaskCommandsSupport.h"
#include "dbf/Database.h"
#include "platform/fs/FolderSwap.h"
#include "report/database/FhDBFDatabase.h"
#include "report/tasktime/TaskTime.h"
#include "report/tasktime/TaskTimeManager.h"

using DocTest::CommandTask;

namespace fs = std::filesystem;

namespace {

// Trailing slashes are cut so that ".new" or ".old" can be appended to name a folder beside this
// one; with the slash the name would lie inside it. A lone "/" is kept.
std::string Folder(CommandTask& task, const CTaskTime* time)
{
    std::string folder = task.doc.GetCurrentDatabase()->GetDBPathWithTime(time);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

}  // namespace

TEST(TaskDbCommands, PreviousPeriodReplacesTheCurrentOneAfterTheQuestion)
{
    CommandTask task;
    task.Show("110000");
    // The previous period holds 100 in this cell. Saving 555 makes the two periods differ, so the
    // figure tells which one is on disk.
    ASSERT_GE(task.doc.FindTable("T01")->SetCellValue(1, 2, "555"), 0);
    task.doc.FindTable("T01")->SetTableDataModified(true);
    ASSERT_EQ(task.doc.SaveAllTables(), 1);
    ASSERT_TRUE(task.Update(40547).enabled);

    task.sink.Answer(IDNO);
    ASSERT_TRUE(task.Run(40547));
    EXPECT_EQ(task.sink.Texts(), std::vector<std::string>{"提取上期数据会覆盖本期数据，请问继续吗？"});
    // Figure loads the unit from the database again, so this is the stored value and not what the
    // table still showed.
    EXPECT_EQ(task.Figure("110000"), 555);

    // Clears the first question, so that the next comparison proves it was asked exactly once
    // more.
    task.Forget();
    task.sink.Answer(IDYES);
    ASSERT_TRUE(task.Run(40547));
    EXPECT_EQ(task.sink.Texts(), std::vector<std::string>{"提取上期数据会覆盖本期数据，请问继续吗？"});
    // The unit shown before belonged to data that has been replaced, so no unit stays current.
    EXPECT_EQ(task.doc.GetCurrentUnitKey(), "");
    EXPECT_EQ(task.Figure("110000"), 100);
    const std::string current = Folder(task, task.doc.GetCurTaskTime());
    // Both helper folders of the swap must be gone after success; a leftover ".old" would mean an
    // unfinished swap.
    EXPECT_FALSE(fs::exists(current + ".new"));
    EXPECT_FALSE(fs::exists(current + ".old"));
}

TEST(TaskDbCommands, MissingPreviousPeriodIsRefusedAndGreyed)
{
    // The period counts as missing both when its folder is gone and when a plain file stands in
    // its place.
    for (bool asFile : {false, true}) {
        CommandTask task;
        const std::string previous = Folder(task, task.doc.GetPreviousTaskTime().get());
        fs::remove_all(previous);
        if (asFile)
            std::ofstream(previous) << "x";
        EXPECT_FALSE(task.Update(40547).enabled);
        // The command is run although it is greyed, because it has to check for itself and must
        // not rely on the menu.
        ASSERT_TRUE(task.Run(40547));
        EXPECT_EQ(task.sink.Texts(), std::vector<std::string>{"上期数据不存在"});
        // The mask keeps only the icon bits, so the buttons of the message do not matter.
        EXPECT_EQ(task.sink.Messages().front().type & MB_ICONMASK, MB_ICONERROR);
        EXPECT_EQ(task.Figure("110000"), 100);
    }
}

TEST(TaskDbCommands, JanuaryGoesBackToDecemberOfTheYearBefore)
{
    CommandTask task;
    CTaskTimeManager* periods = task.doc.GetTaskTimeManager();
    ASSERT_NE(periods, nullptr);
    // 202401 must step back to 202312, since 202400 is no month; 202407 is the plain case within
    // one year.
    for (const auto& [now, before] : {std::pair{"202401", "202312"}, std::pair{"202407", "202406"}}) {
        task.doc.SetCurrentTaskTime(periods->getTaskTime(now));
        const std::unique_ptr<CTaskTime> previous = task.doc.GetPreviousTaskTime();
        ASSERT_NE(previous, nullptr) << now;
        EXPECT_EQ(previous->toString(), before);
    }
}

namespace {

std::string DbCommandsFileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file below the folder with its bytes, by relative path.
std::map<std::string, std::string> DbCommandsFolderBytes(const fs::path& folder)
{
    // The map sorts by path, so two folders compare equal whatever order the file system lists
    // them in. Folders without files leave no trace here.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = DbCommandsFileBytes(entry.path());
    return files;
}

}  // namespace

TEST(TaskDbCommands, AFailedCopyLeavesTheCurrentPeriodAsItWas)
{
    CommandTask task;
    const std::string current = Folder(task, task.doc.GetCurTaskTime());
    const auto before = DbCommandsFolderBytes(current);
    // An empty folder would equal itself at the end and prove nothing.
    ASSERT_FALSE(before.empty());
    // The copy runs in a child whose files may not grow past one byte.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // A write beyond the limit raises SIGXFSZ, which ends a process by default. With the signal
    // ignored the write fails instead, and the document gets the chance to report it.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1, 1};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        task.sink.Answer(IDYES);
        task.doc.OnExtractLastPeriod();
        // The child answers through its exit code: 0 when the failure was reported, 3 when not. It
        // leaves with _exit, so no destructors or test endings run twice over the folder that the
        // parent still uses.
        const auto texts = task.sink.Texts();
        const bool reported =
            std::find(texts.begin(), texts.end(), "提取上期数据失败，本期数据没有改变。") != texts.end();
        ::_exit(reported ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // An end by a signal would mean that the limit killed the child before the document could
    // handle the error.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failure was not reported";
    EXPECT_EQ(DbCommandsFolderBytes(current), before);
    // The partial copy must be cleared away by the failed command itself.
    EXPECT_FALSE(fs::exists(current + ".new"));
}

TEST(TaskDbCommands, UploadRunsTheWizardOverTheReopenedDatabaseAndGivesTheUnitBack)
{
    CommandTask task;
    task.Show("110000");
    std::string name;
    std::list<std::string> keys;
    bool open = false, emptied = false;
    std::vector<std::string> messagesBefore;
    // Stands in for the wizard and notes the state at the moment it is called: the database is
    // open again with its four units, but the tables hold no unit's data.
    task.host.uploadWizard = [&](CFhBaseDoc& doc, const std::string& unitName, const std::list<std::string>& units) {
        name = unitName;
        keys = units;
        open = doc.GetUnitManager() != nullptr && doc.GetUnitManager()->GetUnitCount() == 4;
        emptied = doc.FindTable("T01")->GetCellValue(1, 2).empty();
        // A copy of the messages so far, which lets the checks below tell those before the wizard
        // from those after it.
        messagesBefore = task.host.unitMessages;
    };
    ASSERT_TRUE(task.Run(33647));
    EXPECT_EQ(name, "第一分公司");
    // The order in which the units are handed over is not part of the check.
    keys.sort();
    EXPECT_EQ(keys, (std::list<std::string>{"100009", "110000", "120000", "130000"}));
    EXPECT_TRUE(open);
    EXPECT_TRUE(emptied);
    // The panes are emptied before the wizard and built again after it.
    ASSERT_FALSE(messagesBefore.empty());
    EXPECT_EQ(messagesBefore.front(), "1129(0,1)");
    EXPECT_EQ(task.host.unitMessages.back(), "1128(1,1)");
    EXPECT_GT(task.host.unitMessages.size(), messagesBefore.size());
    // The unit is current again and its data loaded, as before the command.
    EXPECT_EQ(task.doc.GetCurrentUnitKey(), "110000");
    EXPECT_EQ(task.doc.FindTable("T01")->GetCellValue(1, 2).empty(), false);

    // Without a current unit the cover is empty: the database names the file.
    task.doc.SetCurrentUnitKey("");
    task.doc.ClearAllTables();
    ASSERT_TRUE(task.Run(33647));
    EXPECT_EQ(name, "演示数据");
}

TEST(TaskDbCommands, UploadAsksForUnsavedEditsFirst)
{
    CommandTask task;
    task.Show("110000");
    // With the option at 0 the answer given to the sink decides what happens to the edits.
    task.doc.GetOptions().bNeedSaveModifiedWhenShiftItem = 0;
    CTable* t01 = task.doc.FindTable("T01");
    ASSERT_GE(t01->SetCellValue(1, 2, "123"), 0);
    t01->SetTableDataModified(true);
    int runs = 0;
    task.host.uploadWizard = [&](CFhBaseDoc&, const std::string&, const std::list<std::string>&) { ++runs; };

    // Cancel stops the whole command: the wizard does not run, and the edit stays in the table,
    // still marked as unsaved.
    task.sink.Answer(IDCANCEL);
    ASSERT_TRUE(task.Run(33647));
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(t01->GetCellValue(1, 2), "123");
    EXPECT_TRUE(t01->GetTableDataModified());

    task.sink.Answer(IDYES);
    ASSERT_TRUE(task.Run(33647));
    EXPECT_EQ(runs, 1);
    // Loaded again from the database, so the edit was saved and not just left in the table.
    EXPECT_EQ(task.Figure("110000"), 123);
}

TEST(TaskDbCommands, SortCellIsChosenOnACopyOfTheCoverAndKeptInTheSettings)
{
    CommandTask task;
    task.Show("110000");
    ASSERT_TRUE(task.Update(40428).enabled);
    std::string shownId, shownKey;
    int shownRows = 0;
    bool answer = false;
    // Fills in a field and an order on both runs but returns the captured flag. On the first run
    // it is false, so the document must ignore what was written.
    task.host.sortDialog = [&](CTable& table, std::string& field, int& ascending) {
        shownId = table.GetTableID();
        shownRows = table.GetRowCount();
        shownKey = table.GetCellValue(0, 1);
        field = "DWMC";
        ascending = 0;
        return answer;
    };
    ASSERT_TRUE(task.Run(40428));
    // The dialog gets a table with the id "A" and as many rows as the cover, while the real cover
    // keeps its id "FM" and its data.
    EXPECT_EQ(shownId, "A");
    EXPECT_EQ(shownRows, task.doc.GetCoverTable()->GetRowCount());
    EXPECT_EQ(shownKey, "") << "the copy shows no unit's data";
    EXPECT_EQ(task.doc.GetSortField(), "");
    EXPECT_TRUE(task.host.unitMessages.empty());
    EXPECT_EQ(task.doc.GetCoverTable()->GetTableID(), "FM");

    answer = true;
    ASSERT_TRUE(task.Run(40428));
    EXPECT_EQ(task.doc.GetSortField(), "DWMC");
    EXPECT_EQ(task.doc.GetSortAscend(), 0);
    // An accepted choice builds the unit tree again; the refused one above sent nothing.
    EXPECT_EQ(task.host.unitMessages, std::vector<std::string>{"1128(1,1)"});
    // Read through a second Config, so the values come from the file. The order 0 is stored as
    // "false".
    Config reread;
    reread.Attach(task.doc.GetConfig()->GetFileName().c_str());
    EXPECT_EQ(reread.GetString("sortUnitTreeByDBName", ""), "DWMC");
    EXPECT_EQ(reread.GetString("sortUnitTreeAscend", ""), "false");
}

namespace {

// SIGKILL cannot be caught, so no destructor or handler can tidy up the swap it interrupts.
void DbCommandsKillNow() { ::raise(SIGKILL); }

// Every record of every keyed table of the folder, by table and key, with
// its fields as text.
std::map<std::string, std::map<std::string, std::vector<std::string>>> DbCommandsRecords(const fs::path& folder)
{
    std::map<std::string, std::map<std::string, std::vector<std::string>>> tables;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string file = entry.path().filename().string();
        // "_0.dbf" has six characters. A file must have more than that, so "FM_0.dbf" gives the
        // table FM and a bare "_0.dbf" is passed over.
        if (file.size() <= 6 || file.compare(file.size() - 6, 6, "_0.dbf") != 0)
            continue;
        const std::string name = file.substr(0, file.size() - 6);
        MnDatabase table;
        // A table that does not open fails the test, but the others are still read.
        if (!table.Open(folder.string().c_str(), name.c_str())) {
            ADD_FAILURE() << "cannot open " << folder << "/" << name;
            continue;
        }
        auto& records = tables[name];
        for (bool more = table.MoveFirst(); more && !table.IsEOF(); more = table.MoveNext()) {
            // Records are found by key, so their place in the file does not affect the comparison.
            auto& fields = records[table.Key()];
            for (int i = 0; i < table.GetFieldCount(); ++i) {
                DBASE_FIELD field;
                (void)table.GetFieldInfo(i, field);
                std::string text;
                // Fields of type B are read as numbers and turned into text with six decimals; all
                // others are read as text directly.
                if (field.type == 'B') {
                    double number = 0;
                    (void)table.GetFieldValue(i, number);
                    text = std::to_string(number);
                } else {
                    (void)table.GetFieldValue(i, text);
                }
                fields.push_back(text);
            }
        }
        (void)table.Close();
    }
    return tables;
}

}  // namespace

TEST(TaskDbCommands, AKillDuringTheSwapLeavesAWholePeriodThatTheNextOpenShows)
{
    struct Case {
        bool exchange;        // the file system exchanges two folders in one step
        bool previousShown;   // what the period holds after the kill
    };
    // If the folders are exchanged in one step, the kill leaves the previous period's data in
    // place and 100 is shown. Without the exchange the old data must come back at the next
    // opening, and 555 is shown.
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        CommandTask task;
        task.Show("110000");
        ASSERT_GE(task.doc.FindTable("T01")->SetCellValue(1, 2, "555"), 0);
        task.doc.FindTable("T01")->SetTableDataModified(true);
        ASSERT_EQ(task.doc.SaveAllTables(), 1);
        const std::string current = Folder(task, task.doc.GetCurTaskTime());
        const std::string previous = Folder(task, task.doc.GetPreviousTaskTime().get());
        // A file in a subfolder shows whether the takeover moves the folder as a whole and not
        // only its tables.
        fs::create_directories(current + "/附件/110000");
        fs::create_directories(previous + "/附件/110000");
        std::ofstream(current + "/附件/110000/说明.txt") << "current";
        std::ofstream(previous + "/附件/110000/说明.txt") << "previous";
        // The tables are read while no document holds them open.
        ASSERT_EQ(task.doc.CloseDatabase(), 1);
        const auto before = DbCommandsRecords(current);
        const auto after = DbCommandsRecords(previous);
        ASSERT_FALSE(before.empty());
        // If both periods held the same records, the check at the end could not tell which one
        // survived.
        ASSERT_NE(before, after);

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Set after the fork, so the hook exists only in the child and the parent's own
            // openings run undisturbed.
            FolderSwap::SetTestHook(DbCommandsKillNow, c.exchange);
            task.sink.Answer(IDYES);
            task.doc.OnExtractLastPeriod();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // If the hook had not fired, the child would have reached _exit(0); only an end by SIGKILL
        // shows that the swap was really interrupted.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << c.exchange;

        // The next open of the task shows one whole period.
        DocTest::RecordingHost host;
        CQuorbinDoc reopened;
        reopened.SetHost(&host);
        ASSERT_TRUE(reopened.OnOpenTask(task.demo.Task()));
        ASSERT_EQ(reopened.EnterDataMode(reopened.GetMode()), 1);
        // The opening must finish or undo the interrupted swap, so no ".old" folder may remain.
        EXPECT_FALSE(fs::exists(current + ".old")) << c.exchange;
        reopened.SetCurrentUnitKey("110000");
        reopened.ClearAllTables();
        ASSERT_EQ(reopened.LoadUnitData(), 1);
        // The leading "0" lets an empty cell count as 0, where stod would throw; "100" becomes
        // "0100" and is still 100.
        EXPECT_EQ(std::stod("0" + reopened.FindTable("T01")->GetCellValue(1, 2)), c.previousShown ? 100 : 555)
            << c.exchange;
        // Closed first, because the records are then read directly from the files.
        reopened.OnCloseDocument();
        // Compares every record of both states, which would reveal a period mixed from the two,
        // even where the one figure above looks right.
        EXPECT_EQ(DbCommandsRecords(current), c.previousShown ? after : before) << c.exchange;
        EXPECT_EQ(DbCommandsFileBytes(current + "/附件/110000/说明.txt"), c.previousShown ? "previous" : "current");
    }
}
