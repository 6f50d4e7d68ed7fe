// Copy, cut and paste of drawing objects between the demo's tables through
// "PrintObjectsV1.0": what crosses, where the copies land, one undo step per
// paste or cut, and the clipboard's refusals.

#include <sstream>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "client/analysis/printing/PrintObjectsClipboard.h"
#include "client/analysis/tests/AnalysisTestSupport.h"
#include "platform/testsupport/FakeClipboard.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/ClipboardQt.h"
#include "table/print/DrawPoly.h"
#include "table/print/DrawRect.h"
#include "table/print/DrawText.h"
#include "table/print/TablePrintSetup.h"

using AnalysisTest::DemoTask;
using AnalysisTest::TableOf;

namespace {

// Returns the live list, not a copy, so each call shows what the last paste, cut or undo left. A
// test that needs an earlier state copies the pointers into a vector first.
std::list<CDrawBase*>& LayoutObjects(CTable* table)
{
    return *table->GetPrintSetup()->GetObjects();
}

// A rectangle, a text area, a closed polygon and an open polyline, all
// selected in that order.
void FillClipLayout(CTable* table)
{
    CTablePrintSetup& setup = *table->GetPrintSetup();
    // The shape is a value of its own beside the bounds. The ellipse lets the paste test check
    // that it crosses too.
    auto* rect = new CDrawRect(CRect(100, 100, 300, 200), CDrawRect::ellipse);
    LogFont font;
    font.lfFaceName = "宋体";
    font.lfHeight = 12;
    font.lfWeight = 700;
    font.lfItalic = 1;
    font.lfUnderline = 1;
    font.lfStrikeOut = 1;
    font.lfCharSet = 134;
    // Quotes, an ampersand and angle brackets need escaping in XML, and the Chinese characters go
    // through GBK; the text has to come back unchanged.
    auto* text = new CDrawText(CPoint(50, 400), "报送单位：\"甲\" & <乙>", font);
    auto* polygon = new CDrawPoly(CRect(0, 0, 1, 1));
    // Only the polygon sets the flag. The polyline keeps the constructor's value, which the paste
    // test expects to be true.
    polygon->m_bOpen = false;
    auto* polyline = new CDrawPoly(CRect(0, 0, 1, 1));
    // Both shapes get the same three points, so a mix-up of the two shows in the open flag and not
    // in the geometry.
    for (CDrawPoly* poly : {polygon, polyline}) {
        poly->AddPoint(CPoint(10, 10));
        poly->AddPoint(CPoint(60, 10));
        poly->AddPoint(CPoint(60, 80));
        poly->RecalcBounds();
    }
    // The list type is spelled out because the four pointers differ in type and plain braces could
    // not deduce one.
    for (CDrawBase* object : std::initializer_list<CDrawBase*>{rect, text, polygon, polyline}) {
        // Add queues no undo step. The cut test relies on this when it finds nothing more to undo
        // after taking back the cut.
        setup.Add(object);
        setup.m_selection.push_back(object);
    }
}

// Takes the rectangle by value, so the caller's stays as it is: (100, 100, 300, 200) gives (150,
// 150, 350, 250), of the same size.
CRect MovedBy50(CRect r)
{
    r.OffsetRect(50, 50);
    return r;
}

}  // namespace

TEST(PrintObjectsClipboard, PastedCopiesLandBesideTheOriginalsInAnyTable)
{
    DemoTask demo;
    // Constructing the fake is enough for copy and paste to use it, so it has to exist before
    // either is called.
    ZkTest::FakeClipboard clipboard;
    CTable* source = TableOf(demo.doc, "T01");
    CTable* target = TableOf(demo.doc, "T02");
    FillClipLayout(source);
    const std::vector<CDrawBase*> originals(LayoutObjects(source).begin(), LayoutObjects(source).end());
    Quarne::CopyPrintObjects(source);
    const std::string bytes = clipboard.Get(Quarne::kPrintObjectsFormat);
    ASSERT_FALSE(bytes.empty());
    // The terminating zero is part of the stored data and counts in its size.
    EXPECT_EQ(bytes.back(), '\0');
    // The fixture sets no font colour, so this looks for the value written for one left alone.
    EXPECT_NE(Text::GbkToUtf8(bytes).find("FontColor=\"0\""), std::string::npos);
    // The originals did not move.
    EXPECT_EQ(originals[0]->GetPosition(), CRect(100, 100, 300, 200));

    // The second round pastes the same data again. The shift counts from the originals and does
    // not add up, so the rectangle lands on (150, 150, 350, 250) both times.
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(Quarne::PastePrintObjects(target));
        ASSERT_EQ(LayoutObjects(target).size(), 4u * round);
        // New objects stand at the end of the list. Stepping back four needs at least four
        // entries, which the assertion before it ensures.
        const std::vector<CDrawBase*> pasted(std::prev(LayoutObjects(target).end(), 4), LayoutObjects(target).end());
        // The paste replaces the selection: after round two it holds the four newest objects, not
        // all eight.
        EXPECT_EQ(std::vector<CDrawBase*>(target->GetPrintSetup()->m_selection.begin(),
                                          target->GetPrintSetup()->m_selection.end()),
                  pasted);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(pasted[i]->GetTypeID(), std::string(originals[i]->GetTypeID())) << i;
            EXPECT_EQ(pasted[i]->GetPosition(), MovedBy50(originals[i]->GetPosition())) << i;
        }
        auto* rect = dynamic_cast<CDrawRect*>(pasted[0]);
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->GetShape(), CDrawRect::ellipse);
        auto* text = dynamic_cast<CDrawText*>(pasted[1]);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetText(), "报送单位：\"甲\" & <乙>");
        const LogFont& font = text->GetLogFont();
        EXPECT_EQ(font.lfFaceName, "宋体");
        EXPECT_EQ(font.lfHeight, 12);
        // The fixture's weight is 700, but only boldness is asked for, not the exact number.
        EXPECT_GT(font.lfWeight, 400);
        EXPECT_EQ(font.lfCharSet, 134);
        EXPECT_TRUE(font.lfItalic && font.lfUnderline && font.lfStrikeOut);
        auto* polygon = dynamic_cast<CDrawPoly*>(pasted[2]);
        auto* polyline = dynamic_cast<CDrawPoly*>(pasted[3]);
        ASSERT_TRUE(polygon && polyline);
        EXPECT_FALSE(polygon->m_bOpen);
        EXPECT_TRUE(polyline->m_bOpen);
        ASSERT_EQ(polygon->GetPointCount(), 3);
        // The points move along with the bounds: the third, (60, 80), becomes (110, 130).
        EXPECT_EQ(polygon->GetPoints()[2], CPoint(110, 130));
    }

    // Undo takes exactly the last paste out; redo puts the same objects back.
    const std::vector<CDrawBase*> last(std::prev(LayoutObjects(target).end(), 4), LayoutObjects(target).end());
    target->GetPrintSetup()->Undo();
    EXPECT_EQ(LayoutObjects(target).size(), 4u);
    target->GetPrintSetup()->Redo();
    // Compares pointers, so a redo that made fresh copies, or put the objects back in another
    // order, would fail.
    EXPECT_EQ(std::vector<CDrawBase*>(std::prev(LayoutObjects(target).end(), 4), LayoutObjects(target).end()), last);
    // Undone pastes are freed with the queue (LeakSanitizer watches).
    target->GetPrintSetup()->Undo();
    // After the redo there are eight objects again. The two undos leave four and then none, before
    // the queue is cleared.
    target->GetPrintSetup()->Undo();
    target->GetPrintSetup()->ClearCommandQueue();
    EXPECT_TRUE(LayoutObjects(target).empty());
    // The copy and both pastes must each have closed the clipboard they opened.
    EXPECT_EQ(clipboard.m_nOpens, clipboard.m_nCloses);
}

TEST(PrintObjectsClipboard, CutIsOneUndoStepAndTheCopyStays)
{
    DemoTask demo;
    ZkTest::FakeClipboard clipboard;
    CTable* table = TableOf(demo.doc, "T01");
    FillClipLayout(table);
    Quarne::CutPrintObjects(table, nullptr);
    EXPECT_TRUE(LayoutObjects(table).empty());
    table->GetPrintSetup()->Undo();
    EXPECT_EQ(LayoutObjects(table).size(), 4u);
    // One undo brought four objects back and nothing is left to undo, so the removals were a
    // single step.
    EXPECT_FALSE(table->GetPrintSetup()->CanUndo());
    EXPECT_FALSE(clipboard.Get(Quarne::kPrintObjectsFormat).empty());
}

TEST(PrintObjectsClipboard, RefusalsAndEmptySelectionsChangeNothing)
{
    DemoTask demo;
    CTable* table = TableOf(demo.doc, "T01");
    ZkTest::FakeClipboard clipboard;
    clipboard.Put("text/plain", "kept");

    // No selection: the clipboard is not even opened.
    Quarne::CopyPrintObjects(table);
    EXPECT_EQ(clipboard.m_nOpens, 0);

    FillClipLayout(table);
    struct Case {
        bool refuseOpen, refuseEmpty;
        const char* message;
    };
    // The two refusals come at different stages. When emptying fails the clipboard is already
    // open, so the IsOpen check below shows that this path closes it again.
    for (const Case& c : {Case{true, false, "无法打开剪贴板"}, Case{false, true, "无法清空剪贴板"}}) {
        // A new sink for each case keeps the messages of one out of the count of the next.
        RecordingMessageSink sink;
        clipboard.m_bRefuseOpen = c.refuseOpen;
        clipboard.m_bRefuseEmpty = c.refuseEmpty;
        Quarne::CopyPrintObjects(table);
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(clipboard.Get("text/plain"), "kept");
        EXPECT_FALSE(clipboard.IsOpen());
    }
    // The loop leaves the emptying refusal switched on. Only the opening may fail for the paste
    // below.
    clipboard.m_bRefuseEmpty = false;
    clipboard.m_bRefuseOpen = true;
    RecordingMessageSink sink;
    EXPECT_FALSE(Quarne::PastePrintObjects(table));
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"无法打开剪贴板"});
    EXPECT_FALSE(table->GetPrintSetup()->CanUndo());
}

TEST(PrintObjectsClipboard, TextWithoutObjectsQueuesNoPaste)
{
    DemoTask demo;
    CTable* table = TableOf(demo.doc, "T01");
    ZkTest::FakeClipboard clipboard;
    FillClipLayout(table);
    Quarne::CopyPrintObjects(table);
    const std::string good = clipboard.Get(Quarne::kPrintObjectsFormat);
    const std::size_t before = LayoutObjects(table).size();

    const std::string noObjects = "<ZelkorPrint><Table TableID=\"T09\"><PageSetup/></Table></ZelkorPrint>";
    // Well-formed XML with 10,485,760 spaces inside the table and no objects, to try the paste on
    // sheer size.
    const std::string big = "<ZelkorPrint><Table>" + std::string(10 * 1024 * 1024, ' ') + "</Table></ZelkorPrint>";
    for (const std::string& held : {std::string(), std::string("not xml at all"), noObjects, big}) {
        // The empty entry stands for a clipboard without the print format: only plain text is put
        // there.
        if (held.empty()) {
            clipboard.Put("text/plain", "other program");
        } else {
            clipboard.Put(Quarne::kPrintObjectsFormat, held);
        }
        RecordingMessageSink sink;
        // Prints at most 40 characters, since one of the inputs is over ten megabytes long.
        EXPECT_FALSE(Quarne::PastePrintObjects(table)) << held.substr(0, 40);
        EXPECT_TRUE(sink.Texts().empty());
        EXPECT_FALSE(table->GetPrintSetup()->CanUndo());
        EXPECT_EQ(LayoutObjects(table).size(), before);
        EXPECT_FALSE(clipboard.IsOpen());
    }

    // Cut short or with flipped bytes: whatever pastes is one undo step and
    // goes again with it.
    for (std::size_t at = 0; at < good.size(); at += 61) {
        for (const std::string& held : {good.substr(0, at), [&] {
                 std::string flipped = good;
                 // XOR with a nonzero value changes the byte for certain and keeps the length: '<'
                 // (0x3C) becomes 0x1D.
                 flipped[at] = static_cast<char>(flipped[at] ^ 0x21);
                 return flipped;
             }()}) {
            clipboard.Put(Quarne::kPrintObjectsFormat, held);
            RecordingMessageSink sink;
            // Damaged data may still paste something, so either result is accepted. What counts is
            // that one undo restores the layout.
            if (Quarne::PastePrintObjects(table)) {
                table->GetPrintSetup()->Undo();
                EXPECT_FALSE(table->GetPrintSetup()->CanUndo());
            }
            EXPECT_EQ(LayoutObjects(table).size(), before);
            EXPECT_FALSE(clipboard.IsOpen());
        }
    }
}

TEST(PrintObjectsClipboard, TheSystemClipboardCarriesTheObjects)
{
    DemoTask demo;
    QtClipboard system;
    // The former clipboard is put back at the end, because the new one is a local object and its
    // address dies with the test.
    Clipboard* previous = SetClipboard(&system);
    CTable* source = TableOf(demo.doc, "T01");
    CTable* target = TableOf(demo.doc, "T02");
    FillClipLayout(source);
    Quarne::CopyPrintObjects(source);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // The name is written out and not taken from the constant, so changing the constant fails
    // here. Other programs see this name.
    EXPECT_TRUE(data->hasFormat(QStringLiteral("PrintObjectsV1.0")));
    EXPECT_TRUE(Quarne::PastePrintObjects(target));
    EXPECT_EQ(LayoutObjects(target).size(), 4u);
    // Emptied by another program: nothing to paste, nothing queued.
    QGuiApplication::clipboard()->clear();
    // Drops the step of the paste that worked, so the CanUndo check below speaks for the refused
    // one alone.
    target->GetPrintSetup()->ClearCommandQueue();
    EXPECT_FALSE(Quarne::PastePrintObjects(target));
    EXPECT_FALSE(target->GetPrintSetup()->CanUndo());
    SetClipboard(previous);
}

TEST(PrintObjectsClipboard, CellsInTheTextLeaveTheTargetTableAlone)
{
    DemoTask demo;
    ZkTest::FakeClipboard clipboard;
    CTable* table = TableOf(demo.doc, "T01");
    const std::string before = table->GetCellValue(0, 0);
    // Beside one line object the text carries a cell value, a scale and a margin. Only the line
    // may reach the table.
    clipboard.Put(Quarne::kPrintObjectsFormat,
                  "<ZelkorPrint><Table TableID=\"T02\"><Row Index=\"0\"><Cell Index=\"0\"><Data>改写</Data></Cell></Row>"
                  "<PageSetup HoriScale=\"3.00\"><Margins Left=\"99\"/><Objects><Line X=\"1\" Y=\"2\" Width=\"3\" Height=\"4\"/>"
                  "</Objects></PageSetup></Table></ZelkorPrint>");
    const float scale = table->GetPrintSetup()->HoriScale;
    const int left = table->GetPrintSetup()->Left;
    ASSERT_TRUE(Quarne::PastePrintObjects(table));
    EXPECT_EQ(table->GetCellValue(0, 0), before);
    EXPECT_EQ(table->GetPrintSetup()->HoriScale, scale);
    EXPECT_EQ(table->GetPrintSetup()->Left, left);
    // Right is 1 + 3 = 4 and bottom is 2 + 4 = 6. The line lands exactly where the text puts it,
    // so the shift of 50 is already in copied data and is not added by the paste.
    EXPECT_EQ(LayoutObjects(table).back()->GetPosition(), CRect(1, 2, 4, 6));
}
