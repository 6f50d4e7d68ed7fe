/*
 * Tests the XML that describes a task, the stylesheets for its tables and the publishing of the
 * result. Commands are run on the demo task with queued answers, and the writers are also called
 * directly on small tables with chosen names and texts. The output is judged by finding and
 * counting parts of it and by the outside tools xmllint and xsltproc. Files in GBK are turned into
 * UTF-8 before they are compared. The view writer and the publisher are static hooks, so a test
 * that sets one has to put it back.
 */
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cstdlib>

#include "client/document/ServerTaskXMLWirter.h"
#include "client/document/tests/TaskCommandsSupport.h"
#include "client/exchange/FormTableXSLT.h"
#include "common/config/Config.h"
#include "platform/gdi/tests/PdfTextSupport.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Text.h"
#include "platform/ui/FileDialog.h"
#include "report/exchange/UnitDataXMLWriter.h"
#include "report/task/DfCodeDef.h"
#include "report/task/DfFhTaskInfo.h"
#include "table/Cell.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace fs = std::filesystem;
using DocTest::CommandTask;

namespace {

// Matches do not overlap, as the search goes on behind each one: "aa" is found twice in "aaaa".
// The part must not be empty, or the position would never move on.
std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// The destructor clears the hook on every way out, also when a failed ASSERT leaves the test
// early, so later tests start without a view writer.
struct InstalledViews {
    InstalledViews() { CFormTableXSLT::Install(); }
    ~InstalledViews() { ServerTaskXMLWirter::s_pTableViewWriter = nullptr; }
};

// The first effective cell of the table that is not stored: a heading.
CCell* FirstHeading(CTable& table)
{
    for (int r = 0; r < table.GetRowCount(); ++r)
        for (int c = 0; c < table.GetColumnCount(); ++c) {
            CCell& cell = table.GetCell(r, c);
            // Goes row by row, so the topmost heading wins. The pointer leads into the table
            // itself, and a text set through it changes that table; null means there is no
            // heading.
            if (cell.IsEffective() && !cell.IsStore())
                return &cell;
        }
    return nullptr;
}

}  // namespace

TEST(TaskXml, GeneratedFileDescribesTheDemoTaskWithThreeViewsPerTable)
{
    CommandTask task;
    task.doc.SetMode(1);
    // Has to be in place before the command runs, as the tableView elements counted below come
    // through this hook.
    InstalledViews views;
    ZkTest::TempDir out;
    RecordingFileDialog dialogs;
    // The answer has no extension, yet the file is read below as demo.xml: the command adds it.
    dialogs.Answer(out / "demo");
    EXPECT_TRUE(task.Update(40360).enabled);
    ASSERT_TRUE(task.Run(40360));
    EXPECT_EQ(task.sink.Texts(), std::vector<std::string>{});
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_FALSE(dialogs.Requests()[0].open);
    EXPECT_EQ(dialogs.Requests()[0].filter, "任务XML文件(*.xml)|*.xml|所有文件(*.*)|*.*||");

    const std::string xml = Text::GbkToUtf8(ZkTest::ReadFile(out / "demo.xml"));
    ASSERT_FALSE(xml.empty());
    EXPECT_NE(xml.find("<task ID=\"DEMO\" memo=\"\" name=\"演示报表\">"), std::string::npos) << xml.substr(0, 200);
    // The space behind "<table" keeps the "<tableView" elements out of the count.
    EXPECT_EQ(Count(xml, "<table "), 4u);
    for (const char* id : {"FM", "T01", "T02", "T03"})
        EXPECT_NE(xml.find(std::string("<table ID=\"") + id + "\""), std::string::npos) << id;
    EXPECT_EQ(Count(xml, "isUnitMetaTable=\"true\""), 1u);
    EXPECT_NE(xml.find("<table ID=\"FM\" flag=\"0\" isUnitMetaTable=\"true\""), std::string::npos);
    // Each of the 4 tables has one view of each type, 12 in all.
    for (const char* type : {"1", "2", "3"})
        EXPECT_EQ(Count(xml, std::string("<tableView type=\"") + type + "\">"), 4u) << type;
    EXPECT_EQ(Count(xml, "<taskTime "), 12u);
    // Six time values in each of the 12 taskTime elements, 72 in all, with the offset at the end
    // of the value.
    EXPECT_EQ(Count(xml, "+08:00\""), 12u * 6);
    EXPECT_EQ(Count(xml, "isUnitCodeCell=\"true\""), 1u);
    // The whole document and every stylesheet in it read as XML.
    std::string report;
    EXPECT_TRUE(GdiTest::RunTool({"xmllint", "--noout", out / "demo.xml"}, &report)) << report;

    // No folder to save into: the message, and nothing written.
    dialogs.Answer(out / "missing/demo.xml");
    // The command still counts as run; the failure shows only in the message.
    ASSERT_TRUE(task.Run(40360));
    EXPECT_EQ(task.sink.Texts(), std::vector<std::string>{"保存文件" + (out / "missing/demo.xml") + "失败!"});
    EXPECT_FALSE(fs::exists(out / "missing"));
}

TEST(TaskXml, AnEmptyTableListWritesNothing)
{
    std::ostringstream out;
    ServerTaskXMLWirter writer;
    // With no tables the result is 0 and not even an XML header goes out, and the null task info
    // and code definition do no harm.
    EXPECT_EQ(writer.WriteServerTaskXml({}, nullptr, nullptr, &out), 0);
    EXPECT_TRUE(out.str().empty());
}

TEST(TaskXml, CellsCarryTheTablesFieldNamesAndLabels)
{
    // Data rows 2-4 and columns 1-3; the heading rows and column are empty
    // and left out.
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T1", "表一");
    // Three rows and three columns of data behind two heading rows and one heading column. Labels
    // count from the first data cell: GetCell(2, 1) is A1 and GetCell(3, 3) is C2.
    table->OnNewTable(3, 3, 2, 1);
    // Blanks around the name and small letters have to go: the field becomes QY_DM, which is also
    // what the code definition is matched with.
    table->GetCell(2, 1).SetName(" qy_dm ");
    table->GetCell(2, 2).SetName("ZB");
    table->GetCell(2, 3).SetName("Total");
    table->GetCell(3, 1).SetName("  ");  // blank: no field name
    table->GetCell(3, 3).SetAttribute(CCell::ATTR_STORE, false);
    ZkTest::TempDir dir;
    // The fields named here as main code and main name earn their cells isUnitCodeCell and
    // isUnitNameCell.
    std::ofstream(dir / "codes.atk") << "field.name.mainCode=QY_DM\nfield.name.mainName=ZB\n";
    DfCodeDef codes;
    codes.Load((dir / "codes.atk").c_str());
    DfFhTaskInfo info;
    info.setTaskID("T");
    // The second table has the same field name as the first, to show that the name alone gives no
    // unit role.
    auto second = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T2", "表二");
    second->OnNewTable(3, 2, 2, 1);
    second->GetCell(2, 1).SetName("qy_dm");

    std::ostringstream out;
    ServerTaskXMLWirter writer;
    ASSERT_EQ(writer.WriteServerTaskXml({table.get(), second.get()}, &info, &codes, &out), 1);
    const std::string xml = out.str();
    // A cell that was never named falls back on its label, as B2 and C3 do, while one named with
    // blanks keeps an empty field name.
    const std::string cells[] = {
        R"(<cell DBFieldName="QY_DM" dataType="1" dictionaryID="" flag="1" isUnitCodeCell="true" label="A1" )",
        R"(<cell DBFieldName="ZB" dataType="1" dictionaryID="" flag="1" isUnitNameCell="true" label="B1" )",
        R"(<cell DBFieldName="TOTAL" dataType="1" dictionaryID="" flag="1" label="C1" )",
        R"(<cell DBFieldName="" dataType="1" dictionaryID="" flag="1" label="A2" )",
        R"(<cell DBFieldName="B2" dataType="1" dictionaryID="" flag="1" label="B2" )",
        R"(<cell DBFieldName="C3" dataType="1" dictionaryID="" flag="1" label="C3" )",
        // Only the cover table's cells take unit roles.
        R"(<cell DBFieldName="QY_DM" dataType="1" dictionaryID="" flag="1" label="A1" )",
        R"(<cell DBFieldName="B3" dataType="1" dictionaryID="" flag="1" label="B3" )",
    };
    // The search goes on from the last match, so the cells must also come in this order: row by
    // row, the first table before the second.
    std::size_t at = 0;
    for (const std::string& cell : cells) {
        at = xml.find(cell, at);
        ASSERT_NE(at, std::string::npos) << cell << "\n" << xml;
    }
    // The first table gives 3 x 3 cells less the one not stored, the second 3 x 2.
    EXPECT_EQ(Count(xml, "<cell "), 8u + 6u);
    EXPECT_EQ(Count(xml, "label=\"C2\""), 0u);  // not stored
}

TEST(TableXslt, StylesheetsShowAUnitsDataThroughXsltproc)
{
    std::string version;
    if (!GdiTest::RunTool({"xsltproc", "--version"}, &version))
        GTEST_SKIP() << "xsltproc is not installed (scripts/setup installs it)";
    CommandTask task;
    task.Show("110000");
    CTable& t01 = *task.doc.FindTable("T01");
    const std::string cash = t01.GetCellValue(1, 2);
    // An empty figure would make the searches below match any empty cell, so the test stops here.
    ASSERT_FALSE(cash.empty());
    CCell* heading = FirstHeading(t01);
    ASSERT_NE(heading, nullptr);
    // A heading's text is written into the stylesheet itself, so & and < have to be escaped there
    // and still be escaped in what xsltproc puts out.
    heading->SetText("R&D <1>");

    ZkTest::TempDir dir;
    {
        // The block closes the stream, so the data are completely on disk before xsltproc reads
        // them.
        std::ofstream data(dir / "unit.xml", std::ios::binary);
        UnitDataXMLWriter writer;
        ASSERT_EQ(writer.OutputXML("DEMO", task.doc.GetTables(), task.doc.GetCurTaskTime(),
                                   task.doc.GetCurrentDatabase(), task.doc.GetUnitManager(), {"110000"}, data, nullptr),
                  1);
    }
    CFormTableXSLT xslt;
    std::ostringstream html, sheet, pdf;
    ASSERT_EQ(xslt.WriteHtmlXslt(&t01, html), 1);
    ASSERT_EQ(xslt.WriteGnumericXslt(&t01, sheet), 1);
    ASSERT_EQ(xslt.WritePdfXslt(&t01, pdf), 1);
    // The HTML one is text of ours in UTF-8; its declaration says gb2312.
    ZkTest::WriteFile(dir / "html.xsl", Text::Utf8ToGbk(html.str()));
    ZkTest::WriteFile(dir / "sheet.xsl", sheet.str());
    ZkTest::WriteFile(dir / "pdf.xsl", pdf.str());

    std::string out;
    // The stylesheet comes first, then the data it is applied to.
    ASSERT_TRUE(GdiTest::RunTool({"xsltproc", dir / "html.xsl", dir / "unit.xml"}, &out)) << out;
    out = Text::GbkToUtf8(out);
    EXPECT_NE(out.find("id=\"tabT01\""), std::string::npos) << out.substr(0, 400);
    EXPECT_NE(out.find(">" + cash + "</td>"), std::string::npos) << cash;
    EXPECT_NE(out.find("R&amp;D &lt;1&gt;"), std::string::npos);

    ASSERT_TRUE(GdiTest::RunTool({"xsltproc", dir / "sheet.xsl", dir / "unit.xml"}, &out)) << out;
    out = Text::GbkToUtf8(out);
    EXPECT_NE(out.find("<gmr:Name>" + t01.GetTableName() + "</gmr:Name>"), std::string::npos) << out.substr(0, 400);
    EXPECT_NE(out.find("ValueType=\"40\">" + cash + "</gmr:Cell>"), std::string::npos);
    EXPECT_NE(out.find("R&amp;D &lt;1&gt;"), std::string::npos);

    ASSERT_TRUE(GdiTest::RunTool({"xsltproc", dir / "pdf.xsl", dir / "unit.xml"}, &out)) << out;
    EXPECT_NE(Text::GbkToUtf8(out).find("<itext>"), std::string::npos);
}

TEST(TableXslt, TextsAndIdsThatLookLikeMarkupStayWellFormed)
{
    auto* styles = new ZelkorTable::StyleManager;
    // Each part of the id and name can break something else: the apostrophe ends a quoted literal,
    // & and < begin markup, and ]]> ends a CDATA section and is not allowed in plain text either.
    CTable table(styles, "o'k&<]]>", "名'&<");
    table.OnNewTable(2, 2, 0, 0);
    table.GetCell(0, 0).SetText("A&B <1> ]]> 'q' \"d\"");
    std::string report;
    ZkTest::TempDir dir;
    CFormTableXSLT xslt;
    // The types 1, 2 and 3 stand for the HTML, Gnumeric and PDF writer, as the choice below shows.
    for (int type = 1; type <= 3; ++type) {
        std::ostringstream out;
        ASSERT_EQ(type == 1 ? xslt.WriteHtmlXslt(&table, out)
                            : type == 2 ? xslt.WriteGnumericXslt(&table, out) : xslt.WritePdfXslt(&table, out),
                  1);
        const std::string path = dir / ("v" + std::to_string(type) + ".xsl");
        // The writer's stylesheets are GBK already; the HTML one is our text.
        ZkTest::WriteFile(path, type == 1 ? Text::Utf8ToGbk(out.str()) : out.str());
        EXPECT_TRUE(GdiTest::RunTool({"xmllint", "--noout", path}, &report)) << type << report;
    }
    // XPath 1.0 cannot escape a quote inside a literal, so a text with an apostrophe is put
    // together by concat: o'k becomes 'o', "'" and 'k'. For a lone apostrophe the empty piece
    // behind it stays, because concat needs at least two arguments.
    EXPECT_EQ(CFormTableXSLT::XPathLiteral("ab"), "'ab'");
    EXPECT_EQ(CFormTableXSLT::XPathLiteral("o'k"), "concat('o', \"'\", 'k')");
    EXPECT_EQ(CFormTableXSLT::XPathLiteral("'"), "concat(\"'\", '')");
}

TEST(TableXslt, CellReferencesAndStyleRegions)
{
    const struct {
        int row, col;
        const char* ref;
    } refs[] = {{1, 1, "A1"}, {2, 26, "Z2"}, {3, 27, "AA3"}, {10, 702, "ZZ10"}};
    // Column letters have no zero, so 26 is still Z, 27 = 1 x 26 + 1 is AA and 702 = 26 x 26 + 26
    // is ZZ.
    for (const auto& r : refs)
        EXPECT_EQ(CFormTableXSLT::CellReference(r.row, r.col), r.ref);

    using R = CFormTableXSLT::StyleRange;
    // The braces give the column before the row, first corner and then last: {0, 2, 1, 2} is row
    // 2, columns 0 to 1.
    std::vector<R> ranges;
    // Side by side in one row: one range; under it, rows of the same width merge.
    CFormTableXSLT::AddStyleRange(ranges, {0, 0, 0, 0});
    CFormTableXSLT::AddStyleRange(ranges, {1, 0, 1, 0});
    CFormTableXSLT::AddStyleRange(ranges, {0, 1, 0, 1});
    CFormTableXSLT::AddStyleRange(ranges, {1, 1, 1, 1});
    CFormTableXSLT::AddStyleRange(ranges, {0, 2, 1, 2});
    // The first two cells have become row 0, columns 0 to 1, the next two the same in row 1, and
    // the last range was that wide already. Adding joins only sideways, so three ranges stay.
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[0].endCol, 1);
    // Rows 0, 1 and 2 cover the same columns and touch, so they become one range.
    CFormTableXSLT::MergeStyleRanges(ranges);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].startRow, 0);
    EXPECT_EQ(ranges[0].endRow, 2);
    EXPECT_EQ(ranges[0].endCol, 1);
}

namespace {

// Takes the publisher's place and keeps what it was given. The members are static because the hook
// is set to a plain function, which has no object to keep them in.
struct PublishCall {
    inline static std::string xml;
    inline static std::string path;
    static int Publish(Config&, const std::string& file)
    {
        path = file;
        // The file the server gets: the task definition, gzip-compressed.
        gzFile in = gzopen(file.c_str(), "rb");
        char buffer[4096];
        int n = 0;
        // The content is read during the call, since the command removes the file once the
        // publisher is done.
        xml.clear();
        // The loop ends on 0 at the end of the file and on a negative error alike. A file that
        // does not open leaves xml empty, and the later search for the task fails.
        while (in && (n = gzread(in, buffer, sizeof buffer)) > 0)
            xml.append(buffer, static_cast<std::size_t>(n));
        if (in)
            gzclose(in);
        return 1;
    }
};

}  // namespace

TEST(TaskXml, PublishingAsksThenSendsTheCompressedDefinitionAndRemovesIt)
{
    CommandTask task;
    task.doc.SetMode(1);
    task.host.settings.SetString("login.name", "");
    task.host.settings.SetString("server.url", "");
    auto* const previous = CQuorbinDoc::s_pTaskPublisher;
    CQuorbinDoc::s_pTaskPublisher = &PublishCall::Publish;
    // An empty path means that the publisher was not called, so it is cleared before the runs that
    // must not reach it.
    PublishCall::path.clear();
    // No server yet: its settings are asked for (40368), and when the user
    // leaves them empty nothing is sent.
    ASSERT_TRUE(task.Run(436));
    EXPECT_TRUE(PublishCall::path.empty());
    EXPECT_EQ(task.sink.Texts(), std::vector<std::string>{"请先配置服务器信息。"});
    ASSERT_FALSE(task.host.commands.empty());
    // The host only records the command, so the settings stay empty, as if the user had left them
    // so.
    EXPECT_EQ(task.host.commands.back(), 40368u);

    task.host.settings.SetString("login.name", "填报员");
    // Nothing has to listen at this address, as the replaced publisher opens no connection.
    task.host.settings.SetString("server.url", "http://127.0.0.1:1/report");
    task.sink.Clear();
    task.sink.Answer(IDNO);
    // True says that the command was handled, not that anything was sent: it also comes back after
    // No and after a failure.
    ASSERT_TRUE(task.Run(436));
    EXPECT_TRUE(PublishCall::path.empty());
    EXPECT_EQ(task.sink.Texts(), std::vector<std::string>{"网络配置信息：\r\n    服务器登录用户名：\t填报员\r\n    服务器登录地址：\t"
                                                          "http://127.0.0.1:1/report\r\n\r确认发布任务？"});

    task.sink.Answer(IDYES);
    ASSERT_TRUE(task.Run(436));
    ASSERT_FALSE(PublishCall::path.empty());
    // The file was there while the publisher read it and must be gone when the command returns.
    EXPECT_FALSE(fs::exists(PublishCall::path));
    EXPECT_NE(Text::GbkToUtf8(PublishCall::xml).find("<task ID=\"DEMO\""), std::string::npos);

    // No temporary file to be had: the publication fails as its other
    // failures do, and nothing is sent.
    PublishCall::path.clear();
    task.sink.Clear();
    task.sink.Answer(IDYES);
    const char* const tmp = std::getenv("TMPDIR");
    // A copy is needed, as setenv may overwrite the text that the pointer leads to.
    const std::string kept = tmp ? tmp : "";
    ::setenv("TMPDIR", "/nonexistent-folder-of-no-one", 1);
    ASSERT_TRUE(task.Run(436));
    // The environment is put back before the checks, so a failed one cannot leave later tests
    // without a temporary folder.
    if (tmp)
        ::setenv("TMPDIR", kept.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_TRUE(PublishCall::path.empty());
    ASSERT_FALSE(task.sink.Texts().empty());
    // The question whether to publish comes first, so the failure is the last text.
    EXPECT_EQ(task.sink.Texts().back(), "产生发布文件失败!");
    // The hook is static and would otherwise still point to PublishCall in the tests that follow.
    CQuorbinDoc::s_pTaskPublisher = previous;
}
