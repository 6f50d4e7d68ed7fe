// The print template manager over `printreport`: templates found by any
// name and read once, documents that are no template refused, kinds of
// every sort, the shared models rebound, table sets, and templates written
// back only when changed and only to their own row.

#include <gtest/gtest.h>

#include "PrintTemplateTestSupport.h"
#include "asset/print/PrintMutiTableModel.h"
#include "asset/print/PrintTableManager.h"
#include "asset/print/TableModel_Multi.h"
#include "asset/print/TableModel_Single.h"
#include "platform/ui/MessageSink.h"
#include "table/print/DrawRect.h"
#include "table/print/TablePrintSetup.h"

namespace {

using namespace PrintTemplateTest;

// Makes these three members callable from the tests, which use them directly rather than through
// the preview.
class TestManager : public Pelandro::CPrintTableManager {
public:
    using CPrintTableManager::GetPrintTableSet;
    using CPrintTableManager::LoadTableData;
    using CPrintTableManager::SaveTables;
};

class PrintTableManagerTest : public PrintDbTest {
protected:
    // Stores a one-table template. The two head rows set here are what the save test later looks
    // for as HoriTableHead="2".
    void StoreCard(const std::string& name)
    {
        auto card = FixedCard();
        card->GetPrintSetup()->SetTableHead(2, 0);
        StoreTables(name, {card.get()});
    }
    // The book a stored template decodes to.
    std::string StoredBook(const std::string& name)
    {
        std::string xml;
        EXPECT_TRUE(Base64::Decode(StoredTemplate(name), xml)) << name;
        return xml;
    }
};

TEST_F(PrintTableManagerTest, NamesOfAnyFormAreFoundReadOnceAndNeverMadeAPath)
{
    TempFolder temp;
    RecordingMessageSink sink;
    // The names hold quotes, a backslash, path separators, a statement separator and 1000
    // characters: forms that would break a statement or a file name built from them unescaped.
    const std::vector<std::string> names = {"a'b", "../x", "打印/模板", "a'b/c", "x\\'; drop table printreport; --",
                                            std::string(1000, 'n')};
    for (const std::string& name : names)
        StoreCard(name);
    TestManager manager;
    for (const std::string& name : names) {
        const long before = Selects();
        CTable* table = manager.GetTable(name);
        ASSERT_NE(table, nullptr) << name;
        EXPECT_EQ(manager.GetTable(name), table);
        // Two GetTable calls cost one select, so the second was answered from the manager's copy.
        // The count is taken before LoadTableData, which runs a select of its own.
        EXPECT_EQ(Selects() - before, 1) << name;
        ASSERT_EQ(manager.LoadTableData(name, "sbid = 'SB0002'", nullptr), 1);
        EXPECT_EQ(table->GetCellValue(3, 1), "彩色超声诊断仪") << name;
        // Adding a shape marks the template as changed; without it SaveModifiedTables would have
        // nothing to write for this name.
        table->GetPrintSetup()->Add(new CDrawRect(CRect(0, 0, 360, 360), CDrawRect::rectangle));
    }
    manager.SaveModifiedTables();
    for (const std::string& name : names)
        EXPECT_NE(StoredBook(name).find("Rectangle"), std::string::npos) << name;
    // The saves updated existing rows: no name added a row, and the one containing "drop table"
    // left the table in place.
    EXPECT_EQ(Scalar("select count(*) from printreport"), std::to_string(names.size()));
    EXPECT_EQ(temp.Files(), 0u);
    EXPECT_TRUE(sink.Messages().empty());
}

TEST_F(PrintTableManagerTest, MissingTemplateIsAskedForAgainAndPreviewsNothing)
{
    RecordingMessageSink sink;
    TestManager manager;
    for (int call = 0; call < 2; ++call) {
        const long before = Selects();
        EXPECT_EQ(manager.GetTable("无此模板"), nullptr);
        // A miss is not remembered, so a template added to the database later is found without a
        // new manager.
        EXPECT_EQ(Selects() - before, 1);
    }
    EXPECT_EQ(manager.GetTableType("无此模板"), -1);
    EXPECT_EQ(manager.GetTableQueryName("无此模板"), "");
    EXPECT_TRUE(manager.GetTableSet("无此模板").empty());
    manager.PrintPreview("无此模板", "sbid='SB0001'", nullptr, nullptr);
    // The sink has recorded since the start of the test, so the lookups above stayed silent and
    // the preview alone gave a message.
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"调用参数错误!"});
}

TEST_F(PrintTableManagerTest, DocumentsThatAreNoTemplateGiveNoTable)
{
    RecordingMessageSink sink;
    auto empty = BookXml({});
    const std::string book = BookXml({FixedCard().get()});
    std::string flipped = book;
    // Flipping this bit changes a byte in the middle. The control character set next is not
    // allowed in XML 1.0, so the document is malformed whatever that byte was.
    flipped[flipped.size() / 2] ^= 0x20;
    flipped[10] = '\x01';
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"no base64", "这不是Base64!!"},
        {"bad fill", "QUJD=QUJD"},
        {"no book", Base64::Encode("plain text, no XML")},
        {"no table", Base64::Encode(empty)},
        {"truncated", Base64::Encode(book.substr(0, book.size() / 2))},
        {"flipped", Base64::Encode(flipped)},
        {"empty", ""},
    };
    for (const auto& c : cases)
        StoreTemplate(c.name, c.text);
    StoreTemplate("null", "x");
    // Set by an update because StoreTemplate takes a text and cannot store NULL.
    Run("update printreport set template = null where name = 'null'");
    TestManager manager;
    for (const auto& c : cases) {
        EXPECT_EQ(manager.GetTable(c.name), nullptr) << c.name;
        // Counted around the second call, which shows that the first refusal was not cached.
        const long before = Selects();
        EXPECT_EQ(manager.GetTable(c.name), nullptr) << c.name;
        EXPECT_EQ(Selects() - before, 1) << c.name;  // nothing cached
    }
    EXPECT_EQ(manager.GetTable("null"), nullptr);

    // A set is cached as read, also without a table; the single template
    // is still looked for again.
    TestManager sets;
    // The three set calls cost one select, because an empty set is cached as well. GetTable then
    // asks once more, making 2, and the last set call is still answered from the cache.
    const long before = Selects();
    for (int call = 0; call < 3; ++call)
        EXPECT_TRUE(sets.GetTableSet("no table").empty());
    EXPECT_EQ(Selects() - before, 1);
    EXPECT_EQ(sets.GetTable("no table"), nullptr);
    EXPECT_EQ(Selects() - before, 2);
    EXPECT_TRUE(sets.GetTableSet("no table").empty());
    EXPECT_EQ(Selects() - before, 2);
}

TEST_F(PrintTableManagerTest, ResultCutShortAfterItsFirstRowFindsNothing)
{
    // The rows of printreport come from a view whose second row fails as
    // the server sends it: the first row, a good template, has arrived by
    // then. A name with two good rows takes the first.
    RecordingMessageSink sink;
    // Must come before printreport is dropped below: the stored text of this card is the good
    // template that rows 1 and 3 receive.
    StoreCard("card");
    const std::string good = StoredTemplate("card");
    Run("create table template_rows (n int, name varchar(100), template longtext, fails int)");
    Run("insert into template_rows values (1, '中断', '', 0), (2, '中断', 'x', 1), (3, '重复', '', 0), "
        "(4, '重复', 'x', 0)");
    mysqlpp::Query fill = Connection()->query();
    fill << "update template_rows set template = " << mysqlpp::quote << good << " where n in (1, 3)";
    ASSERT_NO_THROW(fill.exec());
    // Raises an error for a row with fails = 1 and passes the template through otherwise, so a
    // select over the view breaks off after a good first row.
    Run("create function cut_short(fails int, template longtext) returns longtext not deterministic "
        "begin if fails = 1 then signal sqlstate '45000' set message_text = 'cut short'; end if; "
        "return template; end");
    // MySQL keeps tables and views in one namespace, so the table has to go before the view can
    // take its name.
    Run("drop table printreport");
    Run("create view printreport as select name, cut_short(fails, template) as template, 0 as tabletype, "
        "'equip_main' as dbname from template_rows order by n");
    TestManager manager;
    for (int call = 0; call < 2; ++call) {
        const long before = Selects();
        EXPECT_EQ(manager.GetTable("中断"), nullptr);
        EXPECT_EQ(Selects() - before, 1);  // nothing cached
    }
    // One message per attempt; the template that had already arrived is not used.
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"cut short", "cut short"}));
    // The connection is ready for the next statement.
    CTable* table = manager.GetTable("重复");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(manager.LoadTableData("重复", "sbid = 'SB0002'", nullptr), 1);
    EXPECT_EQ(table->GetCellValue(3, 1), "彩色超声诊断仪");
}

TEST_F(PrintTableManagerTest, TemplateOfTwentyMegabytesLoads)
{
    // The server's default packet holds 16 MB; new connections get more.
    Run("set global max_allowed_packet = 67108864");
    // A session takes the global packet size when it connects, so the connection is made again
    // after the change.
    Manager()->Init(&settings);
    // Long texts in many cells make a large document.
    const std::string text(4000, 'x');
    auto big = MakeTable("BIG", 1000, 5);
    for (int row = 0; row < 1000; ++row) {
        for (int col = 0; col < 5; ++col)
            big->GetCell(row, col).SetText(text);
    }
    StoreTables("大模板", {big.get()});
    ASSERT_GT(StoredTemplate("大模板").size(), 20u * 1000 * 1000);
    TestManager manager;
    CTable* table = manager.GetTable("大模板");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetInnerRowCount(), 1000);
}

TEST_F(PrintTableManagerTest, KindsReadAsNumbersOnly)
{
    RecordingMessageSink sink;
    // The column is widened to text so that it can hold kinds that are not numbers.
    Run("alter table printreport modify tabletype varchar(20)");
    const struct {
        const char* name;
        const char* type;  // as the statement writes it
        int kind;
    } cases[] = {{"fix", "'0'", 0}, {"float", "'1'", 1}, {"multi", "' 2'", 2}, {"set", "'7'", 7},
                 {"letters", "'abc'", -1}, {"null", "null", -1}, {"mixed", "'1x'", -1}, {"minus", "'-'", -1}};
    // The comma operator makes both calls the body of the loop, so the card is stored before its
    // kind is overwritten.
    for (const auto& c : cases)
        StoreCard(c.name), Run(std::string("update printreport set tabletype = ") + c.type + " where name = '" +
                               c.name + "'");
    TestManager manager;
    for (const auto& c : cases) {
        EXPECT_EQ(manager.GetTableType(c.name), c.kind) << c.name;
        // A kind without a model loads the table as designed.
        if (c.kind > 2 || c.kind < 0) {
            EXPECT_EQ(manager.LoadTableData(c.name, "sbid='SB0001'", nullptr), 1) << c.name;
            EXPECT_EQ(manager.GetTable(c.name)->GetTableModel(), nullptr) << c.name;
        }
    }
    EXPECT_EQ(manager.GetTableQueryName("fix"), "equip_main");
    EXPECT_TRUE(sink.Messages().empty());
}

TEST_F(PrintTableManagerTest, TemplatesOfOneKindShareTheirModelRebound)
{
    StoreCard("卡片一");
    StoreCard("卡片二");
    TestManager manager;
    ASSERT_EQ(manager.LoadTableData("卡片一", "sbid='SB0001'", nullptr), 1);
    CTable* first = manager.GetTable("卡片一");
    // Kept as a plain pointer to compare after the second load, which is expected to bind this
    // same object to the other template.
    ZelkorTable::TableModel* model = first->GetTableModel();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(manager.LoadTableData("卡片二", "sbid='SB0003'", nullptr), 1);
    CTable* second = manager.GetTable("卡片二");
    EXPECT_EQ(second->GetTableModel(), model);
    // The first lets go of a model that now describes the second.
    EXPECT_EQ(first->GetTableModel(), nullptr);
    EXPECT_EQ(second->GetCellValue(3, 0), "SB0003");
    // An escaped condition value from the caller selects nothing more.
    ASSERT_EQ(manager.LoadTableData("卡片二", "sbid='x\\' or 1=1 -- '", nullptr), 1);
    // In MySQL the backslash makes the next quote part of the text, so the whole condition is one
    // comparison that matches nothing. A result without records adds no block, hence 4 rows and
    // not the 5 of a card that has not been loaded.
    EXPECT_EQ(second->GetRowCount(), 4 + 0);
}

TEST_F(PrintTableManagerTest, MultiCardByNameShowsItsAssetsDetailRows)
{
    auto card = MakeTable("P3", 3, 2);
    Bind(*card, 1, 0, "fjmc", "无附件");
    Bind(*card, 1, 1, "sl");
    card->SetFloatTemplateRow(1, true);
    // The "2" is the kind stored with the template; it makes LoadTableData choose the multi-table
    // model.
    StoreTables("附件卡", {card.get()}, "2");
    TestManager manager;
    ASSERT_EQ(manager.LoadTableData("附件卡", "sbid=1", nullptr), 1);
    CTable* table = manager.GetTable("附件卡");
    // Two detail rows take the place of design row 1: 3 - 1 + 2 = 4. For asset 3, which has none,
    // the design row stays and the count is 3.
    ASSERT_EQ(table->GetRowCount(), 4);
    EXPECT_EQ(table->GetCellValue(1, 0), "键盘");
    EXPECT_EQ(table->GetCellValue(2, 0), "鼠标");
    ASSERT_EQ(manager.LoadTableData("附件卡", "sbid=3", nullptr), 1);
    EXPECT_EQ(table->GetRowCount(), 3);
    EXPECT_EQ(table->GetCellValue(1, 0), "无附件");
}

TEST_F(PrintTableManagerTest, TableSetGetsAModelPerTableAndNewOnesEachTime)
{
    auto head = MakeTable("T1", 2, 2);
    Bind(*head, 1, 0, "sbid");
    SetProperty(*head, "InitValue", "select sbid from equip_main where sbid = 'SB0001'");
    auto rows = MakeTable("T2", 2, 2);
    Bind(*rows, 1, 0, "sbid");
    // The float template row decides the model: this table gets TableModel_Multi, and the one
    // without such a row gets TableModel_Single.
    rows->SetFloatTemplateRow(1, true);
    SetProperty(*rows, "InitValue", "select sbid from equip_main");
    StoreTables("设备报表", {head.get(), rows.get()}, "9");
    TestManager manager;
    Properties props;
    std::vector<CTable*> set = manager.GetPrintTableSet("设备报表", &props, nullptr);
    ASSERT_EQ(set.size(), 2u);
    EXPECT_NE(dynamic_cast<Pelandro::TableModel_Single*>(set[0]->GetTableModel()), nullptr);
    EXPECT_NE(dynamic_cast<Pelandro::TableModel_Multi*>(set[1]->GetTableModel()), nullptr);
    EXPECT_EQ(set[0]->GetCellValue(1, 0), "SB0001");
    // Two design rows plus 3 records. The template row is 1, so the records start at row 2 and row
    // 3 below is the second record.
    EXPECT_EQ(set[1]->GetRowCount(), 5);
    const long before = Selects();
    std::vector<CTable*> again = manager.GetPrintTableSet("设备报表", &props, nullptr);
    EXPECT_EQ(again, set);
    // The template is not read again; the models load their records anew.
    EXPECT_EQ(Selects() - before, 2);
    EXPECT_EQ(again[1]->GetCellValue(3, 0), "SB0002");
    EXPECT_TRUE(manager.GetPrintTableSet("无此模板", &props, nullptr).empty());
}

TEST_F(PrintTableManagerTest, SaveWritesOnlyChangedTemplatesToTheirOwnRow)
{
    RecordingMessageSink sink;
    StoreCard("设备卡片");
    StoreCard("设备清单");
    const std::string other = StoredTemplate("设备清单");
    TestManager manager;
    ASSERT_EQ(manager.LoadTableData("设备卡片", "sbid='SB0002'", nullptr), 1);
    ASSERT_NE(manager.GetTable("设备清单"), nullptr);
    // Loading records and attaching a model do not count as changes to the template.
    EXPECT_FALSE(manager.HasModifiedTables());
    manager.GetTable("设备卡片")->GetPrintSetup()->Add(new CDrawRect(CRect(0, 0, 720, 720), CDrawRect::rectangle));
    EXPECT_TRUE(manager.HasModifiedTables());
    manager.SaveModifiedTables();
    EXPECT_TRUE(sink.Messages().empty());
    EXPECT_FALSE(manager.HasModifiedTables());
    const std::string stored = StoredTemplate("设备卡片");
    // The Base64 text is stored without line breaks, and its padding makes the length a multiple
    // of 4.
    EXPECT_EQ(stored.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(stored.size() % 4, 0u);
    const std::string book = StoredBook("设备卡片");
    EXPECT_NE(book.find("Rectangle"), std::string::npos);
    EXPECT_NE(book.find("HoriTableHead=\"2\""), std::string::npos);
    // No record value is part of the template.
    EXPECT_EQ(book.find("彩色超声诊断仪"), std::string::npos);
    EXPECT_EQ(StoredTemplate("设备清单"), other);

    // A second save with nothing changed writes nothing.
    Run("update printreport set template = 'marker' where name = '设备卡片'");
    manager.SaveModifiedTables();
    EXPECT_EQ(StoredTemplate("设备卡片"), "marker");

    // The template reads back as saved, with its rectangle.
    Run("update printreport set template = '" + stored + "' where name = '设备卡片'");
    // A new manager is needed, because the first one would answer from its own copy and not read
    // the row again.
    TestManager fresh;
    ASSERT_NE(fresh.GetTable("设备卡片"), nullptr);
    EXPECT_EQ(fresh.GetTable("设备卡片")->GetPrintSetup()->GetObjects()->size(), 1u);
    EXPECT_FALSE(fresh.HasModifiedTables());
}

TEST_F(PrintTableManagerTest, FailedSaveReportsAndKeepsTheChangeForLater)
{
    RecordingMessageSink sink;
    StoreCard("设备卡片");
    TestManager manager;
    CTable* table = manager.GetTable("设备卡片");
    ASSERT_NE(table, nullptr);
    std::vector<CTable*> list = {table};
    // With no change pending, SaveTables returns true, so a true result does not by itself mean
    // that something was written.
    EXPECT_TRUE(manager.SaveTables("设备卡片", list));  // nothing changed
    table->GetPrintSetup()->Add(new CDrawRect(CRect(0, 0, 720, 720), CDrawRect::rectangle));

    // The row is gone, so the update has nothing to match. The save reports that, does not insert
    // a new row, and leaves the change pending.
    Run("delete from printreport");
    EXPECT_FALSE(manager.SaveTables("设备卡片", list));
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"打印模板设备卡片不存在。"});
    EXPECT_TRUE(table->GetTableDataModified());
    EXPECT_EQ(Scalar("select count(*) from printreport"), "0");

    // The connection gone between load and save.
    sink.Clear();
    StoreCard("设备卡片");
    const std::string before = StoredTemplate("设备卡片");
    // The settings are copied before Init(nullptr) takes the connection away, since they are
    // needed to restore it for the remaining checks.
    Properties saved;
    Manager()->CopySettings(saved);
    Manager()->Init(nullptr);
    EXPECT_FALSE(manager.SaveTables("设备卡片", list));
    EXPECT_TRUE(table->GetTableDataModified());
    Manager()->Init(&saved);
    EXPECT_EQ(StoredTemplate("设备卡片"), before);

    // A server error shows its text.
    Run("alter table printreport rename to printreport_old");
    EXPECT_FALSE(manager.SaveTables("设备卡片", list));
    // Counts from sink.Clear() on, so the save without a connection added no message and this one
    // comes from the server.
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_NE(sink.Messages()[0].text.find("printreport"), std::string::npos);
    Run("alter table printreport_old rename to printreport");
    // The same edit, kept through three failed saves, goes out once the table is back; the caller
    // does not have to repeat it.
    EXPECT_TRUE(manager.SaveTables("设备卡片", list));
    EXPECT_NE(StoredBook("设备卡片").find("Rectangle"), std::string::npos);
}

}  // namespace

namespace {

using namespace PrintTemplateTest;

TEST_F(PrintTableManagerTest, TemplateReachedBothWaysIsOneBookSavedWithEveryTable)
{
    RecordingMessageSink sink;
    auto head = FixedCard();
    auto rows = MakeTable("T2", 2, 2);
    Bind(*rows, 1, 0, "sbid");
    rows->SetFloatTemplateRow(1, true);
    StoreTables("设备报表", {head.get(), rows.get()});
    TestManager manager;
    CTable* first = manager.GetTable("设备报表");
    ASSERT_NE(first, nullptr);
    const long before = Selects();
    std::vector<CTable*> set = manager.GetTableSet("设备报表");
    ASSERT_EQ(set.size(), 2u);
    // GetTable and GetTableSet share one copy of the template, whichever is called first, so an
    // edit made through one is seen through the other.
    EXPECT_EQ(set[0], first);  // one copy, read once
    EXPECT_EQ(Selects(), before);

    // The designer edits the first table as a template of its own.
    ASSERT_EQ(manager.LoadTableData("设备报表", "sbid='SB0001'", nullptr), 1);
    first->GetPrintSetup()->Add(new CDrawRect(CRect(0, 0, 360, 360), CDrawRect::rectangle));
    manager.SaveModifiedTables();
    EXPECT_TRUE(sink.Messages().empty());
    const std::string book = StoredBook("设备报表");
    EXPECT_NE(book.find("Rectangle"), std::string::npos);
    // The edit reached the book through its first table alone, but a save must write the whole
    // book, or the tables that were not edited would drop out of the row.
    EXPECT_NE(book.find("\"T2\""), std::string::npos) << "the second table is lost";
    TestManager fresh;
    ASSERT_EQ(fresh.GetTableSet("设备报表").size(), 2u);

    // An edit of the set's second table is written once, with the first.
    set[1]->GetPrintSetup()->Add(new CDrawRect(CRect(0, 0, 720, 720), CDrawRect::rectangle));
    const auto updates = [&] {
        // Com_update counts the UPDATE statements of this session, so it has to be read on the
        // connection the manager saves through. The second column holds the value.
        mysqlpp::StoreQueryResult count = Store("SHOW SESSION STATUS LIKE 'Com_update'");
        return std::stol(std::string(count[0][1].data(), count[0][1].length()));
    };
    const long saves = updates();
    manager.SaveModifiedTables();
    // One update per template and not per table, although the book has two tables.
    EXPECT_EQ(updates() - saves, 1);
    const std::string again = StoredBook("设备报表");
    EXPECT_NE(again.find("\"T2\""), std::string::npos);
    EXPECT_NE(again.find("Rectangle"), std::string::npos);
    EXPECT_FALSE(manager.HasModifiedTables());
}

}  // namespace
