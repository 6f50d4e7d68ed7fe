// The audit marks (registry, renderer, the views' hints) and the audit
// message pane 221.

#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

#include "client/tableviews/AuditCellHints.h"
#include "client/document/AuditCellRegistry.h"
#include "client/document/AuditCellRenderer.h"
#include "client/tableviews/CheckMsgView.h"
#include "client/tableviews/tests/TableViewsTestSupport.h"
#include "platform/gdi/Dc.h"
#include "script/AuditResult.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/grid/TableWnd.h"

namespace {

// A blank table owned by the caller and known to no task, so a test decides itself whether it
// counts as open.
std::unique_ptr<CTable> AuditTable(int rows, int cols)
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "TA", "审核表");
    table->OnNewTable(rows, cols, 0, 0);
    return table;
}

// The registry is one object for the whole process, so marks would leak from test to test.
// Declared first in a test or fixture, this is destroyed last, after the tables there.
struct RegistryReset {
    RegistryReset() { AuditCellRegistry::GetInstance().Clear(); }
    ~RegistryReset() { AuditCellRegistry::GetInstance().Clear(); }
};

TEST(AuditCellRegistry, KeysFollowTheColumnCountOfEachTable)
{
    RegistryReset reset;
    AuditCellRegistry& registry = AuditCellRegistry::GetInstance();
    auto ten = AuditTable(10, 10);
    auto five = AuditTable(10, 5);
    // The key is row * columns + column: 3 * 10 + 4 and 6 * 5 + 4 are both 34. The equal keys are
    // wanted, since they later show that a mark in one table does not appear in the other.
    EXPECT_EQ(AuditCellRegistry::CellKey(ten.get(), 3, 4), 34);
    EXPECT_EQ(AuditCellRegistry::CellKey(five.get(), 6, 4), 34);

    // Neither asking nor unmarking may create an entry for a table that has none.
    EXPECT_FALSE(registry.IsCellMarked(ten.get(), 3, 4));
    registry.UnmarkCell(ten.get(), 3, 4);
    EXPECT_FALSE(registry.HasEntry(ten.get()));

    registry.MarkCell(ten.get(), 3, 4);
    // Marked twice, then cleared by one unmark: marks form a set and are not counted.
    registry.MarkCell(ten.get(), 3, 4);
    EXPECT_TRUE(registry.IsCellMarked(ten.get(), 3, 4));
    EXPECT_FALSE(registry.IsCellMarked(five.get(), 6, 4));  // each table its own set
    registry.UnmarkCell(ten.get(), 3, 4);
    EXPECT_FALSE(registry.IsCellMarked(ten.get(), 3, 4));
    // The entry outlives its last mark; RemoveTable is what drops it.
    EXPECT_TRUE(registry.HasEntry(ten.get()));

    registry.MarkCell(five.get(), 6, 4);
    registry.RemoveTable(five.get());
    EXPECT_FALSE(registry.IsCellMarked(five.get(), 6, 4));
    EXPECT_FALSE(registry.HasEntry(five.get()));
}

TEST(AuditCellRenderer, AMarkedCellIsRedOnTheScreenOnly)
{
    RegistryReset reset;
    auto table = AuditTable(3, 3);
    table->SetCellRendererFactory(new AuditCellRendererFactory);
    ZelkorTable::CellRenderer* renderer = table->GetCellRendererFactory()->GetCellRenderer(table.get(), 1, 1);
    // Draws the cell into a fresh image and takes its middle pixel. The cell has no text, so that
    // pixel shows the background.
    auto paint = [&](bool printing) {
        CImageDC dc(100, 40);
        renderer->Draw(table.get(), 1, 1, CRect(0, 0, 100, 40), &dc, printing);
        return dc.GetPixel(50, 20);
    };
    const COLORREF base = paint(false);
    // If the plain cell were already red, the check after marking would say nothing.
    EXPECT_NE(base, RGB(255, 0, 0));
    AuditCellRegistry::GetInstance().MarkCell(table.get(), 1, 1);
    EXPECT_EQ(paint(false), RGB(255, 0, 0));
    // Printing gives the plain colour although the cell is still marked.
    EXPECT_EQ(paint(true), base);
}

TEST(AuditCellHints, OnlyCellsOfOpenTablesAreMarked)
{
    RegistryReset reset;
    auto open = AuditTable(5, 5);
    auto other = AuditTable(5, 5);
    const std::vector<CTable*> tables{open.get()};
    CAuditResult::AuditInfo message("m");
    // AddCell takes the column before the row, while the registry takes the row first: this cell
    // is checked below as (2, 1) and as the point (1, 2).
    message.AddCell(open.get(), 1, 2);
    message.AddCell(open.get(), 70000, -1);  // outside the table
    message.AddCell(other.get(), 1, 2);      // a table not in the task
    // The hint names a whole message, whose cells get marked, and one of its cells to jump to.
    CCheckMsgAuditMessage hint{&message, message.m_cells[0].get()};

    const AuditCellRef* focus = nullptr;
    // This form hands the cell to jump to back through the pointer; the calls with a grid move the
    // grid's focus instead.
    EXPECT_TRUE(ApplyAuditCellHint(tables, 6, &hint, &focus));
    EXPECT_EQ(focus, message.m_cells[0].get());
    AuditCellRegistry& registry = AuditCellRegistry::GetInstance();
    EXPECT_TRUE(registry.IsCellMarked(open.get(), 2, 1));
    // Not even an empty entry may arise for a table that is missing from the list.
    EXPECT_FALSE(registry.HasEntry(other.get()));

    // A grid showing the table moves its focus there.
    QWidget parent;
    CTableWnd grid;
    ASSERT_TRUE(grid.Create(&parent, 100));
    grid.SetTable(open.get());
    grid.Init();
    // The hint still counts as handled and marks the message's cells; only the jump is left out,
    // so the focus stays at (0, 0).
    hint.cell = message.m_cells[1].get();  // no cell: no jump
    EXPECT_TRUE(ApplyAuditCellHint(tables, 6, &hint, &grid));
    EXPECT_EQ(open->m_FocusCell, CPoint(0, 0));
    hint.cell = message.m_cells[0].get();
    EXPECT_TRUE(ApplyAuditCellHint(tables, 6, &hint, &grid));
    EXPECT_EQ(open->m_FocusCell, CPoint(1, 2));

    // Hint 5 takes the marks of the whole message away and needs no cell.
    CCheckMsgAuditMessage unmark{&message, nullptr};
    EXPECT_TRUE(ApplyAuditCellHint(tables, 5, &unmark, &grid));
    EXPECT_FALSE(registry.IsCellMarked(open.get(), 2, 1));
    // False means not handled: another hint number, or hint 6 without an object.
    EXPECT_FALSE(ApplyAuditCellHint(tables, 3, &unmark, &focus));
    EXPECT_FALSE(ApplyAuditCellHint(tables, 6, nullptr, &focus));
    grid.SetTable(nullptr);
}

// A view of the document that records the pane's hints.
struct HintRecorder : CDocView {
    // Filled in step with messages, one entry in both per hint; a hint without an object is
    // recorded as null in both.
    std::vector<std::pair<long, const AuditCellRef*>> hints;
    std::vector<const CAuditResult::AuditInfo*> messages;
    void OnUpdate(CDocView*, long hint, void* object) override
    {
        // Just these two hints carry a CCheckMsgAuditMessage, so the cast below must not be
        // reached for others.
        if (hint != 5 && hint != 6)
            return;
        const auto* message = static_cast<const CCheckMsgAuditMessage*>(object);
        hints.emplace_back(hint, message ? message->cell : nullptr);
        messages.push_back(message ? message->message : nullptr);
    }
};

struct PaneFixture : ::testing::Test {
    RegistryReset reset;
    TableViewsTest::OpenDemoTask task;
    HintRecorder views;
    std::unique_ptr<CCheckMsgView> pane;
    CTable* income = nullptr;

    void SetUp() override
    {
        task.doc.AddView(&views);
        // The pane gets its document through a callback that captures the fixture, so it must not
        // outlive task.
        pane = std::make_unique<CCheckMsgView>([this]() -> CFhBaseDoc* { return &task.doc; });
        pane->resize(1024, 200);
        income = task.doc.FindTable("T02");
    }
    void TearDown() override
    {
        // The pane goes first, while the document and the recorder it may still notify are alive.
        pane.reset();
        task.doc.RemoveView(&views);
    }
    // The T02 result of 130000 with a second error naming two cells and a
    // warning, then a passing cross-table result.
    std::vector<CAuditResult*> Results()
    {
        auto* table = new CAuditResult;
        table->setTableID("T02");
        auto* first = new CAuditResult::AuditInfo("利润总额不能为负数");
        first->AddCell(income, 1, 3);
        table->error(first);
        auto* second = new CAuditResult::AuditInfo("两格");
        second->AddCell(income, 1, 1);
        second->AddCell(income, 1, 2);
        table->error(second);
        table->warning(new CAuditResult::AuditInfo("提示"));
        // With no table id it is shown under the cross-table heading, and with no messages it
        // reads as passed.
        auto* cross = new CAuditResult;
        return {table, cross};
    }
    // The character position at which a line begins, the form in which GoToMessageAt and the
    // entries take positions.
    int LineStart(int line) { return pane->document()->findBlockByNumber(line).position(); }
};

TEST_F(PaneFixture, ShowsHeadingsCountsAndNumberedMessages)
{
    // The other tests count on these line numbers: 0 heading, 1 error count, 2 and 3 errors, 4
    // warning count, 5 warning, 6 and 7 the cross-table result.
    pane->ShowAuditResults(Results());
    EXPECT_EQ(pane->toPlainText().toStdString(),
              "--------------------利润表(T02)--------------------\n"
              "2条错误:\n"
              "->1. 利润总额不能为负数\n"
              "->2. 两格\n"
              "1条警告:\n"
              "->1. 提示\n"
              "--------------------表间审核公式--------------------\n"
              "审核通过\n");
    // The count line in RGB(250, 0, 0), the heading bold, links alternating.
    auto formatAt = [this](int line) {
        QTextCursor cursor(pane->document()->findBlockByNumber(line));
        // charFormat describes the character before the cursor, so one step to the right reads the
        // first character of the line.
        cursor.movePosition(QTextCursor::Right);
        return cursor.charFormat();
    };
    EXPECT_EQ(formatAt(1).foreground().color(), QColor(250, 0, 0));
    EXPECT_EQ(formatAt(0).fontWeight(), QFont::Bold);
    EXPECT_EQ(formatAt(2).foreground().color(), QColor(0, 128, 128));
    EXPECT_EQ(formatAt(3).foreground().color(), QColor(0, 0, 200));
    EXPECT_TRUE(formatAt(3).fontUnderline());
    // Two errors and one warning; headings and count lines make no entry. An entry's end is the
    // start of the next line, so its range takes in the line break.
    ASSERT_EQ(pane->GetEntries().size(), 3u);
    EXPECT_EQ(pane->GetEntries()[0].start, LineStart(2));
    EXPECT_EQ(pane->GetEntries()[0].end, LineStart(3));

    // On the screen the count line shows red.
    pane->show();
    const QImage shot = pane->viewport()->grab().toImage();
    bool red = false;
    for (int y = 0; y < shot.height() && !red; ++y)
        for (int x = 0; x < shot.width() && !red; ++x) {
            const QColor c = shot.pixelColor(x, y);
            // The limits leave room for smoothed glyph edges around RGB(250, 0, 0); the link
            // colours checked above have no red at all and cannot pass.
            red = c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    EXPECT_TRUE(red);

    pane->ShowAuditResults({});
    EXPECT_TRUE(pane->toPlainText().isEmpty());
}

TEST_F(PaneFixture, ClicksWalkThroughTheCellsOfAMessage)
{
    pane->ShowAuditResults(Results());
    const auto& entries = pane->GetEntries();
    const auto& two = entries[1].message->m_cells;
    // Three clicks on one message with two cells give cell 0, cell 1 and cell 0 again. The middle
    // click lies two characters further on: the line counts, not the exact position.
    pane->GoToMessageAt(LineStart(3));
    pane->GoToMessageAt(LineStart(3) + 2);
    pane->GoToMessageAt(LineStart(3));
    using Hint = std::pair<long, const AuditCellRef*>;
    EXPECT_EQ(views.hints, (std::vector<Hint>{{6, two[0].get()}, {6, two[1].get()}, {6, two[0].get()}}));

    // A heading or count line does nothing; another message unmarks first.
    views.hints.clear();
    pane->GoToMessageAt(LineStart(0));
    pane->GoToMessageAt(LineStart(1));
    EXPECT_TRUE(views.hints.empty());
    // The warning has no cells: the old message is unmarked, no jump.
    pane->GoToMessageAt(LineStart(5));
    EXPECT_EQ(views.hints, (std::vector<Hint>{{5, nullptr}}));
    // The unmark names the message that was left, while the highlight has already moved on to the
    // warning.
    EXPECT_EQ(views.messages.back(), entries[1].message);
    EXPECT_EQ(pane->GetHighlighted(), entries[2].message);

    // The document's hint 5 without an object unmarks the highlighted one.
    views.hints.clear();
    pane->GoToMessageAt(LineStart(2));
    task.doc.UpdateAllViews(nullptr, 5);
    // Only the last record is compared, because the recorder is itself a view of the document that
    // sends the hint without an object.
    EXPECT_EQ(views.hints.back(), (Hint{5, nullptr}));
    EXPECT_EQ(views.messages.back(), entries[0].message);

    // A real click on the first message's line.
    views.hints.clear();
    pane->show();
    QTextCursor cursor(pane->document()->findBlockByNumber(3));
    // cursorRect is in viewport coordinates, as mouseClick expects; the 4 pixels move the point
    // from the line's left edge into its text.
    const QPoint at = pane->cursorRect(cursor).center() + QPoint(4, 0);
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_FALSE(views.hints.empty());
    // Just the last hint is checked, since an unmark may come before the jump.
    EXPECT_EQ(views.hints.back().first, 6);
}

TEST_F(PaneFixture, FlagsAndTextNeverReachTablesThatAreGone)
{
    auto results = Results();
    auto* gone = new CTable(new ZelkorTable::StyleManager(), "TX", "旧表");
    gone->OnNewTable(5, 5, 0, 0);
    auto* stale = new CAuditResult::AuditInfo("旧");
    stale->AddCell(gone, 1, 1);
    // The table exists but the cell does not: column 70000, row -1.
    stale->AddCell(income, 70000, -1);
    results[0]->error(stale);
    // Deleted before the results are shown, so the message refers to a table that is gone. Reading
    // through that reference at any later step would touch freed memory.
    delete gone;
    pane->ShowAuditResults(results);
    // Row 3, column 1 is the cell the first message names with AddCell(income, 1, 3).
    income->GetCell(3, 1).SetAuditErrorFlag(1);
    pane->ClearCellAuditFlags();
    EXPECT_FALSE(income->GetCell(3, 1).IsAuditError());

    // The hints skip them as well.
    pane->GoToMessageAt(pane->GetEntries()[2].start);
    EXPECT_TRUE(AuditCellRegistry::GetInstance().IsEmpty());

    // Message 0x469 and command 40243 empty the text only.
    EXPECT_EQ(pane->OnPaneMessage(0x469, 0, 0), 0);
    EXPECT_TRUE(pane->toPlainText().isEmpty());
    // Three errors and one warning are still held although the text is gone; ClearResults drops
    // them too.
    EXPECT_EQ(pane->GetEntries().size(), 4u);
    pane->ClearResults();
    EXPECT_TRUE(pane->GetEntries().empty());
}

std::vector<std::string> g_printed;
// Tells a print of no lines from no print at all, which g_printed alone could not.
int g_prints = 0;
void RecordPrint(const std::vector<std::string>& lines)
{
    ++g_prints;
    g_printed = lines;
}

TEST_F(PaneFixture, PrintsItsLinesAndCopesWithManyMessages)
{
    CCheckMsgView::s_pPrintLines = RecordPrint;
    // Reset here because the counter is global and keeps its value when the test is repeated.
    g_prints = 0;
    EXPECT_TRUE(pane->OnCommand(40239));
    EXPECT_EQ(g_prints, 1);
    EXPECT_TRUE(g_printed.empty());
    pane->ShowAuditResults(Results());
    EXPECT_TRUE(pane->OnCommand(40239));
    // Eight lines of text; the empty block after the final line break is not printed.
    ASSERT_EQ(g_printed.size(), 8u);
    EXPECT_EQ(g_printed[2], "->1. 利润总额不能为负数");
    for (unsigned id : {40900u, 40901u, 40242u})
        EXPECT_TRUE(pane->OnCommand(id));
    // The hook is static and would otherwise still be in place for later tests.
    CCheckMsgView::s_pPrintLines = nullptr;

    auto* many = new CAuditResult;
    many->setTableID("T02");
    for (int i = 0; i < 100000; ++i)
        many->error(new CAuditResult::AuditInfo("m"));
    pane->ShowAuditResults({many});
    ASSERT_EQ(pane->GetEntries().size(), 100000u);
    // One heading, one count line, 100000 messages and the empty block after the last line break
    // make 100003.
    EXPECT_EQ(pane->document()->blockCount(), 100003);
}

}  // namespace
