// The query document over the fixture: catalogue nodes loading their
// stored templates once (bad books and database errors shown, never
// thrown), the commands' states and the status text, books opened as the
// result tables (a damaged one leaving the document as it was) and saved
// without the empty slots.

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <gtest/gtest.h>

#include "asset/commonlib/database/MySqlQueryTableFactory.h"
#include "asset/commonlib/grid/QuellixCellRendererFactory.h"
#include "asset/commonlib/tests/DatabaseTestSupport.h"
#include "asset/query/KestruneHost.h"
#include "asset/query/QueryDoc.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Base64.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"
#include "reportengine/ReportEngine.h"
#include "table/CellPropertyKeys.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/xml/TaskScript.h"
#include "table/xml/XMLZelkorBook.h"

namespace {

using Kestrune::CQueryDoc;
using Node = Tessilon::ITreeNodeBuilder::Node;

// The smallest host a document accepts here: its properties are copied to the caller and it offers
// no unit manager. The connection and the template factory are inherited members that the fixture
// fills in.
class DocumentHost : public MysqlKestruneParam {
public:
    void GetContextProperties(IProperties* properties) override { context.CopyTo(properties); }
    IUnit* GetUnitManager() override { return nullptr; }
    Properties context;
};

// Records the hints the document sends.
class HintedDoc : public CQueryDoc {
public:
    using CQueryDoc::CQueryDoc;
    // Hints in the order sent, so a test can check the sequence as well as the number of updates.
    std::vector<int> hints;

protected:
    void UpdateAllViews(int hint) override
    {
        // Recorded before the base class passes the hint on, so the order holds even if that call
        // leads to another update.
        hints.push_back(hint);
        CQueryDoc::UpdateAllViews(hint);
    }
};

// A report template of one band row over the fields, grouped by the first.
std::unique_ptr<CTable> ReportTable(const std::string& id, const std::string& name, const std::string& sql,
                                    const std::vector<std::string>& fields)
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), id.c_str(), name.c_str());
    // One row, with one column for each field.
    table->OnNewTable(1, static_cast<int>(fields.size()), 0, 0);
    for (std::size_t col = 0; col < fields.size(); ++col) {
        Properties textCell;
        textCell.SetString(ZelkorTable::CommandCellsPropertyKeys::PROP_dataType, "text");
        CCell& cell = table->GetCell(0, static_cast<int>(col));
        // The new style starts from the cell's present one and adds the text data type. It comes
        // from the table's own style manager, where the cell's styles belong.
        cell.SetStyle(table->GetStyleManager()->NewStyle(cell.GetStyle(), textCell, nullptr));
        table->SetCellValue(0, static_cast<int>(col), fields[col].c_str());
        if (col == 0)
            ReportEngine::SetCellFill(&cell, 2);
    }
    Properties settings;
    // The statement is stored as a property of the table, so it travels inside the book's XML and
    // is there when the template is loaded again.
    settings.SetString("Sql", sql.c_str());
    table->SetProperties(settings);
    return table;
}

// The script and the settings may be null. A failed write is recorded with EXPECT, because a
// function returning a string cannot use ASSERT, and whatever was written is still returned.
std::string BookXml(const std::vector<CTable*>& tables, CTaskScript* script, IProperties* settings)
{
    nsXMLZelkorBook::XMLZelkorBook writer;
    writer.Init(tables, settings, nullptr, script);
    std::ostringstream out;
    EXPECT_TRUE(writer.WriteXML(&out));
    return out.str();
}

QApplication& DocumentApp()
{
    // QApplication keeps references to argc and argv for its whole life, so these must be static
    // and not locals.
    static int argc = 1;
    static char name[] = "kestrune_tests";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object per process, so one made by another test is reused. Being
    // static, the choice is made only on the first call.
    static QApplication* app = QApplication::instance() ? qobject_cast<QApplication*>(QApplication::instance())
                                                        : new QApplication(argc, argv);
    return *app;
}

// Supplies a host with a live connection, stored templates and a small data table. Tests store
// books with Store or StoreTwoTables, then drive a document through catalogue nodes or commands
// and read back its tables, its command states and the recorded messages.
class QueryDocumentTest : public TessilonDbTest::DatabaseTest {
protected:
    void SetUp() override
    {
        DocumentApp();
        DatabaseTest::SetUp();
        Run("CREATE TABLE QUERY_TEMPLATE (ID INT PRIMARY KEY, TEMPLATE LONGTEXT)");
        Run("CREATE TABLE equip_main (sbid VARCHAR(10), a INT)");
        // SB1 and SB3 have a = 1 and SB2 does not, so a filter on a leaves two rows out of three.
        Run("INSERT INTO equip_main VALUES ('SB1', 1), ('SB2', 0), ('SB3', 1)");
        host.m_pConnection = Manager()->GetConnection();
        templates = std::make_unique<MySqlQueryTableFactory>(host.m_pConnection);
        // The host gets only a raw pointer. The fixture keeps ownership, and the documents are
        // locals of the tests, so they are gone before TearDown releases the factory.
        host.m_pQueryTemplateFactory = templates.get();
    }
    void TearDown() override
    {
        // Released before the base class tears down, since the factory was built on that class's
        // connection.
        templates.reset();
        DatabaseTest::TearDown();
    }

    void Store(int id, const std::string& xml)
    {
        // parse() is needed before the placeholders can be filled. The q in %1q has the text
        // quoted and escaped, while %0 goes in as a plain number.
        mysqlpp::Query query = Manager()->GetConnection()->query("INSERT INTO QUERY_TEMPLATE VALUES (%0, %1q)");
        query.parse();
        query.execute(id, Base64::Encode(xml));
    }

    // Query `id`: two tables over equip_main, the second filtered; "RunAll"
    // as given.
    void StoreTwoTables(int id, const char* runAll)
    {
        auto first = ReportTable("T1", "全部", "select sbid from equip_main", {"sbid"});
        auto second = ReportTable("T2", "甲", "select sbid from equip_main where a = 1", {"sbid"});
        Properties book;
        book.SetString("RunAll", runAll);
        CTaskScript script;
        // One calculation script for T1, so that the save test can tell whether scripts survive
        // being written and opened again.
        script.setCalcScript("T1", "var ran = 1;");
        Store(id, BookXml({first.get(), second.get()}, &script, &book));
    }

    // Imitates a query node of the catalogue: type "1", the root as its parent, and the query's id
    // as text, which lets a test pass a key that is no number.
    static Node QueryNode(const char* id, const char* queryId)
    {
        Node node;
        node.id = id;
        node.parentId = "1";
        node.props.SetString("type", "1");
        node.props.SetString("queryid", queryId);
        return node;
    }

    static std::vector<std::string> Names(const std::vector<CTable*>& tables)
    {
        // A result slot may hold a null table. It is shown as "<empty>", so comparisons also cover
        // the number and position of the slots.
        std::vector<std::string> names;
        for (const CTable* table : tables)
            names.push_back(table ? table->GetTableName() : "<empty>");
        return names;
    }

    static CommandState State(CQueryDoc& doc, unsigned id)
    {
        // A new state for each question, so nothing set for one command carries over to the next.
        CommandState state;
        state.id = id;
        doc.OnUpdateCommand(state);
        return state;
    }

    RecordingMessageSink messages;
    DocumentHost host;
    std::unique_ptr<MySqlQueryTableFactory> templates;
    ZkTest::TempDir folder;
};

TEST_F(QueryDocumentTest, ChosenNodesLoadTheirTemplatesAndShowWhatFails)
{
    StoreTwoTables(3, "true");
    // The table is a temporary that lives until the end of this statement, which is long enough
    // because BookXml finishes with the pointer before returning.
    const std::string book = BookXml({ReportTable("T1", "x", "", {"a"}).get()}, nullptr, nullptr);
    // Half of the XML is stored, but as complete Base64. Decoding therefore succeeds and the
    // failure arises in the parser.
    Store(7, book.substr(0, book.size() / 2));
    Node root;
    root.id = "1";
    root.props.SetString("type", "0");
    Node query3 = QueryNode("2", "3");
    Node query7 = QueryNode("3", "7");
    Node query9 = QueryNode("4", "9");
    Node queryX = QueryNode("5", "x");
    Node query11 = QueryNode("6", "11");

    HintedDoc doc(&host);
    // The null entry is a marker: if it is still there after the call for the root, the vector was
    // neither filled nor cleared.
    std::vector<CTable*> tables{nullptr};
    EXPECT_TRUE(doc.SelectCatalogNode(&root));
    doc.GetCatalogNodeTables(tables);
    EXPECT_EQ(tables, std::vector<CTable*>{nullptr}) << "the root loads nothing";
    // Choosing a different node sends hint 2 and then hint 1.
    EXPECT_EQ(doc.hints, (std::vector<int>{2, 1}));
    EXPECT_FALSE(doc.SelectCatalogNode(&root));
    EXPECT_EQ(doc.hints.size(), 2u) << "the same node again updates nothing";

    // Query 3 is chosen again at the end, after three nodes without tables, to show that a failed
    // load does not disturb a template that loaded well.
    const struct {
        Node* node;
        std::vector<std::string> names;
        const char* message;  // start of the message, "" for none
    } cases[] = {
        {&query3, {"全部", "甲"}, ""},
        {&query7, {}, "第"},  // the parser's line and column
        {&query9, {}, ""},    // no stored row
        {&queryX, {}, ""},    // a key that is no number is no row
        {&query3, {"全部", "甲"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node->props.GetString("queryid", ""));
        messages.Clear();
        doc.hints.clear();
        EXPECT_TRUE(doc.SelectCatalogNode(c.node));
        EXPECT_EQ(doc.hints, (std::vector<int>{2, 1}));
        // Emptied by the caller, because a node that loads nothing can leave the vector as it was
        // passed, as the root did above.
        tables.clear();
        doc.GetCatalogNodeTables(tables);
        EXPECT_EQ(Names(tables), c.names);
        // Tests the first character, so an empty string means that no message is expected.
        if (*c.message) {
            ASSERT_EQ(messages.Texts().size(), 1u);
            EXPECT_EQ(messages.Texts()[0].rfind(c.message, 0), 0u) << messages.Texts()[0];
        } else {
            EXPECT_TRUE(messages.Texts().empty()) << messages.Texts()[0];
        }
    }

    // A database error reaches the user, not the event loop.
    Run("DROP TABLE QUERY_TEMPLATE");
    messages.Clear();
    // Query 11 has not been chosen before, so no earlier load can answer for it and the dropped
    // table must be read.
    EXPECT_TRUE(doc.SelectCatalogNode(&query11));
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("QUERY_TEMPLATE"), std::string::npos) << messages.Texts()[0];
    // The choice stands although its load failed.
    EXPECT_EQ(doc.GetCurrentNode(), &query11);
}

TEST_F(QueryDocumentTest, CommandsAndStatusFollowTheQueryAndItsResults)
{
    StoreTwoTables(3, "false");
    CQueryDoc doc(&host);
    // Before any query has run, the status shows only its label. Opening a book and editing a
    // condition are possible, while the commands that need a query or a result are off.
    EXPECT_EQ(State(doc, CQueryDoc::ID_STATUS_CONDITION).text, "当前条件:");
    EXPECT_EQ(State(doc, CQueryDoc::ID_STATUS_SECOND).text, "");
    EXPECT_TRUE(State(doc, CQueryDoc::ID_FILE_OPEN).enabled);
    EXPECT_TRUE(State(doc, CQueryDoc::ID_EDIT_CONDITION).enabled);
    EXPECT_FALSE(State(doc, CQueryDoc::ID_QUERY_CONDITION).enabled);
    EXPECT_FALSE(State(doc, CQueryDoc::ID_FILE_SAVE).enabled);
    EXPECT_FALSE(State(doc, CQueryDoc::ID_FILE_SAVE_AS).enabled);

    doc.RunWithCondition(3, "3", "a = 1");
    EXPECT_EQ(doc.GetCurrentQueryId(), 3);
    // Conditions are kept under the query's id, and the status line shows the one for the current
    // query.
    EXPECT_EQ(doc.GetCondition(3), "a = 1");
    EXPECT_EQ(State(doc, CQueryDoc::ID_STATUS_CONDITION).text, "当前条件:a = 1");
    EXPECT_TRUE(State(doc, CQueryDoc::ID_QUERY_CONDITION).enabled);
    EXPECT_TRUE(State(doc, CQueryDoc::ID_FILE_SAVE).enabled);
    EXPECT_TRUE(State(doc, CQueryDoc::ID_FILE_SAVE_AS).enabled);
    // With "RunAll" set to "false" only the first table is run. The second keeps its place as an
    // empty slot, so positions still match the template.
    EXPECT_EQ(Names(doc.GetResultTables()), (std::vector<std::string>{"全部", "<empty>"}));
    CTable* shown = doc.GetCurrentTable();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(dynamic_cast<Tessilon::QuellixCellRendererFactory*>(shown->GetCellRendererFactory()), nullptr);
    // The template's own statement for this table has no filter, so the drop from three rows to
    // two comes from the condition "a = 1".
    EXPECT_EQ(shown->GetRowCount(), 2) << "SB1 and SB3";
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts()[0];
}

TEST_F(QueryDocumentTest, SavedBooksHoldTheFilledTablesAndOpenAsResults)
{
    StoreTwoTables(3, "false");
    RecordingFileDialog dialogs;
    const std::string saved = (folder.path / "saved.xml").string();
    const std::string text = (folder.path / "shown.txt").string();
    {
        // This document lives in its own block, so it is destroyed before the second one opens the
        // file. What is checked later can only come from disk.
        CQueryDoc doc(&host);
        doc.RunWithCondition(3, "3", "");
        // Cancelling still counts as a request, which is why three are expected below for two
        // files written.
        dialogs.Answer("");  // cancelled: nothing written
        doc.OnCommand(CQueryDoc::ID_FILE_SAVE);
        dialogs.Answer(saved);
        doc.OnCommand(CQueryDoc::ID_FILE_SAVE);
        dialogs.Answer(text);
        doc.OnCommand(CQueryDoc::ID_FILE_SAVE_AS);
        ASSERT_EQ(dialogs.Requests().size(), 3u);
        EXPECT_FALSE(dialogs.Requests()[0].open);
        EXPECT_EQ(dialogs.Requests()[0].defaultExt, "xml");
        EXPECT_EQ(dialogs.Requests()[0].filter, "XML文件(*.xml)|*.xml|所有文件(*.*)|*.*||");
    }
    ASSERT_TRUE(std::filesystem::exists(saved));
    // One line per row, each ended by CR LF, the last included. All three rows appear because the
    // condition was empty.
    EXPECT_EQ(ZkTest::ReadFile(text), "SB1\r\nSB2\r\nSB3\r\n");

    const std::string good = ZkTest::ReadFile(saved);
    CQueryDoc doc(&host);
    // Set beforehand so that opening the book has a condition to clear. The empty text checked
    // below would otherwise prove nothing.
    doc.SetCurrentCondition("a = 1");
    dialogs.Answer(saved);
    doc.OnCommand(CQueryDoc::ID_FILE_OPEN);
    EXPECT_EQ(Names(doc.GetResultTables()), std::vector<std::string>{"全部"}) << "the empty slot was not saved";
    EXPECT_EQ(doc.GetCurrentIndex(), 0);
    EXPECT_EQ(doc.GetCurrentCondition(), "");
    // The script for T1 has been through the stored template, the saved file and this opening.
    EXPECT_EQ(doc.GetScript().getCalcScripts().size(), 1u);
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts()[0];

    // Damaged books leave the document as it was, with the parser's words.
    std::string flipped = good;
    // Replaces the first letter of a tag name with a control character that XML 1.0 does not
    // allow, so the file keeps its length but cannot be parsed.
    flipped[flipped.find("<Table") + 1] = '\x01';
    for (const std::string& bytes : {good.substr(0, good.size() / 3), flipped}) {
        const std::string damaged = (folder.path / "damaged.xml").string();
        ZkTest::WriteFile(damaged, bytes);
        messages.Clear();
        dialogs.Answer(damaged);
        doc.OnCommand(CQueryDoc::ID_FILE_OPEN);
        ASSERT_EQ(messages.Texts().size(), 1u);
        // The message names the file first, and the parser's own text, which starts with the
        // position, follows on a new line.
        EXPECT_EQ(messages.Texts()[0].rfind("读取文件" + damaged + "失败!\n第", 0), 0u) << messages.Texts()[0];
        // The tables of the earlier book are still there, so the new book must be read completely
        // before the old one is given up.
        EXPECT_EQ(Names(doc.GetResultTables()), std::vector<std::string>{"全部"});
    }

    // A book without tables: nothing to show or save, and no suite of the
    // book before.
    const std::string empty = (folder.path / "empty.xml").string();
    ZkTest::WriteFile(empty, BookXml({}, nullptr, nullptr));
    dialogs.Answer(empty);
    doc.OnCommand(CQueryDoc::ID_FILE_OPEN);
    // With no table to show, the index is -1 and not 0, and both save commands go off again.
    EXPECT_EQ(doc.GetCurrentIndex(), -1);
    EXPECT_TRUE(doc.GetResultTables().empty());
    EXPECT_TRUE(doc.GetScript().getCalcScripts().empty());
    EXPECT_FALSE(State(doc, CQueryDoc::ID_FILE_SAVE).enabled);
    EXPECT_FALSE(State(doc, CQueryDoc::ID_FILE_SAVE_AS).enabled);
}

}  // namespace
