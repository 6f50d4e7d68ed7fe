/*
 * Checks the dialog that lists units whose codes occur more than once and lets the user choose a
 * load method for each. A test fills a SameUnits map of code, then database, then entry, hands the
 * dialog a pointer to it, and RunSameUnits plays the user's steps on the open window. The grid is
 * only a view of that map: the entries are read after OK or Cancel to see what was written back.
 * The dialog object can be displayed again, and it keeps the temporary codes it has handed out
 * between displays.
 */
#include <QDialog>
#include <QLabel>

#include <gtest/gtest.h>

#include "client/document/tests/TaskDocumentSupport.h"
#include "client/units/dbmaint/DlgLoadSameUnitCode.h"
#include "client/units/dbmaint/tests/DbMaintTestSupport.h"
#include "table/Table.h"

using namespace DbMaintTest;

namespace {

// One display of the dialog: the steps run on its window, then 继续 unless
// the steps closed it.
int RunSameUnits(CDlgLoadSameUnitCode& dialog, std::function<void(QWidget*, CTable&)> steps)
{
    DocTest::EnsureApplication();
    WhenModal([&dialog, steps](QWidget* window) {
        steps(window, *dialog.GetGridTable());
        if (window->isVisible())
            Click(window, "1");
    });
    return dialog.DoModal();
}

}  // namespace

TEST(DuplicateUnitCodes, RowsStandInCodeAndDatabaseOrderWithTheirCount)
{
    CDlgLoadSameUnitCode::SameUnits units;
    // The entries go in out of order, so the order of the rows is the dialog's doing. The three
    // parts of an entry are the name, the load method and the new code.
    for (const char* database : {"丙库", "甲库", "乙库"})
        units["123456789X"][database] = SameUnitCodeEntry{std::string("单位") + database, 0, ""};
    units["0000000010"]["甲库"] = SameUnitCodeEntry{"另一单位", 1, ""};
    CDlgLoadSameUnitCode dialog;
    dialog.m_pSameUnits = &units;
    std::vector<std::string> rows;
    std::string count;
    ASSERT_EQ(IDOK, RunSameUnits(dialog, [&](QWidget* window, CTable& table) {
        count = Find<QLabel>(window, "1551")->text().toStdString();
        for (int r = 1; r < table.GetInnerRowCount(); ++r)
            rows.push_back(table.GetCellValue(r, 1) + " " + table.GetCellValue(r, 2) + " " +
                           table.GetCellValue(r, 3) + " " + table.GetCellValue(r, 4));
    }));
    // The count is of entries and not of codes: three databases under 123456789X and one under
    // 0000000010 make 4.
    EXPECT_EQ("重码单位户数: 4户", count);
    // Database names in byte order of their GBK form: 丙 B1FB, 甲 BCD7, 乙 D2D2.
    EXPECT_EQ((std::vector<std::string>{"0000000010 甲库 另一单位 1", "123456789X 丙库 单位丙库 0",
                                        "123456789X 甲库 单位甲库 0", "123456789X 乙库 单位乙库 0"}),
              rows);
    EXPECT_EQ(1, units["0000000010"]["甲库"].nLoadMethod);
}

TEST(DuplicateUnitCodes, TemporaryCodesAreHandedOutInRowOrderAndAcrossDisplays)
{
    CDlgLoadSameUnitCode::SameUnits units;
    for (const char* database : {"甲库", "乙库"})
        units["123456789X"][database] = SameUnitCodeEntry{"单位", 0, ""};
    CDlgLoadSameUnitCode dialog;
    dialog.m_pSameUnits = &units;
    // A temporary code is one character shorter than the key: ## and seven digits make 9, and the
    // last character of the old key fills the tenth place. ##0000001 for 123456789X therefore
    // becomes ##0000001X.
    dialog.m_nKeyLength = 10;
    std::vector<std::string> codes;
    ASSERT_EQ(IDOK, RunSameUnits(dialog, [&](QWidget* window, CTable&) {
        Click(window, "9");  // 全改用临时代码
        Click(window, "3");  // 生成临时代码
        Click(window, "3");  // hands out nothing new
        codes = {dialog.GetRowTempCode(1), dialog.GetRowTempCode(2)};
    }));
    EXPECT_EQ((std::vector<std::string>{"##0000001", "##0000002"}), codes);
    EXPECT_EQ(2, units["123456789X"]["乙库"].nLoadMethod);
    EXPECT_EQ("##0000001X", units["123456789X"]["甲库"].strNewCode);
    EXPECT_EQ("##0000002X", units["123456789X"]["乙库"].strNewCode);

    // A second display continues the sequence; OK hands a code to a row set
    // to 2 without one.
    for (auto& [database, entry] : units["123456789X"])
        entry = SameUnitCodeEntry{"单位", 0, ""};
    // Row 1 is 甲库 and gets the method but no code. OK has to supply one, and since 1 and 2 were
    // used in the first display it is number 3.
    ASSERT_EQ(IDOK, RunSameUnits(dialog, [&](QWidget*, CTable& table) { (void)table.SetCellValue(1, 4, "2"); }));
    EXPECT_EQ("##0000003X", units["123456789X"]["甲库"].strNewCode);
    // 乙库 was not touched in this display, so it keeps method 0 and gets no code.
    EXPECT_EQ(0, units["123456789X"]["乙库"].nLoadMethod);
    EXPECT_EQ("", units["123456789X"]["乙库"].strNewCode);
}

TEST(DuplicateUnitCodes, CancelLeavesTheEntriesAndUsedUpCodesKeepTheDialogOpen)
{
    CDlgLoadSameUnitCode::SameUnits units;
    units["110000"]["甲库"] = SameUnitCodeEntry{"单位", 0, ""};
    CDlgLoadSameUnitCode dialog;
    dialog.m_pSameUnits = &units;
    // Button 6 changes the rows in the grid and button 2 cancels. The entry must still hold method
    // 0, so changes may reach the map only through OK.
    EXPECT_EQ(IDCANCEL, RunSameUnits(dialog, [&](QWidget* window, CTable&) {
        Click(window, "6");
        Click(window, "2");
    }));
    EXPECT_EQ(0, units["110000"]["甲库"].nLoadMethod);

    // Fills every code with three digits, padding with zeros: 7 gives ##007, 42 gives ##042 and
    // 999 gives ##999. None is left to hand out.
    for (int n = 1; n <= 999; ++n)
        dialog.m_setTempCodes.insert("##" + std::string(n < 10 ? "00" : n < 100 ? "0" : "") + std::to_string(n));
    RecordingMessageSink sink;
    bool stayed = false;
    EXPECT_EQ(IDCANCEL, RunSameUnits(dialog, [&](QWidget* window, CTable&) {
        Click(window, "9");
        // OK needs a code for the row that button 9 set to a temporary one, finds none and
        // refuses. The steps must then cancel themselves, or the modal loop would not end.
        Click(window, "1");
        stayed = window->isVisible();
        Click(window, "2");
    }));
    EXPECT_TRUE(stayed);
    EXPECT_EQ((std::vector<std::string>{"临时代码已用完，不能再生成!"}), sink.Texts());
}
