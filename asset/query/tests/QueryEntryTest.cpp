// The module's entry and documents: a host parameter of the wrong class
// refused with a message, templates made anew on each call, the query type
// cut to the catalogue's width, and the condition-table names a document
// loads when it opens.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asset/commonlib/tests/DatabaseTestSupport.h"
#include "asset/query/KestruneHost.h"
#include "asset/query/QueryDoc.h"
#include "asset/query/QueryDocTemplate.h"
#include "asset/query/QueryModule.h"
#include "platform/ui/MessageSink.h"

namespace {

using Kestrune::CCreateQueryDocTemplate;
using Kestrune::CMultiDocTemplateInDll;

// Expected in two situations: a host parameter of the wrong class, and a catalogue type with no
// setting row while the host's "query" is "true".
constexpr const char* kEntryParameterError = "查询参数错误， 请与供应商联系";

// A host whose context a test can change between documents. The cases below use it to switch
// "query".
class EntryHost : public MysqlKestruneParam {
public:
    void GetContextProperties(IProperties* properties) override { context.CopyTo(properties); }
    IUnit* GetUnitManager() override { return nullptr; }
    Properties context;
};

// Derives from the general parameter class only, so it compiles as an argument and has to be
// refused at run time.
class OtherParam : public DllParam {};

// Prepares a host on the test connection and records messages. The tables are left to the tests,
// because the column types differ between them.
class QueryEntryTest : public TessilonDbTest::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        host.m_pConnection = Manager()->GetConnection();
    }
    void TearDown() override
    {
        // The host parameter is global to the module. Without this reset it would go on pointing
        // at a fixture that has been destroyed.
        Kestrune::SetHostParam(nullptr);
        DatabaseTest::TearDown();
    }

    RecordingMessageSink messages;
    EntryHost host;
};

TEST_F(QueryEntryTest, AParameterOfAnotherClassGivesNoTemplate)
{
    // The version reported by the function must equal the constant this test was compiled with.
    EXPECT_EQ(Kestrune_HostVersion(), KESTRUNE_HOST_VERSION);
    OtherParam other;
    CCreateQueryDocTemplate entry(&other);
    // A refused parameter is not kept, so later code finds null and not an object of the wrong
    // class.
    EXPECT_EQ(Kestrune::HostParam(), nullptr);
    EXPECT_EQ(entry.GetQueryDocTemplate(), nullptr);
    // Exactly one message, although both the constructor and the request for a template met the
    // wrong parameter.
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kEntryParameterError});
}

TEST_F(QueryEntryTest, EachCallMakesATemplateAndTheLastOneIsKept)
{
    Run("CREATE TABLE query_setting (type VARCHAR(16), ids TEXT)");
    Run("CREATE TABLE query_template (id INT, name VARCHAR(50), condname VARCHAR(50))");
    Run("INSERT INTO query_setting VALUES ('0', '')");
    CCreateQueryDocTemplate entry(&host);
    // The caller owns each returned template, while LastDocTemplate only points at the newest one.
    std::unique_ptr<CMultiDocTemplateInDll> first(entry.GetQueryDocTemplate());
    std::unique_ptr<CMultiDocTemplateInDll> second(entry.GetQueryDocTemplate());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(Kestrune::LastDocTemplate(), second.get());

    // The name passed to open a document is taken as the query type. These seventeen characters
    // are cut to the first fourteen. No setting row has that type, yet the document opens, as this
    // host does not set "query".
    ASSERT_NE(second->OpenDocumentFile("12345678901234567"), nullptr);
    EXPECT_EQ(Kestrune::QueryCatalogType(), "12345678901234");
    EXPECT_EQ(second->GetDocuments().size(), 1u);
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(QueryEntryTest, ADocumentLoadsTheConditionTableNames)
{
    Run("CREATE TABLE query_setting (type VARCHAR(16), ids TEXT)");
    // The id is text here, so that stored ids can be written in unusual ways.
    Run("CREATE TABLE query_template (id VARCHAR(10), name VARCHAR(50), condname VARCHAR(50))");
    // Stored ids are compared as numbers: '1.00' answers to 1. The NULL condname of query 2 reads
    // as an empty name.
    Run("INSERT INTO query_template VALUES ('1.00', 'a', 'equip_main'), (' 2', 'b', NULL), ('3', 'c', 'danwei')");
    // Only listed queries have their names loaded, so with "3" alone query 1 has none. A missing
    // row refuses the document when "query" is "true" and is accepted when it is "false". A bad id
    // refuses it in any case, even after a good one.
    const struct {
        const char* setting;  // ids of type "0"; null: no row
        const char* query;    // the host's "query"
        bool opened;
        const char* message;  // start of the message shown, "" for none
        const char* name1;
        const char* name3;
    } cases[] = {
        {"1, 2,,3", "true", true, "", "equip_main", "danwei"},
        {"3", "true", true, "", "", "danwei"},
        {nullptr, "true", false, kEntryParameterError, "", ""},
        {nullptr, "false", true, "", "", ""},
        {"1,x", "true", false, "Bad type conversion", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "<none>");
        Run("DELETE FROM query_setting");
        if (c.setting)
            Run(std::string("INSERT INTO query_setting VALUES ('0', '") + c.setting + "')");
        host.context.SetString("query", c.query);
        messages.Clear();
        // A new document for each case, so names loaded for one list cannot show up in the next.
        Kestrune::CQueryDoc doc(&host);
        EXPECT_EQ(doc.OnNewDocument(), c.opened);
        if (*c.message) {
            ASSERT_EQ(messages.Texts().size(), 1u);
            EXPECT_EQ(messages.Texts()[0].rfind(c.message, 0), 0u) << messages.Texts()[0];
        } else {
            EXPECT_TRUE(messages.Texts().empty());
        }
        if (c.opened) {
            EXPECT_EQ(doc.GetConditionTableName(1), c.name1);
            EXPECT_EQ(doc.GetConditionTableName(3), c.name3);
            // Empty in each opened case, either because query 2 was not listed or because its name
            // is NULL.
            EXPECT_EQ(doc.GetConditionTableName(2), "");
        }
    }
}

TEST_F(QueryEntryTest, AStoredIdThatIsNoNumberKeepsTheDocumentClosed)
{
    Run("CREATE TABLE query_setting (type VARCHAR(16), ids TEXT)");
    Run("CREATE TABLE query_template (id VARCHAR(10), name VARCHAR(50), condname VARCHAR(50))");
    Run("INSERT INTO query_setting VALUES ('0', '1')");
    // Here the setting is in order and the fault lies in the template table: "1a" starts with a
    // digit but does not read as a whole number. The document must stay closed, with the
    // conversion message shown once.
    Run("INSERT INTO query_template VALUES ('1a', 'a', 'equip_main')");
    Kestrune::CQueryDoc doc(&host);
    EXPECT_FALSE(doc.OnNewDocument());
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0].rfind("Bad type conversion", 0), 0u) << messages.Texts()[0];
}

}  // namespace
