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

// T03's model, which calls one of its rows a subtotal row of an LKX table.
struct SubtotalModel : ZelkorTable::TableModel {
    ZelkorTable::TableModel* inner;
    int subtotalRow;
    SubtotalModel(ZelkorTable::TableModel* model, int row) : inner(model), subtotalRow(row) {}
    bool Load(const char* key) override { return inner->Load(key); }
    bool Save(const char* key) override { return inner->Save(key); }
    void Clear() override { inner->Clear(); }
    int GetRowCount() const override { return inner->GetRowCount(); }
    bool IsCellEditable(int row, int col) const override { return inner->IsCellEditable(row, col); }
    int SetCellValue(int row, int col, const char* value) override { return inner->SetCellValue(row, col, value); }
    int SetCellValue(int row, int col, Variant& value) override { return inner->SetCellValue(row, col, value); }
    std::string GetCellValue(int row, int col) const override { return inner->GetCellValue(row, col); }
    bool IsFloatRow(int row) const override { return inner->IsFloatRow(row); }
    void FloatRowToPhyRow(int row, int& phyRow, int& index) const override { inner->FloatRowToPhyRow(row, phyRow, index); }
    int OriPhyRowToFloatRow(int phyRow) const override { return inner->OriPhyRowToFloatRow(phyRow); }
    int InsertFloatRow(int row, int count, int after) override { return inner->InsertFloatRow(row, count, after); }
    int DeleteFloatRow(int row, int count) override { return inner->DeleteFloatRow(row, count); }
    int GetFloatRowCount(int phyRow) const override { return inner->GetFloatRowCount(phyRow); }
    bool IsReadOnly() const override { return inner->IsReadOnly(); }
    void SetReadOnly(bool readOnly) override { inner->SetReadOnly(readOnly); }
    void ResetProperties(const IProperties* properties) override { inner->ResetProperties(properties); }
    std::string GetRowProperty(int row, const char* name) const override
    {
        return row == subtotalRow && std::string(name) == "isLKX" ? "true" : inner->GetRowProperty(row, name);
    }
};

TEST(InputView, ASubtotalRowIsNeverDeleted)
{
    StaffEntry entry;
    ZelkorTable::TableModel* model = entry.staff->GetTableModel();
    ASSERT_NE(model, nullptr);
    const int first = entry.TemplateRow() + 1;
    SubtotalModel subtotals(model, first + 1);
    entry.staff->SetTableModel(&subtotals);
    // 40315 over the two rows refuses as a whole; 40394 on the subtotal row
    // says nothing.
    entry.Focus(first);
    entry.staff->m_SelectedRange = CRect(0, first, 0, first + 1);
    entry.View().OnDeleteFloatRows();
    EXPECT_EQ(entry.sink.Texts(), (std::vector<std::string>{"选择的区域中有非浮动行或类款项合计行，不能删除!"}));
    entry.Focus(first + 1);
    entry.View().OnDeleteFloatRow();
    EXPECT_EQ(entry.sink.Texts().size(), 1u);
    EXPECT_EQ(StaffRows(*entry.staff).size(), 2u);
    entry.staff->SetTableModel(model);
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

// Outside data entry a task with databases keeps its tables' structure:
// the import stops before it asks for a file, with the one message of both
// kinds of view.
TEST(InputView, TextImportOutsideDataEntryIsRefusedOverATaskWithDatabases)
{
    Entry entry;
    Quarne::CBaseView plain(&entry.doc);
    EXPECT_TRUE(plain.OnCommand(33201));
    EXPECT_EQ(entry.sink.Texts(), (std::vector<std::string>{"表数据库结构被保护，不能引入文本文件"}));
    EXPECT_EQ(entry.closedDialogs, 0) << "no file dialog";
}

TEST(InputView, TextImportIntoAFixedTableFillsTheSelection)
{
    Entry entry;
    entry.Pick("110000");
    CTable* balance = entry.Table("T01");
    ASSERT_EQ(entry.frame->SelectTable(balance), 1);
    const struct {
        int transposed, whole;
        CRect selection;
        std::string text;
        std::vector<std::pair<CPoint, std::string>> cells;  // (column, row) and value
    } cases[] = {
        // Fields trimmed, the third field and line beyond the selection.
        {0, 0, CRect(1, 1, 2, 2), " 11 , 12 ,13\r\n21,22\r\n31,32\r\n",
         {{CPoint(1, 1), "11"}, {CPoint(2, 1), "12"}, {CPoint(1, 2), "21"}, {CPoint(2, 2), "22"}, {CPoint(1, 3), ""}}},
        // Lines go to columns; an empty line skips its column.
        {1, 0, CRect(1, 1, 2, 2), "41,51\n\n", {{CPoint(1, 1), "41"}, {CPoint(1, 2), "51"}, {CPoint(2, 1), ""}}},
        // The whole table: the item column is no store cell.
        {0, 1, CRect(2, 2, 2, 2), "x,61,62\n", {{CPoint(0, 0), "项目"}, {CPoint(1, 0), "年初数"}}},
        {0, 1, CRect(2, 2, 2, 2), "\nx,71,72\n", {{CPoint(0, 1), "货币资金"}, {CPoint(1, 1), "71"}, {CPoint(2, 1), "72"}}},
    };
    for (const auto& c : cases) {
        entry.Pick("110000");
        for (int r = 1; r <= 4; ++r)
            for (int col = 1; col <= 2; ++col)
                (void)balance->SetCellValue(r, col, "");
        balance->m_SelectedRange = c.selection;
        Quarne::TextImportOptions options;
        options.transposed = c.transposed;
        options.wholeTable = c.whole;
        std::istringstream in(Text::Utf8ToGbk(c.text));
        entry.View().ImportText(in, options);
        for (const auto& [at, value] : c.cells)
            EXPECT_EQ(balance->GetCellValue(at.y, at.x), value) << c.text << " at " << at.x << "," << at.y;
        EXPECT_TRUE(balance->GetTableDataModified());
    }
    EXPECT_TRUE(entry.sink.Texts().empty());
}

TEST(InputView, ImportLinesAreCutByCharactersNotBytes)
{
    Quarne::TextImportOptions options;
    using Rest = Quarne::CBaseView::ShortRest;
    const struct {
        int kind, separator, width;
        Rest rest;
        std::string gbk;
        std::vector<std::string> fields;
    } cases[] = {
        // 0x5C as a separator never cuts a character whose trail byte it is.
        {4, '\\', 10, Rest::Dropped, std::string("\x81\x5C\\b"), {Text::GbkToUtf8("\x81\x5C"), "b"}},
        {0, ',', 10, Rest::Dropped, "a,,b", {"a", "", "b"}},
        {0, ',', 10, Rest::Dropped, "", {}},
        {5, ' ', 3, Rest::Kept, Text::Utf8ToGbk("甲乙丙"), {"甲", "乙", "丙"}},
        // A piece cut short by a character is a whole field; the rest of 2
        // bytes is shorter than the width.
        {5, ' ', 3, Rest::Dropped, Text::Utf8ToGbk("甲乙丙"), {"甲", "乙"}},
        // A float row takes a short rest, a table's cell does not.
        {5, ' ', 2, Rest::Kept, "abcde", {"ab", "cd", "e"}},
        {5, ' ', 2, Rest::Dropped, "abcde", {"ab", "cd"}},
        {5, ' ', 2, Rest::Dropped, "abcd", {"ab", "cd"}},
        {0, ',', 10, Rest::Dropped, std::string("a\0b,c", 5), {std::string("a\0b", 3), "c"}},
    };
    for (const auto& c : cases) {
        options.kind = c.kind;
        options.separator = c.separator;
        options.width = c.width;
        EXPECT_EQ(Quarne::CInputTableView::SplitImportLine(c.gbk, options, c.rest), c.fields)
            << c.gbk << " rest " << (c.rest == Rest::Kept ? "kept" : "dropped");
    }
}

// Fixed width into a table's cells: a last field shorter than the width
// leaves its cell as it was, where a float row would take it.
TEST(InputView, AFixedWidthImportLeavesTheCellOfAShortRestUnchanged)
{
    Entry entry;
    entry.Pick("110000");
    CTable* balance = entry.Table("T01");
    ASSERT_EQ(entry.frame->SelectTable(balance), 1);
    for (int r = 1; r <= 3; ++r)
        (void)balance->SetCellValue(r, 1, "9");
    // One line down the three cells of a column.
    balance->m_SelectedRange = CRect(1, 1, 1, 3);
    Quarne::TextImportOptions options;
    options.kind = 5;
    options.width = 4;
    options.transposed = 1;
    std::istringstream in("12345678AB");
    entry.View().ImportText(in, options);
    EXPECT_EQ(balance->GetCellValue(1, 1), "1234");
    EXPECT_EQ(balance->GetCellValue(2, 1), "5678");
    EXPECT_EQ(balance->GetCellValue(3, 1), "9") << "AB is shorter than the width";
}

// A fixed table's import in fixed width: the field is the whole characters
// that fit, never a character cut in two (第一分公司 is 10 bytes of GBK).
TEST(InputView, AFixedWidthImportIntoAFixedTableSplitsNoCharacter)
{
    Entry entry;
    entry.Pick("110000");
    CTable* cover = entry.doc.GetTables().front();
    ASSERT_EQ(entry.frame->SelectTable(cover), 1);
    cover->m_SelectedRange = CRect(1, 2, 1, 2);
    Quarne::TextImportOptions options;
    options.kind = 5;
    options.width = 5;
    std::istringstream in(Text::Utf8ToGbk("第一分公司"));
    entry.View().ImportText(in, options);
    EXPECT_EQ(cover->GetCellValue(2, 1), "第一");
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

TEST(InputView, TheExtractionAsksForTheUnitsEditsFirst)
{
    Entry entry;
    entry.Pick("100009");
    CTable* staff = entry.Table("T03");
    ASSERT_EQ(entry.frame->SelectTable(staff), 1);
    const int rows = staff->GetRowCount();
    CTable* balance = entry.Table("T01");
    entry.Type(balance, 1, 2, "321");
    entry.sink.Answer(IDYES);
    entry.sink.Answer(IDCANCEL);
    entry.View().OnExtractSubordinateData();
    EXPECT_EQ(entry.sink.Texts(), (std::vector<std::string>{"确认提取下级单位浮动表数据吗？",
                                                             "\n 当前单位的数据已经作了修改 . \n\n 要保存吗?"}));
    EXPECT_EQ(staff->GetRowCount(), rows) << "nothing appended";
    EXPECT_EQ(balance->GetCellValue(1, 2), "321") << "as typed, not read again";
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
