/*
 * Types script text into a live editor and checks which member lists and call tips appear. The
 * fixture loads a small definitions file into a completion object that records each string before
 * showing it, then links that object and the demo task's document to the editor's owner. Tests
 * read both the recorded strings and the editor's own popup state. Records pile up until the
 * fixture's reset clears them, so each new case starts with one.
 */
#include <QTest>

#include "client/document/CompletionObjects.h"
#include "client/tableviews/tests/TableViewsTestSupport.h"

using namespace TableViewsTest;
using Sci = QsciScintillaBase;

namespace {

// Records what it shows, and shows it.
class RecordingCompletion : public Quarne::CAutoCompleteImpl {
public:
    using CAutoCompleteImpl::CAutoCompleteImpl;
    void ShowMemberList(const std::string& list) override
    {
        // Stored before the base class runs, so the text is on record whatever the editor then
        // does with it.
        lists.push_back(list);
        CAutoCompleteImpl::ShowMemberList(list);
    }
    void ShowCallTip(const std::string& text) override
    {
        tips.push_back(text);
        CAutoCompleteImpl::ShowCallTip(text);
    }
    std::vector<std::string> lists;
    std::vector<std::string> tips;
};

// The entries cover edge cases: charAt is both a method and a property, math has an empty method
// list, one signature has no name before its bracket, and others carry leading blanks, a digit or
// a tab.
const char* const kDefinitions =
    "class=string;math\r\n"
    "string.methods=indexOf ; charAt\r\n"
    "string.properties=length;charAt\r\n"
    "math.methods=\r\n"
    "methods=foo(a, b);bar2(x);  if (c) ;(;baz\t(y)\r\n";

struct CompletionFixture {
    CompletionFixture()
    {
        ZkTest::WriteFile(dir / "autocomplete.properties", kDefinitions);
        completion.LoadDefinitionsFrom(dir / "autocomplete.properties");
        owner.completion = &completion;
        owner.document = &task.doc;
    }
    // Types the text into the editor as the user would.
    void Type(const std::string& text) { QTest::keyClicks(owner.editor.GetControl(), QString::fromStdString(text)); }
    void Reset(const char* text = "")
    {
        // Open popups are closed before the text is replaced, the caret goes to the end so that
        // typing appends, and the records are cleared last so that nothing from the reset itself
        // is counted.
        owner.editor.SendEditor(Sci::SCI_AUTOCCANCEL);
        owner.editor.SendEditor(Sci::SCI_CALLTIPCANCEL);
        owner.editor.SetText(text);
        owner.editor.SendEditor(Sci::SCI_DOCUMENTEND);
        completion.lists.clear();
        completion.tips.clear();
    }

    ZkTest::TempDir dir;
    OpenDemoTask task;
    EditorOwner owner;
    // Declared after the owner, which is thus already constructed when its address is passed here.
    RecordingCompletion completion{&owner};
};

}  // namespace

TEST(AutoComplete, CallTipsComeFromTheSignatures)
{
    CompletionFixture f;
    f.Type("foo(");
    ASSERT_EQ(f.completion.tips, std::vector<std::string>{"foo(a, b)"});
    EXPECT_EQ(f.owner.editor.SendEditor(Sci::SCI_CALLTIPACTIVE), 1);
    // The closing bracket ends the call, and the tip goes with it.
    f.Type("1)");
    EXPECT_EQ(f.owner.editor.SendEditor(Sci::SCI_CALLTIPACTIVE), 0);

    struct Case {
        const char* typed;
        const char* tip;  // null: none
    };
    const Case cases[] = {
        {"bar2(", nullptr},          // a digit in the name: never a signature
        {"x = foo  (", "foo(a, b)"},  // blanks before "(" allowed
        {"if(", "if (c)"},           // a keyword is looked up like any name
        {"baz(", "baz\t(y)"},
        {"\"foo(", nullptr},
        {"// foo(", nullptr},
        {"xfoo(", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        f.Reset();
        f.Type(c.typed);
        EXPECT_EQ(f.completion.tips, c.tip ? std::vector<std::string>{c.tip} : std::vector<std::string>{});
    }
    // One long name before the name typed: the line is read whole.
    for (const std::size_t length : {4000u, 9000u, 100000u}) {
        // The long name pushes the typed one far from the start of the line, so a line cut at a
        // fixed size would lose it. The next two cases differ only in the qualifier: "x.fm" lists
        // nothing, while "fm" gives one list.
        SCOPED_TRACE(length);
        f.Reset((std::string(length, 'a') + "+").c_str());
        f.Type("foo(");
        EXPECT_EQ(f.completion.tips, std::vector<std::string>{"foo(a, b)"});
        f.Reset((std::string(length, 'a') + " = x.fm").c_str());
        f.Type(".");
        EXPECT_TRUE(f.completion.lists.empty()) << "the name is x.fm";
        f.Reset((std::string(length, 'a') + " = fm").c_str());
        f.Type(".");
        EXPECT_EQ(f.completion.lists.size(), 1u);
    }
}

TEST(AutoComplete, MemberListsOfTablesAndTextCells)
{
    CompletionFixture f;
    std::string names;
    ASSERT_TRUE(f.completion.GetMembers("fm", names));
    EXPECT_NE(names.find("dwdm"), std::string::npos) << names;
    EXPECT_NE(names.find("b1"), std::string::npos) << names;

    // Typed in capitals, yet the list must equal the one fetched for "fm": table names match
    // without regard to case.
    f.Type("FM.");
    ASSERT_EQ(f.completion.lists.size(), 1u);
    EXPECT_EQ(f.completion.lists[0], names);
    EXPECT_EQ(f.owner.editor.SendEditor(Sci::SCI_AUTOCACTIVE), 1);

    // A text cell lists the members of "string", in byte order, once each.
    f.Reset("x = fm.b1");
    f.Type(".");
    ASSERT_EQ(f.completion.lists.size(), 1u);
    // charAt stands under both methods and properties of "string" but appears once.
    EXPECT_EQ(f.completion.lists[0], "charAt indexOf length");
    // A number cell lists nothing.
    f.Reset("t01.b2");
    f.Type(".");
    EXPECT_TRUE(f.completion.lists.empty());

    struct Case {
        const char* typed;
        const char* tableName;
        bool shown;
    };
    const Case cases[] = {
        {"\"a.", "", false},
        {"x = 'fm.", "", false},
        {"// fm.", "", false},
        {"b1.", "封面", true},    // a bare name is qualified by the section's table
        {"b1.", "无此表", false},  // a section of no table shows nothing
        {"b1.", "", false},
        {"nosuch.", "", false},
        {"1.", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        f.Reset();
        // The reset leaves the table name alone, so every case sets its own, before the typed dot
        // triggers the lookup.
        f.owner.tableName = c.tableName;
        f.Type(c.typed);
        EXPECT_EQ(f.completion.lists.size(), c.shown ? 1u : 0u);
    }
}

TEST(AutoComplete, DefinitionsOfAnySizeAndTheRegistryLife)
{
    CompletionFixture f;
    EXPECT_EQ(f.completion.GetClassMembers("math"), "");  // a class with no members has no entry
    EXPECT_EQ(f.completion.GetClassMembers("none"), "");

    std::string big = "class=big\r\nbig.methods=";
    for (int i = 0; i < 10000; ++i)
        big += "m" + std::to_string(i) + ";";
    // The first signature has no name; the second, "f(", is never closed and still comes back
    // whole as the tip.
    big += "\r\nmethods=(;f(\r\n";
    ZkTest::WriteFile(f.dir / "big.properties", big);
    f.completion.LoadDefinitionsFrom(f.dir / "big.properties");
    std::string tip;
    EXPECT_TRUE(f.completion.GetCallTip("f", tip));
    EXPECT_EQ(tip, "f(");
    const std::string members = f.completion.GetClassMembers("big");
    // 10000 names joined by single blanks give 9999 blanks, so the trailing semicolon adds no
    // empty entry.
    EXPECT_EQ(std::count(members.begin(), members.end(), ' '), 9999);
    // Loading a file that does not exist drops the earlier definitions, so "f" is no longer found.
    f.completion.LoadDefinitionsFrom(f.dir / "missing.properties");
    EXPECT_FALSE(f.completion.GetCallTip("f", tip));

    // A long line and a long run of what is no name cost no more than a short one.
    f.Reset((std::string(100000, '-') + " fm").c_str());
    f.Type(".");
    EXPECT_EQ(f.completion.lists.size(), 1u);
    f.Reset(std::string(100000, '-').c_str());
    f.Type(".");
    EXPECT_TRUE(f.completion.lists.empty());

    Quarne::CompletionObject object;
    EXPECT_TRUE(Quarne::LookupCompletionObject("t01", &object));
    // The lookup takes no document, so its entries must go when the document's contents do.
    f.task.doc.DeleteContents();
    EXPECT_FALSE(Quarne::LookupCompletionObject("t01", &object));
}
