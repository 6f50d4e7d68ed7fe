// Print schemes of the demo task: names in config.properties, one file per
// scheme holding every table's page setup and objects, loading that
// replaces the layouts and empties the undo queues, and names that can
// never become a file outside the task folder.

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "client/analysis/printing/PrintSetHelper.h"
#include "client/analysis/printing/PrintSetXml.h"
#include "client/analysis/tests/AnalysisTestSupport.h"
#include "common/config/Config.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "print/design/ObjectCommands.h"
#include "table/print/DrawPoly.h"
#include "table/print/DrawRect.h"
#include "table/print/TablePrintSetup.h"

using AnalysisTest::DemoTask;
using AnalysisTest::TableOf;
using Quarne::CPrintSetHelper;

namespace {

// Converts the file's GBK bytes to UTF-8, so that tests can search the text with the literals of
// this source.
std::string SchemeFileText(const std::string& path)
{
    std::string bytes;
    (void)AtomicFile::ReadBytes(path, bytes);
    return Text::GbkToUtf8(bytes);
}

// Each search starts one byte after the last match, so overlapping matches count separately: "aa"
// is found twice in "aaa".
std::size_t CountOf(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A rectangle drawn as the designer draws it: one undo step.
CDrawBase* DrawSchemeRectangle(CTable* table, const CRect& where)
{
    auto* rect = new CDrawRect(where, CDrawRect::rectangle);
    // Going through Execute is what makes the drawing undoable. The layout holds the rectangle
    // afterwards, and loading a scheme deletes it, so the returned pointer must not be used after
    // a load.
    table->GetPrintSetup()->Execute(new ZelkorTable::CommandAddObject(table->GetPrintSetup(), rect));
    return rect;
}

std::size_t LayoutSize(CTable* table)
{
    return table->GetPrintSetup()->GetObjects()->size();
}

// The helper works on the document's own tables and configuration: what a test draws on a table is
// what SavePrintSet writes. The document therefore has to outlive the helper.
std::unique_ptr<CPrintSetHelper> SchemeHelper(CQuorbinDoc& doc)
{
    return std::make_unique<CPrintSetHelper>(doc.GetTables(), doc.GetConfig(), doc.GetTaskDir());
}

// Types the name into the next "打印方案" dialog and confirms it.
void WhenSchemeNameAsked(const char* name)
{
    // Has to be arranged before the call that opens the dialog, since that call returns only when
    // the dialog is closed. The lambda keeps just the pointer, so the name must live until then,
    // as a literal does.
    AnalysisTest::WhenModal([name](QDialog* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("1047"))->setText(QString::fromUtf8(name));
        dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
    });
}

}  // namespace

TEST(PrintSets, ANewSchemeIsListedAndWrittenWithEveryTable)
{
    DemoTask demo;
    RecordingMessageSink sink;
    auto helper = SchemeHelper(demo.doc);
    WhenSchemeNameAsked("报送");
    EXPECT_EQ(helper->NewPrintSet(), "报送");
    EXPECT_TRUE(sink.Texts().empty());

    // A second Config attached to the file on disk shows what was really written, not what the
    // document holds in memory.
    Config config;
    config.Attach((demo.Folder() + "/config.properties").c_str());
    EXPECT_EQ(config.GetString("PrintSet", ""), "报送");
    EXPECT_EQ(config.GetString("PrintSet.CurrentSet", ""), "报送");
    const std::string file = SchemeFileText(demo.Folder() + "/报送.printset");
    EXPECT_NE(file.find("<Version>1.0.0</Version>"), std::string::npos);
    // A new scheme lists each table, also those with nothing drawn on them. The space after the
    // tag name limits the count to opening tags of exactly that name.
    EXPECT_EQ(CountOf(file, "<Table "), demo.doc.GetTables().size());

    DrawSchemeRectangle(TableOf(demo.doc, "T01"), CRect(100, 100, 400, 300));
    helper->SavePrintSet();
    const std::string saved = SchemeFileText(demo.Folder() + "/报送.printset");
    const std::size_t t01 = saved.find("<Table TableID=\"T01\">");
    ASSERT_NE(t01, std::string::npos);
    // Tables are not nested in a scheme, so the first closing tag after T01's opening tag ends its
    // element.
    const std::size_t end = saved.find("</Table>", t01);
    EXPECT_EQ(CountOf(saved.substr(t01, end - t01), "<Rectangle "), 1u);
    // One rectangle inside T01 and one in the whole file: it is the same one, and no other table
    // received it.
    EXPECT_EQ(CountOf(saved, "<Rectangle "), 1u);
}

TEST(PrintSets, TheCurrentSchemeComesBackWhenTheTaskOpensAgain)
{
    DemoTask demo;
    {
        // The inner block ends this helper before the task is opened again, so the reopened
        // document has only the files to go by.
        auto helper = SchemeHelper(demo.doc);
        (void)helper->AddPrintSet("报送");
        DrawSchemeRectangle(TableOf(demo.doc, "T01"), CRect(100, 100, 400, 300));
        EXPECT_TRUE(helper->SavePrintSet());
    }
    // The factory is static and shared by all documents. It is set just for this opening and put
    // back to null, so that later tests do not inherit it.
    CQuorbinDoc::s_pPrintSetFactory = [](CQuorbinDoc& doc) -> std::unique_ptr<IPrintSetManager> {
        return std::make_unique<CPrintSetHelper>(doc.GetTables(), doc.GetConfig(), doc.GetTaskDir());
    };
    RecordingMessageSink quiet;
    CQuorbinDoc reopened;
    ASSERT_TRUE(reopened.OnOpenTask(demo.Folder() + "/demo.kvt"));
    reopened.OnOpenCompletion();
    CQuorbinDoc::s_pPrintSetFactory = nullptr;
    ASSERT_NE(reopened.GetPrintSetManager(), nullptr);
    EXPECT_EQ(reopened.GetPrintSetManager()->GetCurrentPrintSet(), "报送");
    CTable* t01 = TableOf(reopened, "T01");
    ASSERT_EQ(LayoutSize(t01), 1u);
    EXPECT_EQ(t01->GetPrintSetup()->GetObjects()->front()->GetPosition(), CRect(100, 100, 400, 300));
    // A layout loaded with the task is no edit by the user: it leaves no undo step and does not
    // mark the table as modified.
    EXPECT_FALSE(t01->GetPrintSetup()->CanUndo());
    EXPECT_FALSE(t01->GetTableDataModified());
}

TEST(PrintSets, SaveAsThenSelectLoadsTheOtherSchemeWithNothingToUndo)
{
    DemoTask demo;
    RecordingMessageSink sink;
    auto helper = SchemeHelper(demo.doc);
    CTable* t01 = TableOf(demo.doc, "T01");
    (void)helper->AddPrintSet("报送");
    WhenSchemeNameAsked("展示");
    helper->SavePrintSetAs();
    // Saving under a new name also makes that scheme the current one. The rectangles drawn next
    // are therefore saved to 展示, while 报送 keeps its empty layout.
    EXPECT_EQ(helper->GetCurrentPrintSet(), "展示");
    DrawSchemeRectangle(t01, CRect(0, 0, 50, 50));
    DrawSchemeRectangle(t01, CRect(60, 0, 90, 50));
    helper->SavePrintSet();
    // The queue must hold something before the switch, or finding it empty afterwards would prove
    // nothing.
    ASSERT_TRUE(t01->GetPrintSetup()->CanUndo());

    QStringList listed;
    QString chosen;
    // The timer fires inside the event loop of the dialog that SelectPrintSet opens. Capturing the
    // locals by reference works because that call does not return before the dialog closes.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("请选择一个打印方案"));
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("1088"));
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        // Read before the row is changed, so it tells which scheme the dialog had preselected: the
        // current one.
        chosen = list->currentItem() ? list->currentItem()->text() : QString();
        list->setCurrentRow(listed.indexOf(QStringLiteral("报送")));
        dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
    });
    EXPECT_EQ(helper->SelectPrintSet(), "报送");
    // This is not the byte order a std::set would give: in UTF-8 展 starts with E5 and would come
    // before 报, which starts with E6.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("报送"), QStringLiteral("展示")}));
    EXPECT_EQ(chosen, QStringLiteral("展示"));
    // The undo queue pointed at the objects the load deleted.
    EXPECT_FALSE(t01->GetPrintSetup()->CanUndo());
    EXPECT_EQ(LayoutSize(t01), 0u);
    // Undo on an empty queue has to do nothing; the objects of the earlier steps no longer exist.
    t01->GetPrintSetup()->Undo();
    EXPECT_EQ(LayoutSize(t01), 0u);

    // 展示 still holds its two rectangles.
    helper->LoadPrintSet("展示");
    EXPECT_EQ(LayoutSize(t01), 2u);
    EXPECT_TRUE(sink.Texts().empty());
}

TEST(PrintSets, NamesThatCannotBeFilesAreRefusedAndNothingIsWritten)
{
    DemoTask demo;
    const std::string tooLong(200, 'a');
    // Separators, a colon and ".." could lead out of the folder or make no file name, and a comma
    // would split the name in two in the PrintSet list. Blank and overlong names are refused as
    // well.
    for (const std::string& bad : {std::string(""), std::string("  "), std::string("a/b"), std::string(".."),
                                   std::string("a:b"), std::string("a\\b"), std::string("a,b"), tooLong}) {
        // Each name gets its own helper, so the empty list below is the result of that name alone.
        auto helper = SchemeHelper(demo.doc);
        EXPECT_EQ(helper->AddPrintSet(bad), "") << bad;
        EXPECT_TRUE(helper->GetPrintSets().empty()) << bad;
    }
    RecordingMessageSink sink;
    auto helper = SchemeHelper(demo.doc);
    WhenSchemeNameAsked("a/b");
    EXPECT_EQ(helper->NewPrintSet(), "");
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"打印方案名称不合法"});
    Config config;
    config.Attach((demo.Folder() + "/config.properties").c_str());
    EXPECT_EQ(config.GetString("PrintSet", ""), "");
    // The search goes through subfolders too, as a name like "a/b" could have ended up in one.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(demo.dir.path))
        EXPECT_NE(entry.path().extension(), ".printset") << entry.path();
    EXPECT_FALSE(std::filesystem::exists(demo.dir.path.parent_path() / "b.printset"));
    // Trimmed, and 100 GBK bytes are still a name.
    EXPECT_EQ(CPrintSetHelper::CheckName("  年报 "), "年报");
    // The limit is on GBK bytes, not characters: 90 letters and six characters of two bytes make
    // 102 bytes, over the limit of 100, though only 96 characters.
    EXPECT_EQ(CPrintSetHelper::CheckName(std::string(90, 'x') + "季季季季季季"), "");
    // Exactly 100 bytes still pass, so the limit itself is allowed.
    EXPECT_EQ(CPrintSetHelper::CheckName(std::string(100, 'x')), std::string(100, 'x'));
}

TEST(PrintSets, TheListKeepsNamesWithAFileAndSavesThemInOrder)
{
    DemoTask demo;
    for (const char* name : {"乙", "丙"})
        std::ofstream(demo.Folder() + "/" + name + ".printset") << "<ZelkorPrint/>";
    // Stray spaces are trimmed, and the empty last entry is ignored. 甲 has no file and "../x" is
    // no valid name, so only 乙 and 丙 remain.
    demo.doc.GetConfig()->SetString("PrintSet", "乙 ,  甲,丙,../x,");
    auto helper = SchemeHelper(demo.doc);
    EXPECT_EQ(helper->GetPrintSets(), (std::set<std::string>{"乙", "丙"}));
    (void)helper->AddPrintSet("Alpha");
    Config config;
    config.Attach((demo.Folder() + "/config.properties").c_str());
    // ASCII sorts before the bytes of Chinese characters, so Alpha leads. The other two come from
    // a std::set to get the same byte order as the saved list, which puts 丙 before 乙.
    std::string expected = "Alpha";
    for (const std::string& name : std::set<std::string>{"乙", "丙"})
        expected += "," + name;
    EXPECT_EQ(config.GetString("PrintSet", ""), expected);
}

TEST(PrintSets, LoadingReplacesEveryLayoutAndMatchesIdentifiersIgnoringCase)
{
    DemoTask demo;
    CTable* t01 = TableOf(demo.doc, "T01");
    CTable* t02 = TableOf(demo.doc, "T02");
    DrawSchemeRectangle(t02, CRect(0, 0, 10, 10));
    // The point sets a page break at column 2 and at row 3. With the rectangle above, this gives
    // the load something to clear from T02.
    t02->GetPrintSetup()->InsertPageLine(CPoint(2, 3));
    // The identifier "t01" must find table T01, while X99 names no table of the task and its
    // rectangle goes nowhere. The stream is a temporary, so the file is closed and complete at the
    // end of the statement.
    std::ofstream(demo.Folder() + "/小写.printset")
        << "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<ZelkorPrint><Version>1.0.0</Version>"
           "<Table TableID=\"t01\"><PageSetup PageType=\"0\" HoriScale=\"0.29\" VertScale=\"0.29\"><Objects>"
           "<Polygon X=\"10\" Y=\"10\" Width=\"20\" Height=\"20\" points=\"10 10 30 10 30 30\"/>"
           "</Objects></PageSetup></Table>"
           "<Table TableID=\"X99\"><PageSetup><Objects><Rectangle X=\"1\" Y=\"1\" Width=\"2\" Height=\"2\"/>"
           "</Objects></PageSetup></Table></ZelkorPrint>";
    // The name is entered in the list before the helper is made, so the helper finds both the
    // entry and its file.
    demo.doc.GetConfig()->SetString("PrintSet", "小写");
    RecordingMessageSink sink;
    auto helper = SchemeHelper(demo.doc);
    helper->LoadPrintSet("小写");
    EXPECT_TRUE(sink.Texts().empty());
    EXPECT_EQ(helper->GetCurrentPrintSet(), "小写");
    ASSERT_EQ(LayoutSize(t01), 1u);
    auto* poly = dynamic_cast<CDrawPoly*>(t01->GetPrintSetup()->GetObjects()->front());
    ASSERT_NE(poly, nullptr);
    EXPECT_FALSE(poly->m_bOpen);
    // The six numbers of the points attribute are read in pairs: (10, 10), (30, 10) and (30, 30).
    EXPECT_EQ(poly->GetPointCount(), 3);
    EXPECT_FLOAT_EQ(t01->GetPrintSetup()->HoriScale, 0.29f);
    // T02, which the scheme does not name, has an empty layout.
    EXPECT_EQ(LayoutSize(t02), 0u);
    EXPECT_FALSE(t02->GetPrintSetup()->IsColPageLine(2));
    EXPECT_FALSE(t02->GetPrintSetup()->IsRowPageLine(3));
}

TEST(PrintSets, UnknownGoneAndBrokenSchemes)
{
    DemoTask demo;
    CTable* t01 = TableOf(demo.doc, "T01");
    RecordingMessageSink sink;
    auto helper = SchemeHelper(demo.doc);
    (void)helper->AddPrintSet("报送");
    DrawSchemeRectangle(t01, CRect(0, 0, 10, 10));

    // Unknown, and listed but gone: the layouts stay.
    helper->LoadPrintSet("无此方案");
    std::filesystem::remove(demo.Folder() + "/报送.printset");
    helper->LoadPrintSet("报送");
    // Both messages are in the sink because it was not cleared in between. They name the scheme,
    // in the order of the calls.
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"打印方案\"无此方案\"不存在", "打印方案\"报送\"不存在"}));
    EXPECT_EQ(LayoutSize(t01), 1u);

    // A file cut short: what was read before the error stays.
    std::ostringstream whole;
    DrawSchemeRectangle(t01, CRect(20, 0, 30, 10));
    ASSERT_TRUE(Quarne::CPrintSetWriter(demo.doc.GetTables()).Write(whole, false));
    const std::string bytes = whole.str();
    // The cut comes just before the closing tag, so both rectangles are complete in the text while
    // every enclosing element stays open.
    const std::size_t cut = bytes.find("</Objects>");
    ASSERT_NE(cut, std::string::npos);
    ASSERT_TRUE(AtomicFile::SaveBytes(demo.Folder() + "/报送.printset", bytes.substr(0, cut)));
    sink.Clear();
    helper->LoadPrintSet("报送");
    EXPECT_TRUE(sink.Texts().empty());
    EXPECT_EQ(LayoutSize(t01), 2u);
    EXPECT_EQ(helper->GetCurrentPrintSet(), "报送");

    // Flipped bytes anywhere never crash and never touch another table.
    for (std::size_t at = 0; at < bytes.size(); at += 97) {
        std::string flipped = bytes;
        // Each round changes a single byte of the undamaged text, for example '<' (0x3C) to 'f'
        // (0x66).
        flipped[at] = static_cast<char>(flipped[at] ^ 0x5A);
        ASSERT_TRUE(AtomicFile::SaveBytes(demo.Folder() + "/报送.printset", flipped));
        helper->LoadPrintSet("报送");
        // Damage may lose objects but must not add any. If the load reads nothing at all, the
        // layout of an earlier round stays, which also has at most two.
        EXPECT_LE(LayoutSize(t01), 2u);
    }
}

TEST(PrintSets, ASchemeThatCannotBeWrittenSaysSoAndKeepsTheOldFile)
{
    DemoTask demo;
    auto helper = SchemeHelper(demo.doc);
    (void)helper->AddPrintSet("报送");
    const std::string path = demo.Folder() + "/报送.printset";
    // A folder in the way of the temporary file's rename.
    std::filesystem::remove(path);
    // A file cannot be renamed over a folder, whatever the rights of the user. Taking away write
    // permission would not stop a test run as root.
    std::filesystem::create_directory(path);
    RecordingMessageSink sink;
    DrawSchemeRectangle(TableOf(demo.doc, "T01"), CRect(0, 0, 10, 10));
    helper->SavePrintSet();
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"不能打开文件:" + path});
    Config config;
    config.Attach((demo.Folder() + "/config.properties").c_str());
    // The failed save does not change which scheme is current.
    EXPECT_EQ(config.GetString("PrintSet.CurrentSet", ""), "报送");
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST(PrintSets, ALargeSchemeLoadsWhole)
{
    DemoTask demo;
    CTable* t01 = TableOf(demo.doc, "T01");
    std::ostringstream file;
    file << "<ZelkorPrint><Table TableID=\"T01\"><PageSetup><Objects>";
    for (int i = 0; i < 10000; ++i)
        file << "<Rectangle X=\"" << i << "\" Y=\"0\" Width=\"5\" Height=\"5\"/>";
    // One attribute of 788,890 characters, which has to be read whole for the point count to come
    // out right.
    file << "<PolyLine X=\"0\" Y=\"0\" Width=\"1\" Height=\"1\" points=\"";
    for (int i = 0; i < 100000; ++i)
        file << i << ' ' << (i % 7) << ' ';
    file << "\"/></Objects></PageSetup></Table></ZelkorPrint>";
    ASSERT_TRUE(AtomicFile::SaveBytes(demo.Folder() + "/大.printset", file.str()));
    demo.doc.GetConfig()->SetString("PrintSet", "大");
    auto helper = SchemeHelper(demo.doc);
    helper->LoadPrintSet("大");
    // The 10,000 rectangles and the polyline.
    ASSERT_EQ(LayoutSize(t01), 10001u);
    // Objects keep the order of the document, so the polyline, written last, is the last in the
    // list.
    auto* poly = dynamic_cast<CDrawPoly*>(t01->GetPrintSetup()->GetObjects()->back());
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->GetPointCount(), 100000);
}
