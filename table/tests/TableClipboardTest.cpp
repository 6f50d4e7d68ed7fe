/*
 * Runs a table's copy, cut, clear, paste and field drop against a fake clipboard and a message
 * sink that the fixture renews for each test. A test builds a small table, sets m_SelectedRange or
 * m_FocusCell directly, issues the command, and then compares clipboard formats, messages, cell
 * texts and the undo state. Rectangles are left column, top row, right column, bottom row with
 * both ends included, and points are column, row, whereas cells are addressed by row, column.
 * Paste prefers the table format and turns to the text when the book cannot be read.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/testsupport/FakeClipboard.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "table/Cell.h"
#include "table/ClipboardFormats.h"
#include "table/CommandCellsProperty.h"
#include "table/Properties.h"
#include "table/Table.h"
#include "TableTestSupport.h"

using namespace ZelkorTable;

namespace {

// Compared character for character with what copy and cut show when the selection cuts a merged
// area, so the leading space and the line breaks matter.
const char kClipTestMergeMessage[] =
    " 选择区域中有些合并单元格未被完全选中.\n\n 请把这些合并单元格全部选中, 然后拷贝!";

// Every cell's text, row by row, "|" between cells and "/" between rows.
std::string ClipTestTexts(const CTable& table)
{
    // A 2 by 2 lettered table gives "a|b/c|d/". The texts are read from the cells themselves, so
    // covered and unstored cells appear with whatever they hold.
    std::string all;
    for (int r = 0; r < table.GetInnerRowCount(); ++r) {
        for (int c = 0; c < table.GetColumnCount(); ++c)
            all += table.GetCellPtr(r, c)->GetText() + (c + 1 < table.GetColumnCount() ? "|" : "");
        all += "/";
    }
    return all;
}

// A table whose cells hold "a", "b", ... row by row.
std::unique_ptr<CTable> ClipTestLettered(int rows, int cols)
{
    auto table = TableTest::MakeTable(rows, cols);
    // The letter follows the position: in a table of 4 columns, row 1 column 0 is 1 * 4 + 0 = 4,
    // an "e". After 26 cells the letters start again at "a".
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            table->GetCell(r, c).SetText(std::string(1, static_cast<char>('a' + (r * cols + c) % 26)));
    return table;
}

// Sets the type through a command and then empties the command queue, so that a later CanUndo or
// Undo sees only the command under test.
void ClipTestSetType(CTable& table, CRect cells, const char* type)
{
    Properties keys;
    keys.SetString(CommandCellsProperty::PROP_dataType, type);
    table.Execute(new CommandCellsProperty(&table, cells, keys, nullptr));
    table.ClearCommandQueue();
}

}  // namespace

// No test hands these two to a table; they serve the commands just by existing while a test runs.
// Each test gets fresh ones, so no clipboard content or message carries over.
class TableClipboardTest : public ::testing::Test {
protected:
    ZkTest::FakeClipboard clipboard;
    RecordingMessageSink sink;
};

TEST_F(TableClipboardTest, CopyPlacesTableRtfAndText)
{
    auto table = ClipTestLettered(3, 4);
    table->SetRowHeight(0, 90);
    table->SetColWidth(1, 250);
    table->m_SelectedRange = CRect(0, 0, 2, 1);
    ASSERT_TRUE(table->EditCopy());
    EXPECT_TRUE(sink.Messages().empty());
    // Fields are parted by tabs, and every line, the last one too, ends with a carriage return and
    // a line feed.
    EXPECT_EQ(clipboard.Get(CLIPBOARD_FORMAT_TEXT), "a\tb\tc\r\ne\tf\tg\r\n");

    const std::string rtf = clipboard.Get(CLIPBOARD_FORMAT_RTF);
    ASSERT_FALSE(rtf.empty());
    EXPECT_EQ(rtf.back(), '\0');
    EXPECT_EQ(clipboard.Get(CLIPBOARD_FORMAT_RTF_MIME), rtf);
    // RTF heights are four times the table's: 90 gives 360, and the untouched second row with 85
    // gives 340.
    EXPECT_NE(rtf.find("\\trrh360\\trbrdrt"), std::string::npos);
    EXPECT_NE(rtf.find("\\trrh340\\trbrdrt"), std::string::npos);
    // Each \cellx is the right edge of a cell counted from the row's start, not a width. From 1080
    // to 2080 is 1000, four times the width 250 set for column 1.
    EXPECT_NE(rtf.find("\\cellx1080\\clvertalt"), std::string::npos);
    EXPECT_NE(rtf.find("\\cellx2080\\clvertalt"), std::string::npos);
    EXPECT_NE(rtf.find("\\cellx3160\\pard \\intbl\\f15 a\\cell \\pard \\intbl\\f15 b\\cell "), std::string::npos);
    // The last six bytes are the five of "\row}" and the zero byte that ends the data.
    EXPECT_EQ(rtf.substr(rtf.size() - 6), "\\row}" + std::string(1, '\0'));

    // The table format is a one-table book "A" of the range, in GBK.
    const std::string book = clipboard.Get(CLIPBOARD_FORMAT_TABLE);
    ASSERT_FALSE(book.empty());
    EXPECT_EQ(book.back(), '\0');
    EXPECT_NE(book.find("TableID=\"A\""), std::string::npos);
    EXPECT_NE(book.find("RowCount=\"2\""), std::string::npos);
    // Copy registers the old format's name but places no data under it.
    EXPECT_TRUE(IsClipboardFormatRegistered(CLIPBOARD_FORMAT_TABLE_OLD));
    EXPECT_FALSE(clipboard.HasData(CLIPBOARD_FORMAT_TABLE_OLD));
    // Every open must be matched by a close, or the clipboard would stay locked.
    EXPECT_EQ(clipboard.m_nOpens, clipboard.m_nCloses);
}

TEST_F(TableClipboardTest, CopyGivesCoveredCellsEmptyFieldsAndCarriesGbk)
{
    auto table = ClipTestLettered(2, 3);
    table->GetCell(0, 0).SetText("宋体");
    // Columns 0 and 1 of row 0 become one area owned by column 0, so the "b" beneath is covered.
    table->CreateMergedArea(CRect(0, 0, 1, 0));
    table->m_SelectedRange = CRect(0, 0, 2, 1);
    ASSERT_TRUE(table->EditCopy());
    // The covered cell still takes a field, left empty, so that "c" stays in the third column.
    EXPECT_EQ(clipboard.Get(CLIPBOARD_FORMAT_TEXT), "宋体\t\tc\r\nd\te\tf\r\n");
    EXPECT_NE(clipboard.Get(CLIPBOARD_FORMAT_RTF).find("\\u23435\\'cb\\'ce\\u20307\\'cc\\'e5\\cell "), std::string::npos);
    EXPECT_NE(clipboard.Get(CLIPBOARD_FORMAT_TABLE).find("\xcb\xce\xcc\xe5"), std::string::npos);
}

namespace {

// A table that shows its own values.
class ClipTestShownTable : public CTable {
public:
    ClipTestShownTable() : CTable(new ZelkorTable::StyleManager(), "T1", "表一") {}
    // Adds a "v" to every value. A copy that read the cell texts directly would miss it, so this
    // shows that all formats go through the virtual call.
    std::string GetCellValue(int row, int col) const override { return "v" + CTable::GetCellValue(row, col); }
};

}  // namespace

TEST_F(TableClipboardTest, CopyTakesEachFieldAsTheTableShowsIt)
{
    // A range away from the first row and column.
    auto table = ClipTestLettered(3, 4);
    // The corners are given in reverse, as in a selection dragged up and to the left. The copy
    // still takes rows 1 to 2 and columns 1 to 3 in ascending order.
    table->m_SelectedRange = CRect(3, 2, 1, 1);
    ASSERT_TRUE(table->EditCopy());
    EXPECT_EQ(clipboard.Get(CLIPBOARD_FORMAT_TEXT), "f\tg\th\r\nj\tk\tl\r\n");
    EXPECT_NE(clipboard.Get(CLIPBOARD_FORMAT_RTF).find("\\f15 f\\cell \\pard \\intbl\\f15 g\\cell "),
              std::string::npos);

    // A stored cell under another display content gives that content.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            table->GetCell(r, c).SetAttribute(CCell::ATTR_STORE, r == 1 && c == 2);
    // The display mode is static and shared by all tables, so it is saved here and put back.
    const int shown = CCell::m_nDispContent;
    CCell::m_nDispContent = 2;
    const bool copied = table->EditCopy();
    // Restored before the assertion: a failing ASSERT_TRUE leaves the test at once and would pass
    // mode 2 on to the tests after it.
    CCell::m_nDispContent = shown;
    ASSERT_TRUE(copied);
    // Only the cell at row 1, column 2 is stored, so it alone follows the mode and shows "0" for
    // "g"; the others give their texts.
    EXPECT_EQ(clipboard.Get(CLIPBOARD_FORMAT_TEXT), "f\t0\th\r\nj\tk\tl\r\n");

    // A derived table's own values, in all three formats.
    ClipTestShownTable derived;
    derived.OnNewTable(2, 2, 0, 0);
    derived.GetCell(1, 0).SetText("x");
    derived.GetCell(1, 1).SetText("y");
    derived.m_SelectedRange = CRect(0, 1, 1, 1);
    ASSERT_TRUE(derived.EditCopy());
    EXPECT_EQ(clipboard.Get(CLIPBOARD_FORMAT_TEXT), "vx\tvy\r\n");
    EXPECT_NE(clipboard.Get(CLIPBOARD_FORMAT_RTF).find("\\f15 vx\\cell "), std::string::npos);
    EXPECT_NE(clipboard.Get(CLIPBOARD_FORMAT_TABLE).find("<Data>vy</Data>"), std::string::npos);
}

TEST_F(TableClipboardTest, SelectionCuttingAMergeCopiesAndClearsNothing)
{
    auto table = ClipTestLettered(3, 3);
    table->CreateMergedArea(CRect(1, 1, 2, 2));
    // Older content, there to show that a refused copy does not even empty the clipboard.
    clipboard.Put(CLIPBOARD_FORMAT_TEXT, "old");
    const std::string before = ClipTestTexts(*table);
    // The cuts take only the owner, only the last covered cell, and only the left half of the
    // area.
    const CRect cuts[] = {CRect(0, 0, 1, 1), CRect(2, 2, 2, 2), CRect(0, 1, 1, 2)};
    for (const CRect& cut : cuts) {
        sink.Clear();
        table->m_SelectedRange = cut;
        EXPECT_FALSE(table->EditCopy());
        table->EditCut();
        // Two messages, one from the copy and one from the cut, which refuses in the same way.
        EXPECT_EQ(sink.Texts(), (std::vector<std::string>{kClipTestMergeMessage, kClipTestMergeMessage}));
        EXPECT_EQ(clipboard.Formats(), std::vector<std::string>{CLIPBOARD_FORMAT_TEXT});
        EXPECT_EQ(clipboard.Get(CLIPBOARD_FORMAT_TEXT), "old");
        EXPECT_EQ(ClipTestTexts(*table), before);
        EXPECT_FALSE(table->CanUndo());
    }
    // The whole area copies.
    sink.Clear();
    table->m_SelectedRange = CRect(0, 0, 2, 2);
    EXPECT_TRUE(table->EditCopy());
    EXPECT_TRUE(sink.Messages().empty());
}

TEST_F(TableClipboardTest, RefusingClipboardShowsItsMessageAndCutClearsNothing)
{
    auto table = ClipTestLettered(2, 2);
    table->m_SelectedRange = CRect(0, 0, 1, 1);
    clipboard.Put(CLIPBOARD_FORMAT_TEXT, "old");
    const std::string before = ClipTestTexts(*table);

    // When opening fails there is nothing to close, so the count of closes stays 0. Cut and paste
    // each show the message once.
    clipboard.m_bRefuseOpen = true;
    table->EditCut();
    table->EditPaste();
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"无法打开剪贴板", "无法打开剪贴板"}));
    EXPECT_EQ(clipboard.m_nCloses, 0);

    sink.Clear();
    clipboard.m_bRefuseOpen = false;
    // Here opening succeeds and emptying fails, so the clipboard must be closed again in spite of
    // the error.
    clipboard.m_bRefuseEmpty = true;
    table->EditCut();
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"无法清空剪贴板"});
    EXPECT_EQ(clipboard.m_nCloses, 1);
    EXPECT_FALSE(clipboard.IsOpen());
    EXPECT_EQ(clipboard.Get(CLIPBOARD_FORMAT_TEXT), "old");
    // Cut clears cells only after the copy has succeeded; otherwise the texts would be lost from
    // both places.
    EXPECT_EQ(ClipTestTexts(*table), before);
    EXPECT_FALSE(table->CanUndo());
}

TEST_F(TableClipboardTest, CutAndClearEmptyStoredOwnersInOneUndo)
{
    auto table = ClipTestLettered(3, 3);
    table->CreateMergedArea(CRect(0, 0, 1, 0));
    table->SetEmptyCol(2);  // column 2 is no longer stored
    table->GetCell(1, 2).SetText("k");
    const std::string before = ClipTestTexts(*table);
    table->m_SelectedRange = CRect(0, 0, 2, 1);
    table->EditCut();
    // The copy takes unstored cells along, "c" and "k", although the cut does not clear them.
    EXPECT_EQ(clipboard.Get(CLIPBOARD_FORMAT_TEXT), "a\t\tc\r\nd\te\tk\r\n");
    EXPECT_EQ(ClipTestTexts(*table), "|b|c/||k/g|h|i/");  // a covered cell keeps its text
    table->Undo();
    EXPECT_EQ(ClipTestTexts(*table), before);
    EXPECT_FALSE(table->CanUndo());

    // In design mode every position is cleared; the clipboard is untouched.
    clipboard.Put(CLIPBOARD_FORMAT_TEXT, "old");
    table->SetDesignMode(true);
    table->EditClear();
    // Unlike the cut above, this also empties "c" and "k" in the unstored column. The covered "b"
    // stays even here.
    EXPECT_EQ(ClipTestTexts(*table), "|b|/||/g|h|i/");
    EXPECT_EQ(clipboard.Get(CLIPBOARD_FORMAT_TEXT), "old");
    table->Undo();
    EXPECT_EQ(ClipTestTexts(*table), before);
}

TEST_F(TableClipboardTest, TextPasteFillsFromTheFocusCell)
{
    auto table = TableTest::MakeTable(10, 6);
    table->m_FocusCell = CPoint(2, 5);
    // The second line has one field fewer than the first and no line end.
    clipboard.Put(CLIPBOARD_FORMAT_TEXT, "x\ty\r\nz");
    table->EditPaste();
    EXPECT_TRUE(sink.Messages().empty());
    EXPECT_EQ(table->GetCellPtr(5, 2)->GetText(), "x");
    EXPECT_EQ(table->GetCellPtr(5, 3)->GetText(), "y");
    EXPECT_EQ(table->GetCellPtr(6, 2)->GetText(), "z");
    // The selection becomes the whole pasted block of 2 by 2, although the last line filled only
    // one of its cells.
    EXPECT_EQ(table->m_SelectedRange, CRect(2, 5, 3, 6));
    EXPECT_EQ(clipboard.m_nOpens, clipboard.m_nCloses);
    table->Undo();
    EXPECT_EQ(ClipTestTexts(*table), ClipTestTexts(*TableTest::MakeTable(10, 6)));
    EXPECT_FALSE(table->CanUndo());
}

TEST_F(TableClipboardTest, TextPasteSplitsFieldsAndLines)
{
    struct Case {
        std::string text;
        const char* cells;  // rows 0 and 1, columns 0 to 2 after the paste at (0,0)
    };
    // The last case passes its length of 10, because a string built from the bare literal would
    // stop at the first zero byte and the paste would never see the rest.
    const Case cases[] = {
        // A longer second line is cut to the first line's columns.
        {"a\tb\r\nc\td\te", "a|b|/c|d|/"},
        // A line feed alone ends a line; a carriage return alone does not.
        {"a\nb\rc", "a||/b\rc||/"},
        // Trailing white space goes; empty fields stay empty.
        {"\tb\t\r\n\r\n \t\n", "|b|/||/"},
        // The text ends at its first zero byte.
        {std::string("a\tb\0c\td\0\0\0", 10), "a|b|/||/"},
    };
    for (const Case& c : cases) {
        auto table = TableTest::MakeTable(3, 3);
        clipboard.Put(CLIPBOARD_FORMAT_TEXT, c.text);
        table->EditPaste();
        EXPECT_TRUE(sink.Messages().empty()) << c.text;
        const std::string all = ClipTestTexts(*table);
        // Keeps the first two rows by cutting after the second "/": in "a|b|/c|d|/||/" that one is
        // at index 9, so 10 characters remain.
        EXPECT_EQ(all.substr(0, all.find('/', all.find('/') + 1) + 1), c.cells) << c.text;
    }
    // Bytes that are no UTF-8 are kept as bytes that are not text.
    auto table = TableTest::MakeTable(2, 2);
    // None of these is valid UTF-8: ff never occurs in it, c3 lacks its second byte, and e4 b8 is
    // a three-byte character cut short.
    clipboard.Put(CLIPBOARD_FORMAT_TEXT, "\xff\xc3(\xe4\xb8");
    table->EditPaste();
    EXPECT_EQ(Text::Utf8ToGbk(table->GetCellPtr(0, 0)->GetText()), "\xff\xc3(\xe4\xb8");
    std::string strict;
    // The strict conversion fails on such a cell, which is how kept bytes can be told from real
    // text.
    EXPECT_FALSE(Text::Utf8ToGbkStrict(table->GetCellPtr(0, 0)->GetText(), strict));
    // Such bytes travel through a copy and a paste unchanged.
    table->GetCell(0, 1).SetText(Text::GbkToUtf8("\x81\x05z"));
    table->m_SelectedRange = CRect(0, 0, 1, 0);
    ASSERT_TRUE(table->EditCopy());
    auto target = TableTest::MakeTable(1, 2);
    target->EditPaste();
    EXPECT_EQ(target->GetCellPtr(0, 0)->GetText(), table->GetCellPtr(0, 0)->GetText());
    EXPECT_EQ(target->GetCellPtr(0, 1)->GetText(), table->GetCellPtr(0, 1)->GetText());
    // Puts the text back as the only format, so that the next paste cannot use the table format
    // and the text path is tested for the same bytes.
    clipboard.Put(CLIPBOARD_FORMAT_TEXT, clipboard.Get(CLIPBOARD_FORMAT_TEXT));  // the text alone
    auto fromText = TableTest::MakeTable(1, 2);
    fromText->EditPaste();
    EXPECT_EQ(fromText->GetCellPtr(0, 1)->GetText(), table->GetCellPtr(0, 1)->GetText());
}

TEST_F(TableClipboardTest, PasteThatDoesNotFitShowsTheMessageAndChangesNothing)
{
    struct Case {
        std::string text;
        std::string message;
    };
    // Large input for the size check: the paste has to count the lines and refuse before it
    // touches a cell.
    const std::string hundredThousandLines = [] {
        std::string t;
        for (int i = 0; i < 100000; ++i)
            t += "1\r\n";
        return t;
    }();
    const std::string tenThousandTabs = "a" + std::string(10000, '\t') + "b";
    // Messages count from 1, so the focus is column 2, row 10. Two lines end at row 11; 100000
    // lines end at 10 + 100000 - 1 = 100009; 10000 tabs make 10001 fields and end at column 2 +
    // 10001 - 1 = 10002.
    const Case cases[] = {
        {"p\tq\r\nr\ts", " 区域的右下角(11,3)大于表的右下角(10,6).\n\n 无法粘贴."},
        {hundredThousandLines, " 区域的右下角(100009,2)大于表的右下角(10,6).\n\n 无法粘贴."},
        {tenThousandTabs, " 区域的右下角(10,10002)大于表的右下角(10,6).\n\n 无法粘贴."},
    };
    for (const Case& c : cases) {
        sink.Clear();
        auto table = TableTest::MakeTable(10, 6);
        table->m_FocusCell = CPoint(1, 9);
        const std::string before = ClipTestTexts(*table);
        clipboard.Put(CLIPBOARD_FORMAT_TEXT, c.text);
        table->EditPaste();
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(ClipTestTexts(*table), before);
        EXPECT_FALSE(table->CanUndo());
        // The table is not enlarged to make room.
        EXPECT_EQ(table->GetInnerRowCount(), 10);
    }
}

TEST_F(TableClipboardTest, TablePasteRoundTripsInDesignMode)
{
    auto source = ClipTestLettered(3, 3);
    source->SetDesignMode(true);
    source->CreateMergedArea(CRect(0, 0, 1, 1));
    source->GetCell(0, 0).SetName("F1");
    ClipTestSetType(*source, CRect(2, 0, 2, 0), "text");
    source->m_SelectedRange = CRect(0, 0, 2, 1);
    ASSERT_TRUE(source->EditCopy());

    auto target = ClipTestLettered(4, 4);
    target->SetDesignMode(true);
    target->CreateMergedArea(CRect(2, 2, 3, 3));  // touched by the paste: split
    const std::string before = ClipTestTexts(*target);
    // The block of 3 columns and 2 rows lands on columns 1 to 3 and rows 2 to 3, exactly up to the
    // table's corner and across the merged area made above.
    target->m_FocusCell = CPoint(1, 2);
    target->EditPaste();
    EXPECT_TRUE(sink.Messages().empty());
    EXPECT_EQ(target->m_SelectedRange, CRect(1, 2, 3, 3));
    // An empty string means that the owners and covered cells agree. It is checked after the paste
    // and after the undo, as both rearrange merged areas.
    EXPECT_EQ(TableTest::CheckMerges(*target), "");
    EXPECT_EQ(target->GetCellPtr(2, 1)->GetText(), "a");
    EXPECT_EQ(target->GetCellPtr(2, 1)->GetName(), "F1");
    EXPECT_EQ(target->GetCellPtr(2, 1)->GetCoveredScale(), CSize(2, 2));
    EXPECT_EQ(target->GetCellPtr(2, 3)->GetText(), "c");
    EXPECT_TRUE(target->GetCellPtr(2, 3)->IsText());
    EXPECT_EQ(target->GetCellPtr(3, 3)->GetText(), "f");
    target->Undo();
    EXPECT_EQ(ClipTestTexts(*target), before);
    // The same single undo also brings back the area that the paste had split.
    EXPECT_EQ(target->GetCellPtr(2, 2)->GetCoveredScale(), CSize(2, 2));
    EXPECT_EQ(TableTest::CheckMerges(*target), "");
    EXPECT_FALSE(target->CanUndo());
}

TEST_F(TableClipboardTest, TablePasteInDataModeSkipsOtherTypes)
{
    auto source = ClipTestLettered(1, 3);
    source->m_SelectedRange = CRect(0, 0, 2, 0);
    ASSERT_TRUE(source->EditCopy());
    // The text would fill every cell: the table format wins.
    clipboard.m_bRefuseEmpty = false;
    auto target = TableTest::MakeTable(2, 3);
    ClipTestSetType(*target, CRect(1, 0, 1, 0), "text");  // the source cells are numeric
    target->SetEmptyCol(2);
    target->EditPaste();
    EXPECT_TRUE(sink.Messages().empty());
    // Of the first row only "a" arrives: column 1 has another type and column 2 is not stored.
    // Cells that do not match are skipped without a message.
    EXPECT_EQ(ClipTestTexts(*target), "a||/||/");
    target->Undo();
    EXPECT_EQ(ClipTestTexts(*target), "||/||/");
}

TEST_F(TableClipboardTest, RefusedBookPastesTheText)
{
    auto table = TableTest::MakeTable(3, 3);
    const std::string books[] = {
        "<?xml version=\"1.0\" encoding=\"gb2312\"?><ZelkorBook><Table TableID=\"A\" RowCount=\"2000000000\" "
        "ColCount=\"2\"/></ZelkorBook>",
        "<ZelkorBook><Table",
        std::string("\0<ZelkorBook/>", 13),
    };
    for (const std::string& book : books) {
        sink.Clear();
        clipboard.Put(CLIPBOARD_FORMAT_TABLE, book);
        // Both formats have to go in between one Open and one Close, since Put leaves only a
        // single format on the clipboard.
        MemoryClipboard& raw = clipboard;
        raw.Open();
        raw.Empty();
        raw.SetData(CLIPBOARD_FORMAT_TABLE, book);
        raw.SetData(CLIPBOARD_FORMAT_TEXT, "q");
        raw.Close();
        // Removes the "q" of the round before, which would otherwise hide a paste that did
        // nothing.
        table->SetCellValue(0, 0, "");
        table->EditPaste();
        EXPECT_EQ(table->GetCellPtr(0, 0)->GetText(), "q") << book;
        EXPECT_TRUE(sink.Messages().empty());
    }
}

TEST_F(TableClipboardTest, BookThatCannotCarryATextLeavesRtfAndText)
{
    auto table = ClipTestLettered(1, 2);
    // XML 1.0 does not allow the character 1, so the table format cannot be written. The copy
    // still counts as successful with the formats that remain.
    table->GetCell(0, 1).SetText("x\x01y");
    table->m_SelectedRange = CRect(0, 0, 1, 0);
    EXPECT_TRUE(table->EditCopy());
    EXPECT_TRUE(sink.Messages().empty());
    EXPECT_EQ(clipboard.Formats(), (std::vector<std::string>{CLIPBOARD_FORMAT_RTF, CLIPBOARD_FORMAT_TEXT,
                                                             CLIPBOARD_FORMAT_RTF_MIME}));
    EXPECT_EQ(clipboard.Get(CLIPBOARD_FORMAT_TEXT), "a\tx\x01y\r\n");
}

// Damaged table formats and texts never crash and never break the table.
TEST_F(TableClipboardTest, DamagedClipboardDataKeepTheTableWhole)
{
    auto source = ClipTestLettered(3, 3);
    source->SetDesignMode(true);
    source->CreateMergedArea(CRect(0, 1, 1, 2));
    source->GetCell(0, 0).SetText("宋体");
    source->m_SelectedRange = CRect(0, 0, 2, 2);
    ASSERT_TRUE(source->EditCopy());
    const std::string book = clipboard.Get(CLIPBOARD_FORMAT_TABLE);
    const std::string text = clipboard.Get(CLIPBOARD_FORMAT_TEXT);

    // The fixed seed makes every run damage the same bytes, so a failure can be repeated.
    std::mt19937 random(24);
    // Does not look at what was pasted, as damaged data may give anything. It checks only what
    // must hold in any case: consistent merged areas, an unchanged row count and a closed
    // clipboard.
    auto tryPaste = [&](const std::string& format, const std::string& bytes, bool design) {
        auto target = ClipTestLettered(4, 4);
        target->SetDesignMode(design);
        target->m_FocusCell = CPoint(1, 1);
        clipboard.Put(format, bytes);
        target->EditPaste();
        EXPECT_EQ(TableTest::CheckMerges(*target), "");
        EXPECT_EQ(target->GetInnerRowCount(), 4);
        EXPECT_FALSE(clipboard.IsOpen());
    };
    // Tries the beginnings of the book at lengths 0, 23, 46 and so on.
    for (std::size_t cut = 0; cut < book.size(); cut += 23)
        tryPaste(CLIPBOARD_FORMAT_TABLE, book.substr(0, cut), true);
    for (int i = 0; i < 300; ++i) {
        std::string flipped = book;
        // Flips a single bit in one byte. The rounds alternate between design mode and data mode.
        flipped[random() % flipped.size()] ^= static_cast<char>(1u << (random() % 8));
        tryPaste(CLIPBOARD_FORMAT_TABLE, flipped, i % 2 == 0);
    }
    for (int i = 0; i < 200; ++i) {
        // The + 1 lets the text also keep its full length; length 0 is possible too.
        std::string flipped = text.substr(0, random() % (text.size() + 1));
        // An empty text has no byte to flip, and a remainder by size 0 would be undefined.
        if (!flipped.empty())
            flipped[random() % flipped.size()] ^= static_cast<char>(1u << (random() % 8));
        tryPaste(CLIPBOARD_FORMAT_TEXT, flipped, i % 2 == 0);
    }
}

TEST_F(TableClipboardTest, DroppedFieldSetsExpressionAndTypeOrLabel)
{
    // Three rows and columns plus one heading each make a 4 by 4 grid, so 0 to 3 are valid and 4
    // is the first position outside.
    auto table = TableTest::MakeTable(3, 3, 1, 1);
    table->SetDesignMode(true);
    Properties field;
    field.SetString("expression", "T.AMOUNT");
    field.SetString("label", "金额");
    field.SetInt("dataType", 1);
    field.SetInt("decimal", 3);
    // The cell starts as text, so that IsNumeric below can only come from the dropped field.
    ClipTestSetType(*table, CRect(2, 2, 2, 2), "text");
    table->OnDrop(2, 2, &field);
    const CCell* cell = table->GetCellPtr(2, 2);
    EXPECT_EQ(cell->GetText(), "T.AMOUNT");
    EXPECT_TRUE(cell->IsNumeric());
    EXPECT_EQ(cell->GetDecimal(), 3);
    EXPECT_EQ(cell->GetTextWidth(), 10);
    EXPECT_EQ(table->m_FocusCell, CPoint(2, 2));
    EXPECT_TRUE(table->GetTableDataModified());

    // A heading takes the label; its style stays.
    table->CreateMergedArea(CRect(1, 0, 2, 0));
    table->OnDrop(0, 1, &field);
    EXPECT_EQ(table->GetCellPtr(0, 1)->GetText(), "金额");
    // Compared with a heading that received no drop: the field's 3 decimals must not reach a
    // heading's style.
    EXPECT_EQ(table->GetCellPtr(0, 1)->GetDecimal(), table->GetCellPtr(0, 0)->GetDecimal());
    // A drop on a merged heading selects the whole area, not just the cell that was hit.
    EXPECT_EQ(table->m_SelectedRange, CRect(1, 0, 2, 0));

    // Each drop is one undo step.
    table->Undo();
    table->Undo();
    EXPECT_EQ(table->GetCellPtr(2, 2)->GetText(), "");
    // Undoing a drop takes back the text and the type together.
    EXPECT_TRUE(table->GetCellPtr(2, 2)->IsText());
    EXPECT_FALSE(table->CanUndo());

    // Outside the grid, or without a field: nothing.
    table->OnDrop(-1, 0, &field);
    table->OnDrop(4, 0, &field);
    table->OnDrop(0, 4, &field);
    table->OnDrop(1, 1, nullptr);
    EXPECT_FALSE(table->CanUndo());
}

TEST_F(TableClipboardTest, BookLargerThanTheRoomShowsThePasteMessageUnread)
{
    auto table = TableTest::MakeTable(3, 3);
    table->m_FocusCell = CPoint(1, 1);
    const std::string head = "<?xml version=\"1.0\" encoding=\"gb2312\"?><ZelkorBook>";
    MemoryClipboard& raw = clipboard;
    // Places a book with the text "q" beside it, so that a fall back to the text would show in the
    // cells.
    auto put = [&](const std::string& book) {
        raw.Open();
        raw.Empty();
        raw.SetData(CLIPBOARD_FORMAT_TABLE, book);
        raw.SetData(CLIPBOARD_FORMAT_TEXT, "q");
        raw.Close();
    };
    // Sixteen million cells are within a book's bounds but far beyond the
    // room; the paste says so without building them.
    put(head + "<Table TableID=\"A\" RowCount=\"16000000\" ColCount=\"1\"/></ZelkorBook>");
    table->EditPaste();
    // The focus is row 2, column 2 counted from 1, so the last row is 2 + 16000000 - 1 = 16000001.
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{" 区域的右下角(16000001,2)大于表的右下角(3,3).\n\n 无法粘贴."});
    // A book that is readable but too large ends the paste. The "q" is not used instead, unlike
    // with a book that cannot be read.
    EXPECT_EQ(ClipTestTexts(*table), "||/||/||/");

    // Only the first table is pasted; a later one is not built.
    sink.Clear();
    auto source = TableTest::MakeTable(1, 1);
    source->GetCell(0, 0).SetText("v");
    ASSERT_TRUE(source->EditCopy());
    std::string book = clipboard.Get(CLIPBOARD_FORMAT_TABLE);
    const std::size_t end = book.find("</ZelkorBook>");
    // Stops here if the closing tag is not found, because insert would throw on npos.
    ASSERT_NE(end, std::string::npos);
    // The second table goes inside the book, after the copied one. It would not fit either, so a
    // paste that considered it would show the message.
    book.insert(end, "<Table TableID=\"B\" RowCount=\"16000000\" ColCount=\"1\"/>");
    put(book);
    table->EditPaste();
    EXPECT_TRUE(sink.Messages().empty());
    EXPECT_EQ(ClipTestTexts(*table), "||/|v|/||/");
}
