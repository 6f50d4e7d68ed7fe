// The data-entry view's float-row commands, the Enter rule, the text
// import and the commands that reload the unit inside the unit data guard.

#include <sstream>

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include "client/tableviews/tests/InputEntrySupport.h"
#include "platform/text/Text.h"
#include "table/TableModel.h"

namespace {

using InputEntryTest::Entry;

// The rows of T03 below its template as "姓名/性别/月工资".
std::vector<std::string> StaffRows(CTable& staff)
{
    std::vector<std::string> rows;
    for (int r = 0; r < staff.GetRowCount(); ++r)
        if (staff.IsFloatRow(r))
            rows.push_back(staff.GetCellValue(r, 0) + "/" + staff.GetCellValue(r, 1) + "/" + staff.GetCellValue(r, 2));
    return rows;
}

struct StaffEntry : Entry {
    CTable* staff = nullptr;
    StaffEntry()
    {
        Pick("110000");
        staff = Table("T03");
        EXPECT_EQ(frame->SelectTable(staff), 1);
        EXPECT_EQ(View().GetTable(), staff);
    }
    int TemplateRow() const
    {
        for (int r = 0; r < staff->GetRowCount(); ++r)
            if (staff->IsFloatTemplRow(r))
                return r;
        return -1;
    }
    void Focus(int row, int col = 0)
    {
        staff->m_FocusCell = CPoint(col, row);
        staff->m_SelectedRange = CRect(col, row, col, row);
    }
};

TEST(InputView, FloatRowCommandsRefuseOutsideTheFloatingArea)
{
    StaffEntry entry;
    const int rows = entry.staff->GetRowCount();
    entry.Focus(0);
    entry.View().OnAppendFloatRow();
    entry.View().OnDeleteFloatRows();
    ASSERT_EQ(entry.frame->SelectTable(entry.Table("T01")), 1);
    entry.View().OnAppendFloatRow();
    entry.View().OnDeleteFloatRow();
    EXPECT_EQ(entry.sink.Texts(), (std::vector<std::string>{"只能在浮动区域增加行!", "只能删除浮动的行!",
                                                             "非浮动表不能增加行", "非浮动表不能删行"}));
    EXPECT_EQ(entry.staff->GetRowCount(), rows);

    // A selection reaching past the table deletes nothing.
    ASSERT_EQ(entry.frame->SelectTable(entry.staff), 1);
    entry.sink.Clear();
    entry.Focus(entry.TemplateRow() + 1);
    entry.staff->m_SelectedRange = CRect(0, entry.TemplateRow() + 1, 0, rows + 5);
    entry.View().OnDeleteFloatRows();
    EXPECT_EQ(entry.sink.Texts(),
              (std::vector<std::string>{"选择的区域中有非浮动行或类款项合计行，不能删除!"}));
    EXPECT_EQ(entry.staff->GetRowCount(), rows);
}

TEST(InputView, EnterAtTheEndOfTheFloatingAreaAppendsARow)
{
    StaffEntry entry;
    ASSERT_EQ(StaffRows(*entry.staff).size(), 2u);
    const int first = entry.TemplateRow() + 1, last = first + 1;
    const int lastCol = entry.staff->GetColumnCount() - 1;
    entry.Focus(first, lastCol);
    entry.View().OnReturnInCell(lastCol, first);
    EXPECT_EQ(StaffRows(*entry.staff).size(), 2u) << "another float row follows";
    entry.View().OnReturnInCell(lastCol - 1, last);
    EXPECT_EQ(StaffRows(*entry.staff).size(), 2u) << "not the last column";
    entry.Focus(last, lastCol);
    entry.View().OnReturnInCell(lastCol, last);
    EXPECT_EQ(StaffRows(*entry.staff).size(), 3u);
    EXPECT_EQ(entry.staff->m_FocusCell.y, last + 1);
}

TEST(InputView, TextImportKeepsTheOrderOfTheFile)
{
    StaffEntry entry;
    Quarne::TextImportOptions options;
    options.templateRow = entry.TemplateRow();
    // Lines in file order, one very long line, a sex code the dictionary
    // does not know (dropped), CR LF and a lone CR inside a field.
    const std::string longName(5000, 'x');
    std::istringstream in(Text::Utf8ToGbk("a,1,1\r\nb,3,2\r\nc\rd,2,3\n" + longName + ",1,4\n"));
    ASSERT_TRUE(entry.View().ImportFloatText(in, options, false));
    const std::vector<std::string> rows = StaffRows(*entry.staff);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], "a/1/1.00");
    EXPECT_EQ(rows[1], "b//2.00");
    EXPECT_EQ(rows[2], "c\rd/2/3.00");
    EXPECT_EQ(rows[3], longName.substr(0, 20) + "/1/4.00") << "one row, its name cut to the cell's width";
    EXPECT_EQ(rows[4].substr(0, 9), "职工乙") << "the unit's rows as loaded, lower 月工资 first";
}

TEST(InputView, ImportLinesAreCutByCharactersNotBytes)
{
    Quarne::TextImportOptions options;
    const struct {
        int kind, separator, width;
        std::string gbk;
        std::vector<std::string> fields;
    } cases[] = {
        // 0x5C as a separator never cuts a character whose trail byte it is.
        {4, '\\', 10, std::string("\x81\x5C\\b"), {Text::GbkToUtf8("\x81\x5C"), "b"}},
        {0, ',', 10, "a,,b", {"a", "", "b"}},
        {0, ',', 10, "", {}},
        {5, ' ', 3, Text::Utf8ToGbk("甲乙丙"), {"甲", "乙", "丙"}},
        {5, ' ', 2, "abcde", {"ab", "cd", "e"}},
        {0, ',', 10, std::string("a\0b,c", 5), {std::string("a\0b", 3), "c"}},
    };
    for (const auto& c : cases) {
        options.kind = c.kind;
        options.separator = c.separator;
        options.width = c.width;
        EXPECT_EQ(Quarne::CInputTableView::SplitImportLine(c.gbk, options), c.fields) << c.gbk;
    }
}

TEST(InputView, TheFloatSortAsksToSaveAndACancelKeepsTheEdit)
{
    // Float rows go to their database at once; an edit of a fixed table
    // waits for the save, and the sort's reload would drop it.
    StaffEntry entry;
    CTable* balance = entry.Table("T01");
    entry.Type(balance, 1, 1, "66");
    ASSERT_TRUE(balance->GetTableDataModified());
    entry.sink.Answer(IDCANCEL);
    entry.View().OnSortFloatRows();
    EXPECT_EQ(entry.sink.Texts(), (std::vector<std::string>{"\n 当前单位的数据已经作了修改 . \n\n 要保存吗?"}));
    EXPECT_EQ(balance->GetCellValue(1, 1), "66") << "as typed, not read again";
    EXPECT_TRUE(balance->GetTableDataModified());
    EXPECT_EQ(StaffRows(*entry.staff).size(), 2u);
}

TEST(InputView, AFailedInsertionReloadsOnlyAfterTheUsersWord)
{
    StaffEntry entry;
    CTable* balance = entry.Table("T01");
    entry.Type(balance, 1, 1, "61");
    // The model loses its unit: the insertion is refused, and the reload
    // that would read the unit again asks first.
    entry.staff->GetTableModel()->Clear();
    entry.Focus(entry.TemplateRow());
    entry.sink.Answer(IDCANCEL);
    entry.View().OnAppendFloatRow();
    EXPECT_EQ(entry.sink.Texts(), (std::vector<std::string>{"\n 当前单位的数据已经作了修改 . \n\n 要保存吗?"}));
    EXPECT_EQ(balance->GetCellValue(1, 1), "61") << "as typed, not read again";

    // Saved on yes: the unit comes back and the row is added.
    entry.sink.Clear();
    entry.staff->GetTableModel()->Clear();
    entry.sink.Answer(IDYES);
    entry.View().OnAppendFloatRow();
    EXPECT_FALSE(balance->GetTableDataModified());
    EXPECT_EQ(balance->GetCellValue(1, 1), "61.00") << "saved and read again";
    EXPECT_EQ(StaffRows(*entry.staff).size(), 3u);
}

TEST(InputView, TheContextMenuOffersLkxPivotOnlyOnAnLkxTable)
{
    StaffEntry entry;
    std::unique_ptr<QMenu> menu(entry.View().CreateInputMenu(nullptr));
    auto* pivot = menu->findChild<QAction*>(QStringLiteral("40542"));
    ASSERT_NE(pivot, nullptr);
    EXPECT_FALSE(pivot->isEnabled());
    EXPECT_NE(menu->findChild<QAction*>(QStringLiteral("32789")), nullptr) << "录入导向 自动控制";
    const_cast<Properties*>(entry.staff->GetProperties())->SetString("lkx.checked", "true");
    menu.reset(entry.View().CreateInputMenu(nullptr));
    EXPECT_TRUE(menu->findChild<QAction*>(QStringLiteral("40542"))->isEnabled());
    const_cast<Properties*>(entry.staff->GetProperties())->SetString("lkx.checked", "false");
}

}  // namespace
