/*
 * Checks how the print tables kept in demo.print travel with a task document. Each test builds a
 * DemoFolder, opens documents on it and reads a RecordingMessageSink to see what the user would be
 * told. The first saves two tables and reads them back through a second document, the second puts
 * damaged books in place, and the third blocks the write. A sink has to exist before the calls
 * whose messages it should collect.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/document/tests/TaskDocumentSupport.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageSink.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace fs = std::filesystem;
using DocTest::DemoFolder;

namespace {

// The number goes into both the ID and the cell text, so a test can tell which table came back.
// The tests hand the new table to the document and do not delete it.
CTable* PrintTable(ZelkorTable::StyleManager* styles, int n)
{
    const std::string id = "Print Table " + std::to_string(n);
    auto* table = new CTable(styles, id.c_str(), "Print Table");
    table->OnNewTable(1, 1, 0, 0);
    table->GetCell(0, 0).SetText("封面" + std::to_string(n));
    return table;
}

}  // namespace

TEST(TaskDirectPrint, TablesComeBackFromTheirBookAfterSaveAndClose)
{
    DemoFolder demo;
    RecordingMessageSink sink;
    std::string file;
    {
        CQuorbinDoc doc;
        ASSERT_TRUE(doc.OnOpenTask(demo.Task()));
        file = doc.GetDirectPrintFile();
        EXPECT_EQ(fs::path(file).filename(), "demo.print");
        EXPECT_EQ(doc.GetDirectPrintTable(), nullptr);
        auto* styles = new ZelkorTable::StyleManager;
        doc.AddDirectPrintTable(PrintTable(styles, 0));
        doc.AddDirectPrintTable(PrintTable(styles, 1));
        ASSERT_TRUE(doc.OnSaveDocument(doc.GetPathName()));
        doc.OnCloseDocument();
    }
    {
        CQuorbinDoc doc;
        ASSERT_TRUE(doc.OnOpenTask(demo.Task()));
        ASSERT_EQ(doc.GetDirectPrintTables().size(), 2u);
        EXPECT_EQ(doc.GetDirectPrintTables()[1]->GetTableID(), "Print Table 1");
        // The single-table getter gives the first table added, so the text is 封面0 and not 封面1.
        EXPECT_EQ(doc.GetDirectPrintTable()->GetCell(0, 0).GetText(), "封面0");
        doc.OnCloseDocument();
    }
    EXPECT_TRUE(sink.Texts().empty());
}

TEST(TaskDirectPrint, ABookThatDoesNotReadIsLeftAsItWas)
{
    DemoFolder demo;
    // The checks in this lambda use EXPECT because a gtest ASSERT returns without a value, and the
    // lambda must return a string.
    const std::string good = [&] {
        CQuorbinDoc doc;
        RecordingMessageSink sink;
        EXPECT_TRUE(doc.OnOpenTask(demo.Task()));
        doc.OnCloseDocument();  // a task without the file writes an empty book
        return ZkTest::ReadFile(demo.File("demo.print"));
    }();
    ASSERT_FALSE(good.empty());
    const std::vector<std::string> damaged = {"not xml at all", good.substr(0, good.size() / 2),
                                              [&] {
                                                  // A control byte, which no XML text may hold.
                                                  std::string flipped = good;
                                                  // Overwrites the first '>' found from a third of the
                                                  // way in, so the book keeps its length and its
                                                  // opening part.
                                                  flipped[good.find('>', good.size() / 3)] = '\x01';
                                                  return flipped;
                                              }()};
    for (const std::string& bytes : damaged) {
        ZkTest::WriteFile(demo.File("demo.print"), bytes);
        // A new sink in each round keeps the message count to one book.
        RecordingMessageSink sink;
        {
            CQuorbinDoc doc;
            ASSERT_TRUE(doc.OnOpenTask(demo.Task()));
            EXPECT_EQ(doc.GetDirectPrintTable(), nullptr);
            ASSERT_TRUE(doc.OnSaveDocument(doc.GetPathName()));
            doc.OnCloseDocument();
        }
        EXPECT_EQ(ZkTest::ReadFile(demo.File("demo.print")), bytes);
        if (bytes != good) {
            EXPECT_EQ(sink.Texts().size(), 1u);
        }
    }
}

TEST(TaskDirectPrint, ABookThatCannotBeWrittenSaysSoAndTheSaveGoesOn)
{
    DemoFolder demo;
    RecordingMessageSink sink;
    CQuorbinDoc doc;
    ASSERT_TRUE(doc.OnOpenTask(demo.Task()));
    // A folder in the way of the file (running as root, a mode would not stop the write).
    fs::create_directory(demo.File("demo.print"));
    // The folder was made after the open, so the single message expected below comes from the
    // save.
    EXPECT_TRUE(doc.OnSaveDocument(doc.GetPathName()));
    EXPECT_EQ(sink.Texts(),
              std::vector<std::string>{"不能打开打印表保存文件\"" + doc.GetDirectPrintFile() + "\", 保存失败!!"});
    fs::remove(demo.File("demo.print"));
}
