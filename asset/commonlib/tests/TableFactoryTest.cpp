// Table forms stored in MySQL: handed out once per factory, written back
// only when their design changed, with the models put back on every path.

#include <gtest/gtest.h>

#include "FormTestSupport.h"
#include "StatementCountTest.h"
#include "asset/commonlib/database/MySqlQueryTableFactory.h"
#include "asset/commonlib/database/MySqlTableFactory.h"
#include "asset/commonlib/database/MySqlTableModelFactory.h"
#include "asset/commonlib/database/TableFactoryManager.h"
#include "asset/commonlib/database/TableModelBase.h"

namespace {

using namespace TessilonFormTest;

// Presents two records under the template row, so a save that kept the
// model would store more rows than the design has.
class TwoRecordModel : public TableModelBase {
public:
    // The count starts from the bound table's own rows, so SetTable has to run first. For T2 of
    // the card form that is 3 + 2 = 5 rows. The argument is ignored.
    bool Load(const char*) override
    {
        m_nRowCount = m_pTable->GetInnerRowCount() + 2;
        return true;
    }
    // With the template at row 1, rows 2 and 3 are the records, and row 4 is the design's last
    // row, pushed down by two.
    bool IsFloatRow(int row) const override { return row > m_nFloatTemplRow && row <= m_nFloatTemplRow + 2; }
};

// Both template tables are created without IF NOT EXISTS, so every test relies on starting in a
// database that has neither.
class FormFactoryTest : public TessilonDbTest::StatementCountTest {
protected:
    void SetUp() override
    {
        StatementCountTest::SetUp();
        // The gbk column keeps the key at 1100 x 2 = 2200 bytes, within InnoDB's limit of 3072 for
        // an index key; four bytes a character would exceed it.
        Run("CREATE TABLE Table_TEMPLATE (Name VARCHAR(1100) CHARACTER SET gbk PRIMARY KEY, Templ LONGTEXT) "
            "ENGINE=InnoDB");
        Run("CREATE TABLE QUERY_TEMPLATE (ID INT PRIMARY KEY, TEMPLATE LONGTEXT) ENGINE=InnoDB");
    }

    // Both values go in through mysqlpp::quote, so quotes and backslashes in a name are stored as
    // given, while the table name is pasted as it stands. Values are matched by position, which
    // fits either template table. A failing ASSERT leaves only this helper, and the calling test
    // runs on.
    void StoreForm(const std::string& name, const std::string& templ, const char* table = "Table_TEMPLATE")
    {
        mysqlpp::Query query = Connection()->query();
        query << "insert into " << table << " values (" << mysqlpp::quote << name << ", " << mysqlpp::quote
              << templ << ")";
        ASSERT_NO_THROW(query.exec());
    }

    std::string StoredTempl(const std::string& name)
    {
        mysqlpp::Query query = Connection()->query();
        query << "select Templ from Table_TEMPLATE where Name = " << mysqlpp::quote << name;
        mysqlpp::StoreQueryResult rows = query.store();
        return rows.num_rows() ? std::string(rows[0][0].data(), rows[0][0].length()) : "<none>";
    }

    // The card form: T1 and T2 (a float template row), settings and a suite.
    std::string CardForm()
    {
        auto t1 = MakeFormTable("T1", 2, 2);
        t1->GetCell(0, 0).SetText("名称");
        auto t2 = MakeFormTable("T2", 3, 2);
        // Row 1 of three is the template, so the design has an ordinary row on either side of it.
        t2->SetFloatTemplateRow(1, true);
        t2->GetCell(0, 1).SetText("y");
        Properties settings;
        settings.SetString("Sql", "select * from equip_main");
        CTaskScript script;
        script.setCommonScript("var a = 1;");
        // The book gets raw pointers, as t1 and t2 own the tables until the return; only the
        // encoded string outlives the call.
        return BookBase64({t1.get(), t2.get()}, &settings, &script);
    }
};

// The first request fills script and settings along with the tables; the second passes null for
// both and must still succeed.
TEST_F(FormFactoryTest, FormIsReadOnceAndServedFromTheCache)
{
    StoreForm("设备卡片", CardForm());
    MySqlTableFactory factory(Connection());
    std::vector<CTable*> first, second;
    CTaskScript script;
    Properties settings;
    ASSERT_TRUE(factory.GetTables(first, &script, &settings, "设备卡片"));
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0]->GetTableID(), "T1");
    EXPECT_EQ(first[0]->GetCell(0, 0).GetText(), "名称");
    EXPECT_EQ(script.getCommonScript(), "var a = 1;");
    EXPECT_EQ(settings.GetString("Sql", ""), "select * from equip_main");

    // The baseline is taken after the first load, so that only the statements of the second
    // request can make a difference.
    const long before = Selects();
    ASSERT_TRUE(factory.GetTables(second, nullptr, nullptr, "设备卡片"));
    EXPECT_EQ(Selects(), before) << "the second request reads nothing";
    // The vectors hold pointers, so equality means the very same CTable objects are handed out
    // again, not copies with equal content.
    EXPECT_EQ(first, second);
}

// Each name goes the whole way: stored, looked up, changed, written back under the same name, and
// read again by a second factory.
TEST_F(FormFactoryTest, NamesAreBoundNotPastedAndWrittenBack)
{
    // Quotes, backslashes, a path, a long name and a GBK character whose
    // trail byte is a backslash.
    const std::vector<std::string> names = {"O'Brien\\x", "'", "\\", "../x", std::string(1000, 'n'), "縗"};
    for (const std::string& name : names)
        StoreForm(name, CardForm());
    {
        MySqlTableFactory factory(Connection());
        for (const std::string& name : names) {
            std::vector<CTable*> tables;
            ASSERT_TRUE(factory.GetTables(tables, nullptr, nullptr, name.c_str())) << name;
            // The inserted column is what marks the form as changed; without it the save would
            // skip the form and the reread would prove nothing.
            tables[1]->InsertCol(0);
        }
        factory.SaveModifiedTables();
    }
    // A new factory has none of these forms loaded, so what it returns comes from the rows just
    // written.
    MySqlTableFactory reread(Connection());
    for (const std::string& name : names) {
        std::vector<CTable*> tables;
        ASSERT_TRUE(reread.GetTables(tables, nullptr, nullptr, name.c_str())) << name;
        // T2 was designed with 2 columns, and the one inserted makes 3.
        EXPECT_EQ(tables[1]->GetColumnCount(), 3) << name;
    }
    // The write-back replaces rows and adds none. A name garbled on the way would show here as an
    // extra row, or above as a form not found or left at 2 columns.
    EXPECT_EQ(Scalar("select count(*) from Table_TEMPLATE"), std::to_string(names.size()));
}

TEST_F(FormFactoryTest, ChangedFormIsWrittenWithoutTheModelsRecords)
{
    StoreForm("设备卡片", CardForm());
    StoreForm("other", CardForm());
    MySqlTableFactory factory(Connection());
    std::vector<CTable*> tables, other;
    ASSERT_TRUE(factory.GetTables(tables, nullptr, nullptr, "设备卡片"));
    ASSERT_TRUE(factory.GetTables(other, nullptr, nullptr, "other"));
    // The order matters: the model is bound to the table, counts its rows from it in Load, and
    // only then is attached as the table's model.
    TwoRecordModel model;
    model.SetTable(tables[1]);
    model.Load("");
    tables[1]->SetTableModel(&model);
    // GetRowCount now answers with the model's rows, 3 of the design and 2 records, while
    // GetInnerRowCount still gives 3.
    ASSERT_EQ(tables[1]->GetRowCount(), 5);
    // The column goes in behind the two existing ones, so "y" stays at (0, 1), where it is looked
    // for after the reread.
    tables[1]->InsertCol(2);
    // The row is changed behind the factory, which already holds the form. Had the save written
    // "other" as well, its template would have replaced this text.
    Run("update Table_TEMPLATE set Templ = 'untouched' where Name = 'other'");

    factory.SaveModifiedTables();
    EXPECT_EQ(tables[1]->GetTableModel(), &model);
    EXPECT_EQ(StoredTempl("other"), "untouched") << "an unmodified form is not written";

    MySqlTableFactory reread(Connection());
    std::vector<CTable*> again;
    ASSERT_TRUE(reread.GetTables(again, nullptr, nullptr, "设备卡片"));
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[1]->GetColumnCount(), 3);
    EXPECT_EQ(again[1]->GetInnerRowCount(), 3) << "the design, not the model's rows";
    EXPECT_EQ(again[1]->GetCell(0, 1).GetText(), "y");
    EXPECT_TRUE(again[1]->IsFloatTemplRow(1));
    EXPECT_EQ(again[0]->GetCell(0, 0).GetText(), "名称");
    // The model is a local declared after the factory and is destroyed before it; detaching keeps
    // the table from holding a pointer to a model that is gone.
    tables[1]->SetTableModel(nullptr);
}

// The form is loaded and changed while the table exists; the table is dropped only then, so the
// failure comes in the write itself, at the point where the model has been taken off.
TEST_F(FormFactoryTest, FailedWriteBackPutsTheModelsBackAndThrows)
{
    StoreForm("设备卡片", CardForm());
    MySqlTableFactory factory(Connection());
    std::vector<CTable*> tables;
    ASSERT_TRUE(factory.GetTables(tables, nullptr, nullptr, "设备卡片"));
    TwoRecordModel model;
    model.SetTable(tables[0]);
    tables[0]->SetTableModel(&model);
    tables[0]->InsertCol(0);
    Run("drop table Table_TEMPLATE");
    EXPECT_THROW(factory.SaveModifiedTables(), mysqlpp::BadQuery);
    // The exception must not leave the table showing its bare design, so the model is checked
    // after the throw.
    EXPECT_EQ(tables[0]->GetTableModel(), &model);
    tables[0]->SetTableModel(nullptr);
}

// Each bad template is damaged at a different layer: no value, no base64, no complete XML, a
// changed tag, or a sound book without a table.
TEST_F(FormFactoryTest, BadTemplatesGiveNoTablesAndCacheNothing)
{
    const std::string good = CardForm();
    std::string xml;
    ASSERT_TRUE(Base64::Decode(good, xml));
    std::string flipped = xml;
    flipped[flipped.size() / 3] ^= 0x20;
    // The T of the tag has its lowest bit flipped and becomes U, so the element no longer reads as
    // a table.
    flipped[flipped.find("<Table") + 1] ^= 0x01;
    const std::string noTable = BookBase64({}, nullptr, nullptr);
    struct Case {
        const char* name;
        std::string templ;
        // A std::string cannot express SQL NULL, so this case is inserted with a literal statement
        // instead of StoreForm.
        bool null;
    };
    // The truncated and flipped texts are encoded again after the damage, so their base64 is valid
    // and the failure has to be found in the XML.
    const std::vector<Case> cases = {
        {"null", "", true},
        {"empty", "", false},
        {"not base64", "!!!!", false},
        {"truncated", Base64::Encode(xml.substr(0, xml.size() / 2)), false},
        {"bit-flipped", Base64::Encode(flipped), false},
        {"no table", noTable, false},
    };
    for (const Case& c : cases) {
        if (c.null)
            Run(std::string("insert into Table_TEMPLATE values ('") + c.name + "', NULL)");
        else
            StoreForm(c.name, c.templ);
    }
    MySqlTableFactory factory(Connection());
    for (const Case& c : cases) {
        // The vector starts with one entry, so a failed call that cleared it or appended to it
        // would change the size checked below.
        std::vector<CTable*> tables = {nullptr};
        EXPECT_FALSE(factory.GetTables(tables, nullptr, nullptr, c.name)) << c.name;
        EXPECT_EQ(tables.size(), 1u) << c.name;
    }
    std::vector<CTable*> tables;
    ASSERT_FALSE(factory.GetTables(tables, nullptr, nullptr, "truncated"));
    EXPECT_FALSE(factory.GetLastError().empty());

    // Nothing was cached: once the row holds a form, the same name reads.
    Run("update Table_TEMPLATE set Templ = '" + good + "' where Name = 'truncated'");
    EXPECT_TRUE(factory.GetTables(tables, nullptr, nullptr, "truncated"));
    // A name without a row is not remembered as missing either: the row added next is found by the
    // following request.
    EXPECT_FALSE(factory.GetTables(tables, nullptr, nullptr, "unknown"));
    StoreForm("unknown", good);
    EXPECT_TRUE(factory.GetTables(tables, nullptr, nullptr, "unknown"));
}

TEST_F(FormFactoryTest, QueryFormsAreFoundByNumber)
{
    // The number is passed as a quoted string, which MySQL converts for the INT column.
    StoreForm("7", CardForm(), "QUERY_TEMPLATE");
    MySqlQueryTableFactory factory(Connection());
    std::vector<CTable*> tables;
    ASSERT_TRUE(factory.GetTables(tables, nullptr, nullptr, "7"));
    EXPECT_EQ(tables.size(), 2u);
    // The whole name has to be a number. Pasted into the query it would match every row, and even
    // quoted it would find row 7, since MySQL compares a string with an INT by its leading digits.
    EXPECT_FALSE(factory.GetTables(tables, nullptr, nullptr, "7 or 1=1"));
    EXPECT_FALSE(factory.GetTables(tables, nullptr, nullptr, "8"));
    tables[0]->InsertCol(0);
    factory.SaveModifiedTables();
    MySqlQueryTableFactory reread(Connection());
    ASSERT_TRUE(reread.GetTables(tables, nullptr, nullptr, "7"));
    EXPECT_EQ(tables[0]->GetColumnCount(), 3);
}

// No database is needed: a null connection is enough for registering, and the save has no form to
// write.
TEST(TableFactoryRegistry, NumbersAndNamesAreTakenOnce)
{
    TableFactoryManager* manager = TableFactoryManager::getInstance();
    // The manager keeps this pointer and nothing here deletes or unregisters it, so number 0 stays
    // taken after the test.
    auto* first = new MySqlTableFactory(nullptr);
    ASSERT_TRUE(manager->registerTableFactory(0, first));
    // A refused factory stays with the caller, hence the unique_ptr; the refused model below is
    // held the same way.
    auto second = std::make_unique<MySqlTableFactory>(nullptr);
    EXPECT_FALSE(manager->registerTableFactory(0, second.get()));
    EXPECT_EQ(manager->getTableFactory(0), first);
    EXPECT_EQ(manager->getTableFactory(5), nullptr);
    manager->SaveModifiedTables();  // nothing cached: nothing to write

    MySqlTableModelFactory* models = MySqlTableModelFactory::getInstance();
    auto* model = new TableModelBase();
    ASSERT_TRUE(models->registerTableModel("折旧", model));
    auto other = std::make_unique<TableModelBase>();
    EXPECT_FALSE(models->registerTableModel("折旧", other.get()));
    EXPECT_EQ(models->getTableModel("折旧"), model);
    EXPECT_EQ(models->getTableModel("none"), nullptr);
}

}  // namespace
