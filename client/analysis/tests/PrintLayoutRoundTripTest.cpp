// Print layouts as a user keeps them: a print scheme saved, loaded and saved
// again, and drawing objects copied, pasted into another table and copied
// from there, each compared byte for byte with what was written first.

#include <algorithm>

#include <gtest/gtest.h>

#include "client/analysis/printing/PrintObjectsClipboard.h"
#include "client/analysis/printing/PrintSetHelper.h"
#include "client/analysis/tests/AnalysisTestSupport.h"
#include "platform/fs/AtomicFile.h"
#include "platform/testsupport/FakeClipboard.h"
#include "platform/ui/MessageSink.h"
#include "table/print/DrawPoly.h"
#include "table/print/DrawRect.h"
#include "table/print/DrawText.h"
#include "table/print/TablePrintSetup.h"

using AnalysisTest::DemoTask;
using AnalysisTest::TableOf;

namespace {

// Where two byte strings part, for the failure message.
::testing::AssertionResult SameBytes(const std::string& first, const std::string& again)
{
    if (first == again)
        return ::testing::AssertionSuccess();
    const auto at = std::mismatch(first.begin(), first.end(), again.begin(), again.end());
    const std::size_t offset = static_cast<std::size_t>(at.first - first.begin());
    const std::size_t from = offset > 40 ? offset - 40 : 0;
    return ::testing::AssertionFailure() << "sizes " << first.size() << " and " << again.size() << ", first difference at "
                                         << offset << "\n  first: " << first.substr(from, 100)
                                         << "\n  again: " << again.substr(from, 100);
}

// A rectangle, a text with quotes and markup characters and an open
// polyline, selected in that order.
std::vector<CDrawBase*> DrawLayout(CTable* table, int shift)
{
    CTablePrintSetup& setup = *table->GetPrintSetup();
    LogFont font;
    font.lfFaceName = "宋体";
    font.lfHeight = 14;
    font.lfWeight = 700;
    font.lfCharSet = 134;
    auto* rect = new CDrawRect(CRect(100 + shift, 100, 300 + shift, 200), CDrawRect::roundRectangle);
    auto* text = new CDrawText(CPoint(50 + shift, 400), "报送单位：\"甲\" & <乙> 第{__printnum}联", font);
    auto* line = new CDrawPoly(CRect(0, 0, 1, 1));
    for (CPoint point : {CPoint(10, 10), CPoint(60 + shift, 10), CPoint(60, 80)})
        line->AddPoint(point);
    line->RecalcBounds();
    const std::vector<CDrawBase*> objects{static_cast<CDrawBase*>(rect), text, line};
    for (CDrawBase* object : objects) {
        setup.Add(object);
        setup.m_selection.push_back(object);
    }
    return objects;
}

std::string FileBytes(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(AtomicFile::ReadBytes(path, bytes)) << path;
    return bytes;
}

}  // namespace

TEST(PrintLayoutRoundTrip, ASchemeSavedLoadedAndSavedAgainIsTheSameFile)
{
    DemoTask demo;
    RecordingMessageSink sink;
    Quarne::CPrintSetHelper helper(demo.doc.GetTables(), demo.doc.GetConfig(), demo.doc.GetTaskDir());
    ASSERT_EQ(helper.AddPrintSet("往返"), "往返");
    int shift = 0;
    for (const char* id : {"T01", "T02"}) {
        CTable* table = TableOf(demo.doc, id);
        ASSERT_NE(table, nullptr) << id;
        (void)DrawLayout(table, shift += 30);
        CTablePrintSetup& setup = *table->GetPrintSetup();
        setup.Left = 17 + shift;
        setup.Bottom = 9;
        setup.PageType = 1;
        // As the sheet makes them: paged by 12 rows and 3 columns.
        setup.RowCount = 12;
        setup.ColCount = 3;
        setup.CenterVertical = true;
        setup.SetTableHead(2, 1);
        setup.InsertPageLine(CPoint(2, 5));
    }
    helper.SavePrintSet();
    const std::string path = helper.GetPrintSetPath("往返");
    const std::string first = FileBytes(path);
    ASSERT_FALSE(first.empty());

    helper.ClearLayouts();
    EXPECT_TRUE(TableOf(demo.doc, "T01")->GetPrintSetup()->GetObjects()->empty());
    helper.LoadPrintSet("往返");
    EXPECT_EQ(TableOf(demo.doc, "T02")->GetPrintSetup()->GetObjects()->size(), 3u);
    helper.SavePrintSet();
    EXPECT_TRUE(SameBytes(first, FileBytes(path)));

    EXPECT_TRUE(sink.Texts().empty());

    // Another document of the task reads the scheme back to the same file.
    CQuorbinDoc reopened;
    {
        RecordingMessageSink quiet;
        ASSERT_TRUE(reopened.OnOpenTask(demo.Folder() + "/demo.kvt"));
    }
    Quarne::CPrintSetHelper again(reopened.GetTables(), reopened.GetConfig(), reopened.GetTaskDir());
    again.LoadPrintSet("往返");
    ASSERT_EQ(TableOf(reopened, "T01")->GetPrintSetup()->GetObjects()->size(), 3u);
    again.SavePrintSet();
    EXPECT_TRUE(SameBytes(first, FileBytes(path)));
}

TEST(PrintLayoutRoundTrip, CopiedObjectsPastedAndCopiedAgainAreTheSameBytes)
{
    DemoTask demo;
    ZkTest::FakeClipboard clipboard;
    CTable* source = TableOf(demo.doc, "T01");
    CTable* target = TableOf(demo.doc, "T02");
    (void)DrawLayout(source, 0);
    Quarne::CopyPrintObjects(source);
    const std::string first = clipboard.Get(Quarne::kPrintObjectsFormat);
    ASSERT_FALSE(first.empty());

    ASSERT_TRUE(Quarne::PastePrintObjects(target));
    // A copy is written 50 units right of and below its object, so that a
    // paste lands beside the original; put back in the originals' place,
    // the pasted objects copy to the same bytes.
    for (CDrawBase* object : target->GetPrintSetup()->m_selection) {
        CRect position = object->GetPosition();
        position.OffsetRect(-50, -50);
        object->MoveTo(position);
    }
    Quarne::CopyPrintObjects(target);
    EXPECT_TRUE(SameBytes(first, clipboard.Get(Quarne::kPrintObjectsFormat)));
}
