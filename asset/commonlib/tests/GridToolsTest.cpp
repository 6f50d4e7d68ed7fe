/*
 * Checks the asset grid's text search, column chooser and selection statistics on tables built by
 * the tests. A search step goes in as a notice passed to OnFindDialogMessage; its outcome is read
 * from the return value, the table's focus cell and the recorded messages, and the focus it leaves
 * is where the next step starts. The chooser tests run a real modal dialog, so their clicks are
 * queued on a timer before DoModal blocks.
 */
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "asset/commonlib/database/IUnit.h"
#include "asset/commonlib/grid/DlgShowTableCol.h"
#include "asset/commonlib/grid/FindInTable.h"
#include "common/config/Config.h"
#include "platform/fs/AtomicFile.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "table/Cell.h"
#include "table/CellPropertyKeys.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

using Tessilon::FindInTable;

// Units 5 检验科 and 0 库存, as the asset unit manager names them.
struct NamedUnits : IUnit {
    void GetRootUnits(std::vector<int>&) override {}
    // Other ids get an empty name. The case of a unit cell holding 12 rests on this: with no name
    // to match, the search must still find the bare number.
    std::string GetUnitName(int id) override { return id == 5 ? "检验科" : id == 0 ? "库存" : ""; }
    void GetChildren(int, std::vector<int>&) override {}
    int GetUnitCount() override { return 2; }
    void GetAllUnits(std::vector<int>&) override {}
    int GetParentUnit(int) override { return -1; }
    int GetIDFromCode(const char*) override { return -1; }
    std::string GetCodeByID(int) override { return {}; }
    const char* GetUnitAttrib(const char*) override { return nullptr; }
    void Clear() override {}
};

// Takes rows, then columns, while the CPoint values in the tests put the column first: CPoint(5,
// 3) is row 3, column 5.
std::unique_ptr<CTable> GridTable(int rows, int cols)
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "A", "设备");
    table->OnNewTable(rows, cols, 0, 0);
    return table;
}

// Every cell a search down from (3, 5) visits, in order: each cell holds
// its own position and the search text matches all of them one by one.
TEST(AssetGridFind, DownAndUpVisitTheCellsInOrderAndSayWhereTheyEnd)
{
    auto table = GridTable(10, 8);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 8; ++c)
            table->SetCellValue(r, c, "格");
    FindInTable find(nullptr, table.get());
    RecordingMessageSink sink;
    table->m_FocusCell = CPoint(5, 3);
    // Holds the focus after each step, the last one included. The limit of 100 steps makes a
    // search that never reports the end fail the size check instead of hanging.
    std::vector<CPoint> visited;
    // Each step starts from the focus cell, as the dialog's find next does.
    for (int i = 0; i < 100; ++i) {
        Tessilon::FindDialogNotice notice;
        notice.flags = Tessilon::FindDialogNotice::FR_FINDNEXT | Tessilon::FindDialogNotice::FR_DOWN;
        // The blanks have to be dropped before matching, since the cells hold the character alone.
        notice.text = " 格 ";
        // Only the address of the notice goes in, cast to long, which therefore has to be as wide
        // as a pointer.
        const long found = find.OnFindDialogMessage(0, reinterpret_cast<long>(&notice));
        visited.push_back(table->m_FocusCell);
        if (!found)
            break;
    }
    // Columns 5 to 7 of row 3 give 3 cells and rows 4 to 9 give 6 times 8, so 51 steps. The step
    // that lands on the last cell already returns 0; had it returned 1, a further step would have
    // made 52.
    ASSERT_EQ(3u + 6u * 8u, visited.size());
    EXPECT_EQ(CPoint(5, 3), visited.front());
    EXPECT_EQ(CPoint(7, 3), visited[2]);
    EXPECT_EQ(CPoint(0, 4), visited[3]);
    EXPECT_EQ(CPoint(7, 9), visited.back());
    EXPECT_EQ(std::vector<std::string>{"已经搜索到表尾"}, sink.Texts());

    // Up from (1, 0) to the top: (1, 0), (0, 7) ... (0, 0), then the head.
    table->m_FocusCell = CPoint(0, 1);
    visited.clear();
    for (int i = 0; i < 100; ++i) {
        Tessilon::FindDialogNotice notice;
        // Without FR_DOWN the search runs upwards, right to left within a row.
        notice.flags = Tessilon::FindDialogNotice::FR_FINDNEXT;
        notice.text = "格";
        const long found = find.OnFindDialogMessage(0, reinterpret_cast<long>(&notice));
        visited.push_back(table->m_FocusCell);
        if (!found)
            break;
    }
    EXPECT_EQ(9u, visited.size());
    EXPECT_EQ(CPoint(0, 0), visited.back());
    EXPECT_EQ("已经搜索到表头", sink.Texts().back());
}

// Whether one search step finds the cell text: a two-cell row whose second
// cell never matches, searched from the first.
bool FindsCell(const char* cellText, bool unitCell, const char* search, int matchCase, int wholeWord)
{
    auto table = GridTable(1, 2);
    table->SetCellValue(0, 0, cellText);
    // Keeps the first cell from being the last of the table, where a step returns 0 even on a
    // match, as the test above expects; a hit would then look like a miss.
    table->SetCellValue(0, 1, "\x01");
    if (unitCell) {
        Properties unit;
        unit.SetString(ZelkorTable::CommandCellsPropertyKeys::PROP_inputControl, "7");
        CCell& cell = table->GetCell(0, 0);
        cell.SetStyle(table->GetStyleManager()->NewStyle(cell.GetStyle(), unit, nullptr));
    }
    NamedUnits units;
    FindInTable find(nullptr, table.get());
    find.SetUnitManager(&units);
    RecordingMessageSink quiet;
    Tessilon::FindDialogNotice notice;
    notice.flags = Tessilon::FindDialogNotice::FR_FINDNEXT | Tessilon::FindDialogNotice::FR_DOWN |
                   (matchCase ? Tessilon::FindDialogNotice::FR_MATCHCASE : 0) |
                   (wholeWord ? Tessilon::FindDialogNotice::FR_WHOLEWORD : 0);
    notice.text = search;
    return find.OnFindDialogMessage(0, reinterpret_cast<long>(&notice)) == 1;
}

TEST(AssetGridFind, MatchesByExpressionWholeWordCaseAndUnitNames)
{
    struct MatchCase {
        const char* cell;
        bool unit;
        const char* search;
        int matchCase;
        int wholeWord;
        bool found;
    };
    // In these rows a whole word with match case has to be the entire cell, so "A B" is not found
    // in "X A B"; without match case it is enough that the cell ends with the word, so "B" is
    // found in "X A B" but not in "B X". The dot needs a character of its own, an empty cell is
    // not found even by ".*", and an unclosed bracket finds nothing instead of raising an error.
    const std::vector<MatchCase> cases = {
        {"A B", false, "A B", 1, 1, true},     {"X A B", false, "A B", 1, 1, false},
        {"A B", false, "B", 0, 1, true},
        {"X A B", false, "B", 0, 1, true},     {"B X", false, "B", 0, 1, false},
        {"a b", false, "A B", 0, 0, true},     {"a b", false, "A B", 1, 0, false},
        {"设备", false, "设.", 0, 0, true},     {"设", false, "设.", 0, 0, false},
        {"5", true, "检验科", 0, 0, true},      {"0", true, "库存", 0, 0, true},
        {"12", true, "12", 0, 0, true},        {"", false, ".*", 0, 0, false},
        {"(x", false, "(", 0, 0, false},       {"aaa", false, "a{99999}", 0, 0, false},
        {"a{2}", false, "A{2}", 0, 0, true},   // braces are plain without match case
        {"aa", false, "a{2}", 1, 0, true},     // and counts with it
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(c.found, FindsCell(c.cell, c.unit, c.search, c.matchCase, c.wholeWord))
            << c.cell << " / " << c.search << " " << c.matchCase << c.wholeWord;
}

TEST(AssetGridTools, ColumnChoiceIsKeptPerTableByEntry)
{
    ZkTest::TempDir dir;
    const std::string file = (dir.path / "show.config").string();
    // The table "设备" (keys by its name), five entries; B is another table.
    ASSERT_TRUE(AtomicFile::SaveBytes(file, Text::Utf8ToGbk("设备.0=true\r\n设备.1=TRUE\r\n设备.2=yes\r\n设备.3=1\r\n"
                                                            "设备.9=true\r\nB.4=true\r\n设备.-1=true\r\n"
                                                            "设备.99999999999=true\r\n")));
    auto table = GridTable(1, 1);
    Tessilon::CDlgShowTableCol dlg(table.get());
    dlg.SetSaveFilePath(dir.path.string());
    // The file's keys count entries of this list, not columns: key 3 is the fourth entry, column
    // 13.
    dlg.m_vecCols = {10, 11, 12, 13, 14};
    dlg.m_vecNames = {"编号", "名称", "型号", "原值", "单位"};
    dlg.m_vecCheckedCols = {14};  // a saved choice wins over what shows now
    std::string checked;
    RecordingMessageSink sink;
    // DoModal blocks, so the clicks are queued first and run in the dialog's event loop. A failed
    // ASSERT in here leaves only the lambda, not the test.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(nullptr, d);
        auto* list = d->findChild<QListWidget*>(QStringLiteral("1552"));
        for (int i = 0; i < list->count(); ++i)
            checked += list->item(i)->checkState() == Qt::Checked ? 'x' : '.';
        // Button 1554 has to clear every tick: the first press of button 1 is then refused with a
        // message and the dialog stays open. Ticking entry 3 lets the second press through.
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("1554")), Qt::LeftButton);
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
        list->item(3)->setCheckState(Qt::Checked);
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    });
    EXPECT_EQ(IDOK, dlg.DoModal());
    // The values true, TRUE and 1 tick entries 0, 1 and 3, while yes does not. Keys 9, -1 and
    // 99999999999 lie outside the five entries and must be ignored.
    EXPECT_EQ("xx.x.", checked);
    EXPECT_EQ(std::vector<std::string>{"请选择显示的列!"}, sink.Texts());
    EXPECT_EQ(std::vector<int>{13}, dlg.m_vecShowCols);
    Config saved;
    saved.Attach(file.c_str());
    EXPECT_EQ("true", saved.GetString("设备.3", ""));
    // Entries without a tick are written as false, and the keys of the other table are kept.
    EXPECT_EQ("false", saved.GetString("设备.0", ""));
    EXPECT_EQ("true", saved.GetString("B.4", ""));
}

TEST(AssetGridTools, ColumnChooserWithoutASavedChoiceTicksWhatShows)
{
    ZkTest::TempDir dir;
    auto table = GridTable(1, 1);
    Tessilon::CDlgShowTableCol dlg(table.get());
    dlg.SetSaveFilePath(dir.path.string());
    dlg.m_vecCols = {0, 1, 2};
    dlg.m_vecNames = {"A", "B", "C"};
    // The folder holds no show.config, so the ticks come from here.
    dlg.m_vecCheckedCols = {0, 2};
    std::string checked;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(nullptr, d);
        auto* list = d->findChild<QListWidget*>(QStringLiteral("1552"));
        for (int i = 0; i < list->count(); ++i)
            checked += list->item(i)->checkState() == Qt::Checked ? 'x' : '.';
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    });
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ("x.x", checked);
    EXPECT_EQ((std::vector<int>{0, 2}), dlg.m_vecShowCols);
}

TEST(AssetGridTools, StatisticsOfTheNumericCellsOfTheSelection)
{
    auto table = GridTable(1, 3);
    for (int c = 0; c < 3; ++c) {
        Properties numeric;
        // The third column is text, so its 100 must stay out of every figure.
        numeric.SetString(ZelkorTable::CommandCellsPropertyKeys::PROP_dataType, c < 2 ? "numeric" : "text");
        CCell& cell = table->GetCell(0, c);
        cell.SetStyle(table->GetStyleManager()->NewStyle(cell.GetStyle(), numeric, nullptr));
    }
    // Both numbers are negative, so a maximum that started from 0 would show up as 0.00 instead of
    // -3.00.
    table->SetCellValue(0, 0, "-3");
    table->SetCellValue(0, 1, "-5");
    table->SetCellValue(0, 2, "100");
    Tessilon::CDlgTongji box;
    // Left, top, right, bottom, with the right column included: columns 0 to 2 of row 0.
    table->m_SelectedRange = CRect(0, 0, 2, 0);
    box.Compute(*table);
    EXPECT_EQ((std::vector<std::string>{"2", "-8.00", "-3.00", "-5.00", "-4.00"}),
              (std::vector<std::string>{box.m_strCount, box.m_strSum, box.m_strMax, box.m_strMin, box.m_strAverage}));
    table->m_SelectedRange = CRect(2, 0, 2, 0);
    box.Compute(*table);
    // With no numeric cell the average must come out as 0.00, without a division by the count of
    // 0.
    EXPECT_EQ((std::vector<std::string>{"0", "0.00", "0.00", "0.00", "0.00"}),
              (std::vector<std::string>{box.m_strCount, box.m_strSum, box.m_strMax, box.m_strMin, box.m_strAverage}));
}

}  // namespace
