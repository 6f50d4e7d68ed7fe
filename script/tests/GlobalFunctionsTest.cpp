/*
 * Checks what scripts can call by bare name: idc, alert, msgbox and loaddict, together with the
 * dictionary object that loaddict hands back. The fixture declares these on the engine's global
 * object, puts a fake factory with a single dictionary behind loaddict, and lets a recording sink
 * take the message boxes. A test evaluates script text and compares the text it gives. Error cases
 * also compare the reports, and the lookup test reads which codes reached the dictionary.
 */
#include "ScriptTestSupport.h"

#include <map>

#include "platform/ui/MessageSink.h"
#include "script/ScriptGlobalObjects.h"
#include "script/ScriptProxy.h"
#include "table/Diction.h"

namespace {

// A dictionary that remembers the codes it was asked for.
class FakeDiction : public ZelkorTable::Diction {
public:
    FakeDiction(std::string name, int length, std::map<std::string, std::string> items)
        : m_name(std::move(name)), m_length(length), m_items(std::move(items)) {}

    std::string GetName() const override { return m_name; }
    void SetName(const char* name) override { m_name = name; }
    std::string GetID() const override { return m_name; }
    void SetID(const char*) override {}
    int GetLength() const override { return m_length; }
    void SetLength(int length) override { m_length = length; }
    int IsOnlyLeafSelectable() const override { return 0; }
    void SetSelectFlag(int) override {}
    std::vector<int> GetLevels() const override { return {}; }
    void SetLevels(const std::vector<int>&) override {}
    std::string GetItemName(const char* code) const override
    {
        // Recorded before the lookup, so codes that are not found show up too.
        m_asked.push_back(code);
        auto found = m_items.find(code);
        return found == m_items.end() ? std::string() : found->second;
    }
    std::string GetItemCode(const char* name) const override
    {
        // Walks the map in code order, so if two codes had the same name the lower code would be
        // returned.
        for (const auto& [code, itemName] : m_items) {
            if (itemName == name)
                return code;
        }
        return {};
    }
    int AddDictItem(const char*, const char*) override { return 0; }
    int SetDictionName(const char*, const char*) override { return 0; }
    void DeleteItem(const char*) override {}
    int GetSize() const override { return static_cast<int>(m_items.size()); }
    void GetRootItems(std::vector<std::string>&) const override {}
    std::vector<std::string> GetParentItems(const char*) const override { return {}; }
    void GetChildren(const char*, std::vector<std::string>&) const override {}
    int GetChildrenCount(const char*) const override { return 0; }
    std::string Find(const char*) const override { return {}; }
    void GetAllItems(IProperties*) const override {}

    // Mutable because GetItemName is const but has to record its calls.
    mutable std::vector<std::string> m_asked;

private:
    std::string m_name;
    int m_length;
    std::map<std::string, std::string> m_items;
};

class FakeFactory : public ZelkorTable::DictionFactory {
public:
    void AddDiction(ZelkorTable::Diction*) override {}
    void DeleteDiction(const char*) override {}
    // Hands out a pointer to the factory's own member, which callers must not delete. Any other
    // name gives null, the case behind the "加载代码字典" failure message.
    ZelkorTable::Diction* GetDiction(const char* name) override
    {
        return std::string(name) == m_diction.GetName() ? &m_diction : nullptr;
    }
    ZelkorTable::Diction* GetDictionByID(const char*) override { return nullptr; }
    std::vector<ZelkorTable::Diction*> GetAllDictions() override { return {&m_diction}; }
    ZelkorTable::Diction* CreateDiction() override { return nullptr; }

    // The length 4 matters to the tests: shorter codes are filled up to it before they reach
    // GetItemName.
    FakeDiction m_diction{"行业", 4, {{"1100", "制造业"}, {"1200", "建筑业"}, {"0001", "农业"}}};
};

class GlobalFunctionsTest : public EngineTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because Install works on the base's cx and global.
        EngineTest::SetUp();
        Install(&factory);
    }

    // Returns void because the ASSERT macros leave the function with a plain return. May be called
    // again on the same global object; the later declarations then take effect.
    void Install(ZelkorTable::DictionFactory* dictions)
    {
        auto* globals = new CScriptGlobalObjects(dictions);
        ASSERT_TRUE(globals->declareMethods(cx, global));
        ASSERT_TRUE(globals->declareProperties(cx, global));
        // Passes the raw pointer on to the engine's side; the fixture does not delete it.
        CScriptProxy::pushObject(cx, global, globals);
    }

    FakeFactory factory;
    RecordingMessageSink sink;
};

TEST_F(GlobalFunctionsTest, IdcGivesTheCheckCharacter)
{
    struct Row {
        const char* code;
        const char* check;
    };
    // The first sum is 1*3 + 2*7 + 3*9 + 4*10 + 5*5 + 6*8 + 7*4 + 8*2 = 201. The check value is 11
    // minus the remainder of the sum by 11, here 11 - 3 = 8. A value of 10 is written X, as for
    // "00000006" (12, remainder 1), and 11 is written 0, as for all zeros. Letters count from A =
    // 10, and # counts 36.
    const Row rows[] = {
        {"12345678", "8"},  // weighted sum 201, remainder 3
        {"D2143569", "X"},
        {"#1234567", "3"},
        {"00000000", "0"},
        {"00000006", "X"},
        {"A0000000", "3"},
        {"a0000000", "6"},  // lower case counts its own code: 42 * 3 % 11 = 5
        {"#0000000", "2"},  // 36 * 3 = 108, remainder 9
    };
    for (const Row& row : rows) {
        const std::string script = std::string("idc('") + row.code + "')";
        std::string result;
        ASSERT_EQ(1, engine.Eval("", script.c_str(), result)) << row.code;
        EXPECT_EQ(row.check, result) << row.code;
    }
}

TEST_F(GlobalFunctionsTest, IdcStopsWithoutMessageOnBadCodes)
{
    // Too short, too long, a character outside the allowed set, a non-ASCII character in the
    // eighth place, and no argument at all.
    for (const char* script : {"idc('1234567')", "idc('123456789')", "idc('1234-678')",
                               "idc('1234567中')", "idc()"}) {
        EXPECT_EQ("<failed>", Eval(script)) << script;
    }
    EXPECT_TRUE(reports.Reports().empty());
    // Even a try block does not catch it: the script stops.
    EXPECT_EQ("<failed>", Eval("try { idc('1') } catch (e) { 'caught' }"));
}

TEST_F(GlobalFunctionsTest, AlertAndMsgboxReachTheMessageSink)
{
    // IDYES is 6, which the yes/no box returns to the script. The plain boxes return 1, which is
    // IDOK.
    sink.Answer(IDYES);
    EXPECT_EQ("undefined", Eval("alert('数据有误')"));
    EXPECT_EQ("undefined", Eval("alert()"));
    EXPECT_EQ("6", Eval("msgbox('继续吗?', 4 + 0x20)"));
    EXPECT_EQ("1", Eval("msgbox('完成')"));
    EXPECT_EQ("1", Eval("msgbox()"));
    // Calls without an argument still show a box, with a single space as its text. The script's 4
    // + 0x20 arrives unchanged as MB_YESNO | MB_ICONQUESTION.
    ASSERT_EQ(5u, sink.Messages().size());
    const auto& m = sink.Messages();
    EXPECT_EQ("数据有误", m[0].text);
    EXPECT_EQ(MB_ICONWARNING, m[0].type);
    EXPECT_EQ(" ", m[1].text);
    EXPECT_EQ("继续吗?", m[2].text);
    EXPECT_EQ(MB_YESNO | MB_ICONQUESTION, m[2].type);
    EXPECT_EQ("完成", m[3].text);
    EXPECT_EQ(MB_OK, m[3].type);
    EXPECT_EQ(" ", m[4].text);
    EXPECT_EQ("", m[0].caption);
}

TEST_F(GlobalFunctionsTest, LoadDictReportsItsArgumentErrors)
{
    struct Row {
        const char* script;
        const char* message;
    };
    // Too few and too many arguments share one message. An empty name has a message of its own,
    // distinct from that of a name the factory does not know.
    const Row rows[] = {
        {"loaddict()", "函数LoadDict参数必须为1!"},
        {"loaddict('行业', 2)", "函数LoadDict参数必须为1!"},
        {"loaddict('')", "函数LoadDict参数不能为空值!"},
        {"loaddict('地区')", "函数LoadDict加载代码字典'地区'失败!"},
    };
    for (const Row& row : rows) {
        // Without this, the messages of earlier rows would still be in the list compared below.
        reports.Clear();
        EXPECT_EQ("<failed>", Eval(row.script)) << row.script;
        EXPECT_EQ((std::vector<std::string>{row.message}), reports.Messages()) << row.script;
    }
}

TEST_F(GlobalFunctionsTest, DictionaryObjectLooksCodesUp)
{
    EXPECT_EQ("true", Eval("var d = loaddict('行业'); d === loaddict('行业')"));
    EXPECT_EQ("行业", Eval("d.name"));
    EXPECT_EQ("行业", Eval("d.name = 'x'; d.name"));  // read-only
    EXPECT_EQ("制造业", Eval("d.getitemname('11')"));
    EXPECT_EQ("建筑业", Eval("d.getitemname(12)"));
    EXPECT_EQ("", Eval("d.getitemname('99999')"));
    // '11' and the number 12 are filled with zeros on the right to four characters, while '99999'
    // is already longer and passes unchanged. The outer parentheses keep the commas in the braces
    // from splitting the macro's arguments.
    EXPECT_EQ((std::vector<std::string>{"1100", "1200", "99999"}), factory.m_diction.m_asked);
    // The reverse lookup returns the full stored code, leading zeros included; an unknown name
    // gives empty text, not an error.
    EXPECT_EQ("0001", Eval("d.getitemid('农业')"));
    EXPECT_EQ("", Eval("d.getitemid('渔业')"));
    EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(GlobalFunctionsTest, DictionaryMethodsWithoutArgumentStop)
{
    EXPECT_EQ("<failed>", Eval("loaddict('行业').getitemname()"));
    EXPECT_EQ("<failed>", Eval("loaddict('行业').getitemid()"));
    // The messages spell the method names in mixed case although the scripts call them in lower
    // case.
    EXPECT_EQ((std::vector<std::string>{"代码字典对象方法'getItemName'参数错误!",
                                        "代码字典对象方法'getItemID'参数错误!"}),
              reports.Messages());
}

TEST_F(GlobalFunctionsTest, DictionaryObjectSurvivesGarbageCollection)
{
    // No script variable holds this first object, so after the collection loaddict must still give
    // one whose methods work.
    EXPECT_EQ("function", Eval("typeof loaddict('行业').getitemname"));
    CollectGarbage(cx);
    EXPECT_EQ("制造业|true", Eval("var d = loaddict('行业'); d.getitemname('11') + '|' + "
                                  "(d === loaddict('行业'))"));
}

TEST_F(GlobalFunctionsTest, WithoutFactoryEveryDictionaryFails)
{
    // Replaces the functions SetUp declared with ones that have no factory. The name that loaded
    // before now fails with the same message as an unknown dictionary.
    Install(nullptr);
    EXPECT_EQ("<failed>", Eval("loaddict('行业')"));
    EXPECT_EQ((std::vector<std::string>{"函数LoadDict加载代码字典'行业'失败!"}), reports.Messages());
}

}  // namespace
