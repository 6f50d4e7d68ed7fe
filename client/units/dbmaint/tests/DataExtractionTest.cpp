/*
 * Tests the extraction of data from one task into another, from the scheme files and field
 * mappings up to the whole dialog. The dialog tests build a second demo task in a temporary
 * folder, type its path into the dialog, pick a database and press the extract button. Messages
 * are read from the task's sink, and the unit dialog is answered by a UnitChoice that must exist
 * before the click. The last two tests share RunDemoExtraction and then look into the target
 * database.
 */
#include <QApplication>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <functional>

#include "client/demo/DemoTask.h"
#include "client/document/tests/TaskCommandsSupport.h"
#include "client/units/dbmaint/DlgExtractFM.h"
#include "client/units/dbmaint/ExtractMapping.h"
#include "client/units/dialogs/DlgUnitSel.h"
#include "common/config/Config.h"
#include "dbf/Database.h"
#include "report/tasktime/TaskTime.h"
#include "dbf/DbaseFile.h"
#include "platform/testsupport/TestSupport.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"

namespace fs = std::filesystem;
using DocTest::CommandTask;
using ZkTest::TempDir;

namespace {

using SchemeRow = std::vector<std::string>;

// A scheme mapping file with the given field names and rows.
void WriteScheme(const std::string& path, const std::vector<const char*>& fields, const std::vector<SchemeRow>& rows)
{
    {
        // The maker lives in its own block, so it is gone before the same path is opened again to
        // add rows.
        DfDbaseFile maker(path);
        for (const char* name : fields)
            maker.AddField(name, 'C', 40, 0);
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_EQ(maker.Save(0x03), 1);
    }
    DfDbaseFile file;
    ASSERT_EQ(file.OpenDBF(path), 1);
    for (const SchemeRow& row : rows) {
        // A record is appended first and then filled by position, so row[0] goes to the first name
        // in fields, row[1] to the second.
        ASSERT_EQ(file.AddByBuffer(), 1);
        for (std::size_t i = 0; i < row.size(); ++i)
            file.SetFieldValue(static_cast<int>(i), row[i]);
    }
    ASSERT_EQ(file.Flush(), 1);
    file.CloseDBF();
}

// Chooses the units in the unit dialog the extraction opens.
struct UnitChoice {
    // Static because the runner lambda captures nothing and must still reach the set. A second
    // UnitChoice made while the first lives would replace its units.
    inline static std::set<std::string> s_units;
    explicit UnitChoice(std::set<std::string> units)
    {
        s_units = std::move(units);
        CDlgUnitSel::s_pRunner = [](CDlgUnitSel& dialog) {
            dialog.m_setSelUnits = s_units;
            return IDOK;
        };
    }
    // Taking the runner away keeps the choice from reaching dialogs opened after this object is
    // gone.
    ~UnitChoice() { CDlgUnitSel::s_pRunner = nullptr; }
};

// The source database the user picks: the list sorts every folder that
// holds DBF files (the demo's "JIO" and 汇总库 come before 演示数据).
void ChooseSourceDatabase(QDialog* window, const char* name)
{
    auto* databases = window->findChild<QComboBox*>(QStringLiteral("1063"));
    ASSERT_NE(databases, nullptr);
    // findText gives -1 for a name that is not listed, which leaves no current text; the check
    // below then fails here and not later in the run.
    databases->setCurrentIndex(databases->findText(QString::fromUtf8(name)));
    ASSERT_EQ(databases->currentText(), QString::fromUtf8(name));
}

}  // namespace

TEST(ExtractScheme, SectionsMapTablesAndFieldsWhateverTheLetterCase)
{
    TempDir dir;
    // The rows put values in places where they must count and where they must not. T9 stands
    // before a table section, x inside T01 but before its field section, and a9 after the table's
    // end, so these three are dropped. The rows that open and close the field section carry a pair
    // themselves, so a1 and a3 are mapped along with a2. T02 is begun twice with different
    // sources.
    WriteScheme(dir / "s.dbf", {"HY", "ZV", "ZM"},
                {{"", "T9", "ignored"},
                 {"SYS_TABLE_BEGIN", "T01", "S01"},
                 {"", "x", "inside the table only"},
                 {"SYS_FIELD_BEGIN", "a1", "b1"},
                 {"", "a2", "b2+b3"},
                 {"SYS_FIELD_END", "a3", "b3"},
                 {"SYS_TABLE_END", "", ""},
                 {"", "a9", "after the table"},
                 {"SYS_TABLE_BEGIN", "T02", "T02"},
                 {"SYS_TABLE_BEGIN", "T02", "S02"}});
    ExtractScheme scheme;
    ASSERT_TRUE(ReadExtractScheme(dir / "s.dbf", scheme));
    // For the repeated T02 the first row wins: it stays mapped to T02 and S02 is ignored.
    EXPECT_EQ(scheme.tables, (std::map<std::string, std::string>{{"T01", "S01"}, {"T02", "T02"}}));
    // An expression such as b2+b3 is kept as text and is not split or computed by the reader.
    EXPECT_EQ(scheme.fields["T01"], (std::map<std::string, std::string>{{"a1", "b1"}, {"a2", "b2+b3"}, {"a3", "b3"}}));

    // A file without the three fields maps nothing; a missing one does not read.
    WriteScheme(dir / "other.dbf", {"KIND", "TARGET"}, {{"SYS_TABLE_BEGIN", "T01"}});
    EXPECT_TRUE(ReadExtractScheme(dir / "other.dbf", scheme));
    // The same scheme object still held T01 and T02 from the first read, so an empty map also
    // shows that a read drops the earlier content.
    EXPECT_TRUE(scheme.tables.empty());
    EXPECT_FALSE(ReadExtractScheme(dir / "missing.dbf", scheme));
    // A DBF header takes 32 bytes and 32 more for each field, so 40 bytes end inside the
    // description of the first field.
    ZkTest::WriteFile(dir / "cut.dbf", ZkTest::ReadFile(dir / "s.dbf").substr(0, 40));
    // Either outcome passes, a refusal or a read that maps nothing; only tables taken from the cut
    // file would fail.
    EXPECT_FALSE(ReadExtractScheme(dir / "cut.dbf", scheme) && !scheme.tables.empty());
}

TEST(ExtractScheme, ListsAndTheStoreCompareAsTheUserMeansThem)
{
    // Blanks around a part are trimmed and empty parts are dropped, so " T01 ,,T02" gives T01 and
    // T02. The empty text is the exception: it gives one empty part, not an empty list.
    const std::vector<std::pair<std::string, std::vector<std::string>>> lists = {
        {"", {""}}, {"FM", {"FM"}}, {" T01 ,,T02", {"T01", "T02"}}, {"a,,,b, c ", {"a", "b", "c"}}};
    for (const auto& [text, parts] : lists)
        EXPECT_EQ(SplitExtractList(text), parts) << text;
    // Keys are compared without regard to case. The second Set for T01 therefore replaces X by Y
    // instead of adding an entry, and with FM the count is 2.
    FieldMappingStore store;
    store.Set("T01", "dwmc", "X");
    store.Set("T01", "DWMC", "Y");
    store.Set("FM", "B", "Z");
    EXPECT_EQ(store.GetCount(), 2);
    EXPECT_TRUE(store.Contains("t01", "Dwmc"));
    EXPECT_EQ(store.Get("T01", "dwmc"), "Y");
    std::string table, field, expression;
    // Entries come in key order and not in the order they were set: FM was set last but is at
    // index 0, and its parts join to FM, B, Z. With two entries, index 2 is the first one out of
    // range.
    ASSERT_TRUE(store.GetAt(0, table, field, expression));
    EXPECT_EQ(table + field + expression, "FMBZ");
    EXPECT_FALSE(store.GetAt(2, table, field, expression));
}

TEST(DataExtraction, TheCoverFormCopiesTheCoverAndRemembersTheSource)
{
    CommandTask task;
    TempDir dir;
    // The folder name holds a space and Chinese characters, so the path must survive both on its
    // way through the edit, the run and the configuration.
    const std::string source = dir / "来源 任务";
    std::string error;
    ASSERT_TRUE(QuarneDemo::MakeDemoTaskFolder(source, &error)) << error;
    CDlgExtractFM dialog;
    // Only the first table of the document, the cover, is given as the target.
    dialog.SetTargetTask(task.doc.GetTaskDir() + "/演示数据", {task.doc.GetTables().front()},
                         task.doc.GetCurTaskTime());
    dialog.m_pDocument = &task.doc;
    QDialog* window = dialog.GetSafeHwnd();
    window->show();
    // Nothing but the text is set before the database is chosen, so the change of text alone has
    // to fill the list of source databases.
    window->findChild<QLineEdit*>(QStringLiteral("1580"))->setText(QString::fromStdString(source + "/demo.kvt"));
    ChooseSourceDatabase(window, "演示数据");
    EXPECT_EQ(dialog.m_strSourceCoverID, "FM");
    UnitChoice units({"100009"});
    // Forgetting just before the click leaves only the run's own messages to compare.
    task.Forget();
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("1579")), Qt::LeftButton);
    EXPECT_EQ(task.sink.Texts(), std::vector<std::string>{"提取完成"});
    // After a successful run the source task's path is kept in the target task's configuration;
    // the test of the refusals checks that it stays empty there.
    EXPECT_EQ(task.doc.GetConfig()->GetString("relativetaskpath", ""), source + "/demo.kvt");
    // Success also closes the window.
    EXPECT_FALSE(window->isVisible());
}

TEST(DataExtraction, RefusesWithoutSourceOrUnits)
{
    CommandTask task;
    TempDir dir;
    const std::string source = dir / "来源";
    std::string error;
    ASSERT_TRUE(QuarneDemo::MakeDemoTaskFolder(source, &error)) << error;
    CDlgExtractFM dialog("跨任务提取数据");
    dialog.SetTargetTask(task.doc.GetTaskDir() + "/演示数据", task.doc.GetTables(), task.doc.GetCurTaskTime());
    dialog.m_pDocument = &task.doc;
    QDialog* window = dialog.GetSafeHwnd();
    window->show();
    auto* extract = window->findChild<QPushButton*>(QStringLiteral("1579"));
    task.Forget();
    // No source path has been entered yet, so the first click must stop with this one message and
    // leave the window usable for the second try.
    QTest::mouseClick(extract, Qt::LeftButton);
    EXPECT_EQ(task.sink.Texts(), std::vector<std::string>{"打开封面数据库文件出错,请确认没有其他程序正在使用该文件!"});
    window->findChild<QLineEdit*>(QStringLiteral("1580"))->setText(QString::fromStdString(source + "/demo.kvt"));
    ChooseSourceDatabase(window, "演示数据");
    // The runner still answers IDOK, so the refusal has to come from the empty set and not from a
    // cancelled dialog.
    UnitChoice none({});
    task.Forget();
    QTest::mouseClick(extract, Qt::LeftButton);
    EXPECT_EQ(task.sink.Texts(), std::vector<std::string>{"你没有选中单位，提取失败!"});
    EXPECT_TRUE(task.doc.GetConfig()->GetString("relativetaskpath", "").empty());
}

// A lower-case scheme maps its fields, and a mapping typed into the grid
// and never tabbed away from is what the run takes.
TEST(DataExtraction, TheRunUsesTheSchemeAndTheGridAsShown)
{
    CommandTask task;
    TempDir dir;
    const std::string source = dir / "来源";
    std::string error;
    ASSERT_TRUE(QuarneDemo::MakeDemoTaskFolder(source, &error)) << error;
    Config* config = task.doc.GetConfig();
    // Three entries describe a mode: the list of mode names, the tables of the named mode and the
    // mode chosen at the start.
    config->SetString("getdatamodes", "全部报表");
    config->SetString("getdatamode.全部报表", "FM,T01");
    config->SetString("getdatamode.default", "全部报表");
    CTable* cover = task.doc.GetTables().front();
    const auto fields = CollectExtractFields(*cover);
    // The test maps the second field and later types into the first, so the cover needs at least
    // two.
    ASSERT_GE(fields.size(), 2u);
    std::string lower = fields[1].first;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The scheme lies in the task folder under the mode's name. It names the target field in lower
    // case and the source field as the table spells it, so the mapping is found only if case is
    // ignored.
    WriteScheme(task.doc.GetTaskDir() + "/全部报表.dbf", {"HY", "ZV", "ZM"},
                {{"SYS_TABLE_BEGIN", "FM", "FM"}, {"SYS_FIELD_BEGIN", lower, fields[1].first},
                 {"SYS_FIELD_END", "", ""}, {"SYS_TABLE_END", "", ""}});
    CDlgExtractFM dialog("跨任务提取数据");
    dialog.SetTargetTask(task.doc.GetTaskDir() + "/演示数据", task.doc.GetTables(), task.doc.GetCurTaskTime());
    dialog.m_pDocument = &task.doc;
    QDialog* window = dialog.GetSafeHwnd();
    window->show();
    window->findChild<QLineEdit*>(QStringLiteral("1580"))->setText(QString::fromStdString(source + "/demo.kvt"));
    ChooseSourceDatabase(window, "演示数据");
    // The tabs follow the mode's list "FM,T01", although the dialog was given more tables as
    // targets.
    EXPECT_EQ(dialog.m_tabTables, (std::vector<std::string>{"FM", "T01"}));
    EXPECT_EQ(dialog.m_mappings.Get("FM", fields[1].first), fields[1].first);
    CTable* grid = dialog.GetGridTable();
    ASSERT_NE(grid, nullptr);
    // Row 0 is the header, so fields[1] is in row 2; column 2 holds the mapping.
    EXPECT_EQ(grid->GetCellValue(2, 2), fields[1].first) << "the grid shows the lower-case scheme's mapping";
    // Onto the mapping column's header: the source fields are read again and
    // what was typed below and not stored goes; elsewhere nothing changes.
    (void)grid->SetCellValue(1, 2, "TYPED");
    // CPoint takes the column first and the cell calls take the row first: this is column 0, row
    // 1, a field name.
    dialog.GetGrid()->SetFocusCell(CPoint(0, 1));
    EXPECT_EQ(grid->GetCellValue(1, 2), "TYPED");
    // Column 2, row 0 is the mapping header. TYPED was never stored, so it vanishes, while the
    // scheme's mapping in row 2 is stored and comes back.
    dialog.GetGrid()->SetFocusCell(CPoint(2, 0));
    EXPECT_EQ(grid->GetCellValue(1, 2), "");
    EXPECT_EQ(grid->GetCellValue(2, 2), fields[1].first);
    // Delete, with the focus on the tabs, empties the selection's stored
    // cells only: names and codes stay.
    grid->m_SelectedRange = CRect(0, 1, 2, 2);
    // A widget gets the keyboard focus only in the active window, so the window is activated
    // before setFocus.
    QApplication::setActiveWindow(window);
    auto* tabs = window->findChild<QWidget*>(QStringLiteral("1286"));
    tabs->setFocus();
    QTest::keyClick(tabs, Qt::Key_Delete);
    EXPECT_EQ(grid->GetCellValue(2, 2), "");
    EXPECT_EQ(grid->GetCellValue(2, 1), fields[1].first);
    EXPECT_FALSE(grid->GetCellValue(2, 0).empty());
    // Row 1, column 0 is a field name; the mapping cell of the same row, checked next, does take
    // input.
    EXPECT_FALSE(grid->IsCellEditable(1, 0)) << "the field names take no input";
    EXPECT_TRUE(grid->IsCellEditable(1, 2));
    (void)grid->SetCellValue(2, 2, fields[1].first.c_str());
    (void)grid->SetCellValue(1, 2, "P_MAINCODE");
    UnitChoice units({"100009"});
    task.Forget();
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("1579")), Qt::LeftButton);
    // P_MAINCODE was only put into the cell of row 1, which is fields[0]. Finding it in the store
    // after the click shows that the run took the grid over first.
    EXPECT_EQ(dialog.m_mappings.Get("FM", fields[0].first), "P_MAINCODE");
    ASSERT_FALSE(task.sink.Texts().empty());
    // rfind from position 0 is a test for the prefix. Complete and incomplete extractions both
    // begin with it, so this test does not depend on which of them was reported.
    EXPECT_EQ(task.sink.Texts().back().rfind("提取", 0), 0u);
}

namespace {

// What a user of the demo does: 汇总库 current, 全部报表 from the list's
// 演示报表 (a second copy of the demo), its 演示数据 of this period, all units.
// `prepare` may change the target database before the run.
std::string RunDemoExtraction(CommandTask& task, const std::string& target,
                              const std::function<void(const std::string& period)>& prepare)
{
    // The source task goes with this folder when the function returns, so the callers can look
    // only at the target.
    TempDir dir;
    const std::string source = dir / "来源";
    std::string error;
    // EXPECT is used because ASSERT returns without a value and does not compile in a function
    // that returns a string.
    EXPECT_TRUE(QuarneDemo::MakeDemoTaskFolder(source, &error)) << error;
    Config* config = task.doc.GetConfig();
    config->SetString("getdatamodes", "全部报表");
    config->SetString("getdatamode.全部报表", "FM,T01,T02,T03");
    config->SetString("getdatamode.default", "全部报表");
    EXPECT_TRUE(fs::is_directory(target));
    // The callback gets the target's folder for the current period and runs before the dialog is
    // made, so the dialog and the run meet the database as already changed.
    prepare(target + "/" + task.doc.GetCurTaskTime()->toString());
    CDlgExtractFM dialog("跨任务提取数据");
    dialog.SetTargetTask(target, task.doc.GetTables(), task.doc.GetCurTaskTime());
    dialog.m_pDocument = &task.doc;
    QDialog* window = dialog.GetSafeHwnd();
    window->show();
    window->findChild<QLineEdit*>(QStringLiteral("1580"))->setText(QString::fromStdString(source + "/demo.kvt"));
    EXPECT_EQ(dialog.m_tabTables, (std::vector<std::string>{"FM", "T01", "T02", "T03"}));
    ChooseSourceDatabase(window, "演示数据");
    auto* periods = window->findChild<QComboBox*>(QStringLiteral("1004"));
    // The period is chosen after the database, and it is the same one the target is opened with.
    periods->setCurrentIndex(periods->findText(QString::fromStdString(task.doc.GetCurTaskTime()->toString())));
    UnitChoice units({"100009", "110000", "120000", "130000"});
    task.Forget();
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("1579")), Qt::LeftButton);
    // Only the last message is returned, and an empty string if the run said nothing.
    return task.sink.Texts().empty() ? std::string() : task.sink.Texts().back();
}

}  // namespace

TEST(DataExtraction, TheDemoExtractionFillsTheSumDatabase)
{
    CommandTask task;
    const std::string target = task.doc.GetTaskDir() + "/汇总库";
    EXPECT_EQ(RunDemoExtraction(task, target, [](const std::string&) {}), "提取完成");

    MnDatabase t01;
    const std::string period = target + "/" + task.doc.GetCurTaskTime()->toString();
    ASSERT_TRUE(t01.Open(period.c_str(), "T01")) << period;
    std::vector<double> values;
    // The loop ends when a move fails or the end of the table is reached, so an empty table is not
    // read at all.
    for (bool more = t01.MoveFirst(); more && !t01.IsEOF(); more = t01.MoveNext()) {
        std::string unit;
        (void)t01.GetFieldValue(1, unit);
        // Four units were extracted, but the values of one are enough to compare.
        if (unit != "100009")
            continue;
        // Field 1 is the unit key read above, so the values are taken from field 2 on. Fields that
        // do not read as a number and zeros are left out, which keeps the expected list short.
        for (int i = 2; i < t01.GetFieldCount(); ++i) {
            double value = 0;
            if (t01.GetFieldValue(i, value) && value != 0)
                values.push_back(value);
        }
    }
    (void)t01.Close();
    // The last value is the sum of the others: 240 + 70 + 80 = 390.
    EXPECT_EQ(values, (std::vector<double>{240, 70, 80, 390}));
}

// A target table that does not open gets nothing: the run says so instead
// of "提取完成", and the other tables are still copied.
TEST(DataExtraction, ATargetTableThatDoesNotOpenIsReportedNotExtracted)
{
    CommandTask task;
    const std::string target = task.doc.GetTaskDir() + "/汇总库";
    const std::string message = RunDemoExtraction(task, target, [](const std::string& period) {
        // The paths are collected first and removed afterwards, so the folder does not change
        // while it is being iterated.
        std::vector<fs::path> files;
        // The stem leaves the extension out, so each file named T02 goes, whatever its type.
        for (const auto& entry : fs::directory_iterator(period))
            if (entry.path().stem() == "T02")
                files.push_back(entry.path());
        // Without this check a renamed table would leave the target whole and the test would prove
        // nothing.
        ASSERT_FALSE(files.empty());
        for (const fs::path& file : files)
            fs::remove(file);
    });
    // The message names the table that was skipped, and only that one.
    EXPECT_EQ(message, "提取未完成：T02没有提取。");
    MnDatabase t01;
    const std::string period = target + "/" + task.doc.GetCurTaskTime()->toString();
    ASSERT_TRUE(t01.Open(period.c_str(), "T01"));
    // T01 has units, so the failure of T02 did not stop the copying of T01.
    EXPECT_GT(t01.GetUnitCount(), 0);
    (void)t01.Close();
}
