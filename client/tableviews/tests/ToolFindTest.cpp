/*
 * Exercises the find dialog on two levels: the static cell search, driven directly by moving the
 * table's focus cell, and the dialog itself, driven through its Qt widgets with a recording view
 * and a history file in a temporary folder. Points are given as column, then row, so CPoint(2, 3)
 * is column 2 of row 3. The search starts beside the focus cell, which is why the loops move the
 * focus to each match before they search again.
 */
#include <string>
#include <vector>

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "client/tableviews/ToolFindDlg.h"
#include "platform/fs/AtomicFile.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Text.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

using Quarne::CToolFindDlg;

// A view over a table that records where the dialog took it.
struct FindView : Quarne::IToolFindView {
    // Not owned; the test keeps the table alive while the dialog uses the view.
    CTable* table = nullptr;
    std::vector<CPoint> visited;
    int repaints = 0;
    CTable* GetFindTable() override { return table; }
    // Swaps row and column, so that visited holds points in the same order as m_FocusCell.
    void GoToCell(int row, int col) override { visited.emplace_back(col, row); }
    void RepaintView() override { ++repaints; }
};

std::unique_ptr<CTable> FindTable(int rows, int cols)
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T03", "职工明细表");
    table->OnNewTable(rows, cols, 0, 0);
    return table;
}

TEST(ToolFind, MatchesByContentOrWholeTextAndCase)
{
    auto table = FindTable(2, 4);
    table->SetCellValue(1, 0, "ABC");
    table->SetCellValue(1, 1, "xABCx");
    table->SetCellValue(1, 2, "xabcx");
    table->SetCellValue(1, 3, "abc");
    struct MatchCase {
        bool whole;
        bool matchCase;
        std::vector<int> columns;  // the row-1 cells that match "abc"
    };
    for (const MatchCase& c : std::vector<MatchCase>{{false, false, {0, 2, 3}},
                                                     {false, true, {2, 3}},
                                                     {true, false, {0, 3}},
                                                     {true, true, {3}}}) {
        std::vector<int> got;
        table->m_FocusCell = CPoint(3, 0);  // the end of row 0: the search starts at row 1
        CPoint found;
        while (CToolFindDlg::FindNextCell(*table, "abc", c.whole, c.matchCase, true, found) && found.y == 1) {
            got.push_back(found.x);
            table->m_FocusCell = found;
            // Column 3 matches in all four cases, so the loop ends here; searching on from the
            // table's last cell would wrap round and find the earlier matches again.
            if (found.x == 3)
                break;
        }
        EXPECT_EQ(c.columns, got) << c.whole << c.matchCase;
    }
}

TEST(ToolFind, DownWrapsFromTheLastCellAndUpSkipsTheHeadings)
{
    auto table = FindTable(4, 3);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            table->SetCellValue(r, c, "甲");
    CPoint found;
    // Column 2 of row 3 is the last cell of this table of four rows and three columns.
    table->m_FocusCell = CPoint(2, 3);
    ASSERT_TRUE(CToolFindDlg::FindNextCell(*table, "甲", false, false, true, found));
    EXPECT_EQ(CPoint(0, 0), found);

    // Up from column 1 of the last row: every cell to the left and above,
    // none in row 0 or column 0; from the last cell its left neighbour first.
    std::vector<CPoint> up;
    table->m_FocusCell = CPoint(2, 3);
    ASSERT_TRUE(CToolFindDlg::FindNextCell(*table, "甲", false, false, false, found));
    EXPECT_EQ(CPoint(1, 3), found);
    table->m_FocusCell = CPoint(1, 3);
    // An upward search does not wrap: it fails once the focus is at (1, 1). The limit of 20 keeps
    // a search that did wrap from looping for ever.
    while (CToolFindDlg::FindNextCell(*table, "甲", false, false, false, found) && up.size() < 20) {
        up.push_back(found);
        table->m_FocusCell = found;
    }
    EXPECT_EQ((std::vector<CPoint>{{2, 2}, {1, 2}, {2, 1}, {1, 1}}), up);
    // A merged current cell is not found again.
    table->m_FocusCell = CPoint(1, 2);
    // From (1, 2) only heading column 0 lies to the left, so the next match is in the row above,
    // starting from its right end.
    table->CreateMergedArea(CRect(1, 2, 2, 2));
    ASSERT_TRUE(CToolFindDlg::FindNextCell(*table, "甲", false, false, false, found));
    EXPECT_EQ(CPoint(2, 1), found);
}

TEST(ToolFind, TheDialogGoesToTheMatchAndKeepsTheNewestTextsFirst)
{
    ZkTest::TempDir dir;
    const std::string history = (dir.path / "Find.txt").string();
    // CR LF and LF lines, a repeat, a blank line and bytes that are no GBK.
    ASSERT_TRUE(AtomicFile::SaveBytes(history, Text::Utf8ToGbk("职工乙\r\nabc\n\nabc\r\n") + "\xFF\xFE\r\n"));
    auto table = FindTable(3, 3);
    table->SetCellValue(2, 1, "职工甲");
    FindView view;
    view.table = table.get();

    CToolFindDlg dlg;
    dlg.m_strHistoryFile = history;
    dlg.SetView(&view);
    dlg.Show();
    QDialog* d = dlg.GetSafeHwnd();
    auto* text = d->findChild<QComboBox*>(QStringLiteral("1271"));
    auto* find = d->findChild<QPushButton*>(QStringLiteral("1"));
    // Three entries remain of the five lines: the blank line and the second "abc" are dropped,
    // while the undecodable bytes keep an entry.
    ASSERT_EQ(3, text->count());
    EXPECT_EQ(QStringLiteral("职工乙"), text->currentText());
    text->setEditText(QString());
    EXPECT_FALSE(find->isEnabled());
    text->setEditText(QStringLiteral("职工甲"));
    ASSERT_TRUE(find->isEnabled());
    QTest::mouseClick(find, Qt::LeftButton);
    EXPECT_TRUE(d->isVisible());
    // The match is in row 2, column 1, which the view records as CPoint(1, 2).
    EXPECT_EQ(std::vector<CPoint>{CPoint(1, 2)}, view.visited);
    EXPECT_EQ(CPoint(1, 2), table->m_FocusCell);
    EXPECT_EQ(1, view.repaints);
    std::string bytes;
    ASSERT_TRUE(AtomicFile::ReadBytes(history, bytes));
    // The new text goes in front, and the undecodable line is written back with its bytes
    // unchanged.
    EXPECT_EQ(Text::Utf8ToGbk("职工甲\r\n职工乙\r\nabc\r\n") + "\xFF\xFE\r\n", bytes);

    // Forty searches keep the newest 31 texts, each once.
    for (int i = 0; i < 40; ++i) {
        // Initialising again before each search makes the dialog take up its list afresh while the
        // window stays the same.
        dlg.OnInitDialog();
        text->setEditText(QString("t%1").arg(i));
        QTest::mouseClick(find, Qt::LeftButton);
    }
    dlg.OnInitDialog();
    ASSERT_EQ(31, text->count());
    EXPECT_EQ(QStringLiteral("t39"), text->itemText(0));
    // The newest text t39 is at index 0, so index 30 holds t(39 - 30) = t9; t0 to t8 and the texts
    // from before the loop have dropped out.
    EXPECT_EQ(QStringLiteral("t9"), text->itemText(30));
    d->close();
}

}  // namespace
