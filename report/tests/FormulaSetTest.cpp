/*
 * Exercises the managers of named formula sets against a temporary folder: which names the list
 * file yields, how adding, deleting and choosing a set rewrite it, and how a set's own .formulas
 * file is saved and loaded in two formats. The fixture points the static base path at its folder
 * before a test and clears it afterwards. Tests prepare files by hand, act through a manager from
 * the factory, then check both the manager's answers and what is on disk. Messages meant for the
 * user are caught by a RecordingMessageSink, which has to be constructed before the call that
 * shows them.
 */
#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "report/formulaset/FormulaSetManagerNew.h"
#include "report/formulaset/NewTaskScript.h"
#include "report/tests/TestSupport.h"
#include "table/Properties.h"
#include "table/xml/TaskScript.h"

namespace {

// A stored list that lacks this name gets it appended when read; a list that names it keeps it
// where it stands.
const std::string kFormulaSetDefault = "默认公式方案";

}  // namespace

// A task folder as the base path of the formula sets.
class FormulaSetFolder : public ::testing::Test {
protected:
    void SetUp() override { CFormulaSetManager::m_basePath = dir.path.string(); }
    // The path is static and outlives the fixture, so a value left here would carry over into the
    // next test.
    void TearDown() override { CFormulaSetManager::m_basePath.clear(); }

    std::unique_ptr<CFormulaSetManager> Manager(int kind)
    {
        return CFormulaSetManagerFactory::getInstance()->getFormulaSetManager(kind);
    }
    std::unique_ptr<CFormulaSetManagerNew> NewManager()
    {
        // The unchecked cast relies on kind 1 being a CFormulaSetManagerNew, which the factory
        // test proves with dynamic_cast. release() hands the object on, so there is one owner
        // throughout. Tests need the derived type for loadFormulaSet_new and for saving a
        // CNewTaskScript.
        return std::unique_ptr<CFormulaSetManagerNew>(static_cast<CFormulaSetManagerNew*>(Manager(1).release()));
    }
    // The list file holds GBK, as every settings file.
    void WriteList(const std::string& sets)
    {
        ReportTest::WriteFile(dir / "formulaset.properties", Text::Utf8ToGbk("formula.sets=" + sets + "\r\n"));
    }
    // The stored value of a key of the list file, "<absent>" when it has none.
    std::string Stored(const char* key)
    {
        Properties props;
        std::string value = "<absent>";
        // A file that does not load also leaves "<absent>", so a missing file and a missing key
        // read the same, while a key stored empty gives "".
        if (props.Load((dir / "formulaset.properties").c_str()))
            props.Lookup(key, value);
        return value;
    }
    std::vector<std::string> Sets(CFormulaSetManager& m)
    {
        // Starts with a stale entry so that the comparisons also prove that getFormulaSets
        // replaces the vector's content instead of appending to it.
        std::vector<std::string> names{"stale"};
        m.getFormulaSets(names);
        return names;
    }
    std::vector<std::string> Files()
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path))
            names.push_back(e.path().filename().string());
        // Directory iteration has no defined order. Sorting goes by bytes, so expected lists must
        // follow UTF-8 byte order: 新 (E6 96 B0) comes before 旧 (E6 97 A7).
        std::sort(names.begin(), names.end());
        return names;
    }

    ReportTest::TempDir dir;
};

TEST_F(FormulaSetFolder, FactoryGivesTheManagerOfEachKind)
{
    auto factory = CFormulaSetManagerFactory::getInstance();
    ASSERT_TRUE(factory);
    auto local = factory->getFormulaSetManager(0);
    auto newer = factory->getFormulaSetManager(1);
    EXPECT_TRUE(dynamic_cast<CFormulaSetManagerLocal*>(local.get()));
    EXPECT_FALSE(dynamic_cast<CFormulaSetManagerNew*>(local.get()));
    EXPECT_TRUE(dynamic_cast<CFormulaSetManagerNew*>(newer.get()));
    // A kind other than 0 or 1 gives null, not some default manager, so callers have to check.
    EXPECT_FALSE(factory->getFormulaSetManager(2));
    EXPECT_FALSE(factory->getFormulaSetManager(-1));
}

TEST_F(FormulaSetFolder, WithoutAListFileOnlyTheDefaultSetIsListed)
{
    auto m = Manager(0);
    EXPECT_EQ(Sets(*m), std::vector<std::string>{kFormulaSetDefault});
    EXPECT_EQ(m->getCurrentFormulaSet(), kFormulaSetDefault);
    // A set without a file still loads, as an empty set bearing the requested name; null is kept
    // for refused names and unreadable files.
    auto loaded = m->loadFormulaSet(kFormulaSetDefault);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->getName(), kFormulaSetDefault);
    EXPECT_TRUE(Files().empty()) << "nothing is written until a change";
}

TEST_F(FormulaSetFolder, ReadsTheListOfSets)
{
    // Pieces are trimmed, and the default set is appended where the value lacks it: "A , B
    // ,默认公式方案" gives three names without a fourth, while "A,B" gains the default at the end.
    const struct {
        const char* stored;
        std::vector<std::string> names;
    } rows[] = {
        {"A,B", {"A", "B", kFormulaSetDefault}},
        {"A , B ,默认公式方案", {"A", "B", kFormulaSetDefault}},
        {"默认公式方案,A", {kFormulaSetDefault, "A"}},
        {"A,,B,默认公式方案", {"A", "", "B", kFormulaSetDefault}},  // an empty piece between commas stays
        {",A,默认公式方案,", {"A", kFormulaSetDefault}},            // not at either end
        {"", {kFormulaSetDefault}},
        {"../x", {"../x", kFormulaSetDefault}},  // listed as stored, never loaded
    };
    for (const auto& row : rows) {
        WriteList(row.stored);
        // A fresh manager per row, made after the list is written, so no names from the row before
        // can remain.
        auto m = Manager(1);
        EXPECT_EQ(Sets(*m), row.names) << row.stored;
    }
    // The file still holds the last row, so "../x" is a listed name here. As a merely missing file
    // would load as an empty set, null shows that the name itself is refused.
    auto m = Manager(0);
    EXPECT_FALSE(m->loadFormulaSet("../x"));
}

TEST_F(FormulaSetFolder, CurrentSetIsStoredInTheList)
{
    // The blanks around the current name are dropped on reading, as for the names in the list.
    ReportTest::WriteFile(dir / "formulaset.properties", "formula.sets=A\r\ncurrent= A \r\n");
    auto m = Manager(0);
    EXPECT_EQ(m->getCurrentFormulaSet(), "A");
    // The name is well formed but not in the list, and is accepted all the same: being current
    // does not require being listed, and the list does not gain the name.
    EXPECT_TRUE(m->setCurrentFormulaSet("方案二"));
    EXPECT_EQ(Stored("current"), "方案二");
    // Storing the current set rewrites the whole file, so the default name added while reading now
    // appears in the stored list too.
    EXPECT_EQ(Stored("formula.sets"), "A,默认公式方案");
    // A manager of the other kind sees the change, as both kinds share one list file.
    EXPECT_EQ(Manager(1)->getCurrentFormulaSet(), "方案二");
}

TEST_F(FormulaSetFolder, AddingListsTheSetLastAndCreatesItsFile)
{
    WriteList("A");
    auto local = Manager(0);
    EXPECT_TRUE(local->addFormulaSet("C"));
    // The added name is joined with a comma and a blank, the others with a bare comma. Reading
    // trims the blank, so the next rewrite stores C without it, as the later "默认公式方案,C,D, A"
    // shows.
    EXPECT_EQ(Stored("formula.sets"), "A,默认公式方案, C");
    EXPECT_EQ(Sets(*local), (std::vector<std::string>{"A", kFormulaSetDefault, "C"}));
    auto c = local->loadFormulaSet("C");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->getName(), "C");
    EXPECT_TRUE(c->getCalcScripts().empty());
    EXPECT_NE(ReportTest::ReadFile(dir / "C.formulas").find("<calculateCrossTable"), std::string::npos) << "first format";

    // The new manager writes its own format; a listed name moves last and
    // its file stays.
    ReportTest::WriteFile(dir / "A.formulas", "<scriptSuit name=\"A\"><common>kept</common></scriptSuit>");
    // Made after C was added, so its list already contains C when it appends D.
    auto newer = NewManager();
    EXPECT_TRUE(newer->addFormulaSet("D"));
    EXPECT_NE(ReportTest::ReadFile(dir / "D.formulas").find("name=\"D\" version=\"1.0\""), std::string::npos);
    EXPECT_TRUE(newer->addFormulaSet("A"));
    EXPECT_EQ(Stored("formula.sets"), "默认公式方案,C,D, A");
    EXPECT_EQ(ReportTest::ReadFile(dir / "A.formulas"), "<scriptSuit name=\"A\"><common>kept</common></scriptSuit>");
    auto a = newer->loadFormulaSet_new("A");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetCommonFormular(), "kept");
}

TEST_F(FormulaSetFolder, DeletingUnlistsTheSet)
{
    WriteList("A,B,C,默认公式方案");
    auto m = Manager(0);
    EXPECT_TRUE(m->deleteFormulaSet("B"));
    EXPECT_EQ(Stored("formula.sets"), "A,C,默认公式方案");

    // Comparing the bytes before and after catches even a rewrite that would store the same names.
    const std::string bytes = ReportTest::ReadFile(dir / "formulaset.properties");
    EXPECT_FALSE(m->deleteFormulaSet("X"));
    EXPECT_EQ(ReportTest::ReadFile(dir / "formulaset.properties"), bytes) << "not listed: nothing written";

    WriteList("默认公式方案");
    auto only = Manager(0);
    // The default set can be deleted like the others, even as the last one.
    EXPECT_TRUE(only->deleteFormulaSet(kFormulaSetDefault));
    EXPECT_EQ(Stored("formula.sets"), "");
    // This manager keeps its emptied list. A manager that reads the empty value afresh lists the
    // default set again, as the "" row of ReadsTheListOfSets shows.
    EXPECT_TRUE(Sets(*only).empty());
}

TEST_F(FormulaSetFolder, RefusedNamesAreNeitherListedNorReadNorWritten)
{
    // A name serves both as a file name and as one piece of the comma-separated list. A comma
    // would split it, outer blanks would be lost to trimming, and a separator as in "../x" would
    // lead out of the folder.
    const char* refused[] = {"", ".", "..", "../x", "a/b", "a\\b", " a", "a ", "a\t", ".a", "a.", "a,b", "a=b",
                             "a:b", "a*b", "a?b", "a<b", "a>b", "a|b", "a\"b", "a\x01b", "a\x7f"};
    auto local = Manager(0);
    auto newer = NewManager();
    CTaskScript first;
    CNewTaskScript second;
    for (const char* name : refused) {
        // A new sink for each name, so the message count starts at zero.
        RecordingMessageSink sink;
        EXPECT_FALSE(CFormulaSetManager::IsValidFormulaSetName(name)) << name;
        EXPECT_FALSE(local->addFormulaSet(name)) << name;
        EXPECT_FALSE(newer->setCurrentFormulaSet(name)) << name;
        EXPECT_FALSE(local->saveFormulaSet(name, &first)) << name;
        EXPECT_FALSE(newer->saveFormulaSet(name, &second)) << name;
        // Four messages come from four calls: the add, the change of current set and the two
        // saves. The plain validity check shows nothing.
        EXPECT_EQ(sink.Texts(), std::vector<std::string>(4, "公式方案名称不合法!")) << name;
        EXPECT_FALSE(local->loadFormulaSet(name)) << name;
        EXPECT_FALSE(newer->loadFormulaSet_new(name)) << name;
        EXPECT_EQ(sink.Texts().size(), 4u) << "loads show nothing";
    }
    EXPECT_TRUE(Files().empty());
    // This is where "../x" would have landed had it been joined to the base path.
    EXPECT_FALSE(std::filesystem::exists(dir.path.parent_path() / "x.formulas"));
    // Dots and blanks are accepted inside a name; they are refused at its ends.
    for (const char* name : {"方案一", "A.B", "a b", "#1"})
        EXPECT_TRUE(CFormulaSetManager::IsValidFormulaSetName(name)) << name;
}

TEST_F(FormulaSetFolder, SetsRoundTripInTheirFormat)
{
    auto local = Manager(0);
    CTaskScript first;
    first.setCalcScript("T1", "a=1\nb=2");
    // The script's own name differs on purpose: after loading, the set bears the name it was saved
    // under, not this one.
    first.setName("other");
    ASSERT_TRUE(local->saveFormulaSet("旧", &first));
    auto back = local->loadFormulaSet("旧");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getName(), "旧");
    EXPECT_EQ(back->getCalcScript("T1"), "a=1\nb=2");

    auto newer = NewManager();
    CNewTaskScript second;
    second.AddFormulaWithMulitiLine("T1", 1, "a=1\nb=2");
    second.setName("other");
    ASSERT_TRUE(newer->saveFormulaSet("新", &second));
    auto read = newer->loadFormulaSet_new("新");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getName(), "新");
    // The two-line text was split into one formula per line, so "b=2" is the second entry.
    ASSERT_EQ(read->GetAllFormula().size(), 2u);
    EXPECT_EQ(read->GetAllFormula()[1]->formula, "b=2");
    auto missing = newer->loadFormulaSet_new("无");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->getName(), "无");
    EXPECT_TRUE(missing->GetAllFormula().empty());
    // Loading the missing set created no file for it.
    EXPECT_EQ(Files(), (std::vector<std::string>{"新.formulas", "旧.formulas"}));
}

TEST_F(FormulaSetFolder, TheNewManagerRefusesTheFirstFormat)
{
    // Held through the base type, whose loadFormulaSet and saveFormulaSet work with the first
    // format's CTaskScript. Kind 1 answers both with a message and a failure instead of
    // converting.
    auto newer = Manager(1);
    RecordingMessageSink sink;
    EXPECT_FALSE(newer->loadFormulaSet("A"));
    CTaskScript first;
    EXPECT_FALSE(newer->saveFormulaSet("A", &first));
    EXPECT_EQ(sink.Texts(), std::vector<std::string>(2, "公式方案非法调用"));
    EXPECT_TRUE(Files().empty());
}

TEST_F(FormulaSetFolder, ASetFileThatDoesNotReadGivesNull)
{
    CNewTaskScript second;
    second.AddFormula("T1", 1, "a");
    std::ostringstream out;
    ASSERT_TRUE(second.saveXml(out));
    const std::string good = out.str();
    auto newer = NewManager();
    auto local = Manager(0);
    // A document cut in half, elements left open, and bytes that are no XML. They differ from a
    // missing file, which loads as an empty set: null tells the caller that content exists but
    // could not be read.
    for (const std::string& bad : {good.substr(0, good.size() / 2), std::string("<scriptSuit><formula>"),
                                   std::string("\x01garbage")}) {
        ReportTest::WriteFile(dir / "A.formulas", bad);
        EXPECT_FALSE(newer->loadFormulaSet_new("A"));
        EXPECT_NE(newer->GetLastError().find("第"), std::string::npos) << newer->GetLastError();
        EXPECT_FALSE(local->loadFormulaSet("A"));
        EXPECT_FALSE(static_cast<CFormulaSetManagerLocal*>(local.get())->GetLastError().empty());
        // Neither failed load may touch the file, so its content stays available for repair.
        EXPECT_EQ(ReportTest::ReadFile(dir / "A.formulas"), bad);
    }
}

TEST_F(FormulaSetFolder, FailedWritesAreShownAndKeepTheOldFiles)
{
    auto newer = NewManager();
    CNewTaskScript good;
    good.AddFormula("T1", 1, "a");
    ASSERT_TRUE(newer->saveFormulaSet("A", &good));
    const std::string old = ReportTest::ReadFile(dir / "A.formulas");

    // A text the format cannot carry fails the write half-way.
    CNewTaskScript bad;
    bad.AddFormula("T1", 1, "a\x02");
    {
        // The sink lives in its own block, so the next step records into a new, empty one.
        RecordingMessageSink sink;
        EXPECT_FALSE(newer->saveFormulaSet("A", &bad));
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{"保存文件" + (dir / "A.formulas") + "失败!"});
        EXPECT_EQ(ReportTest::ReadFile(dir / "A.formulas"), old);
    }
    // A missing folder: the new set's file cannot be made, so it is not listed.
    CFormulaSetManager::m_basePath = dir / "missing";
    {
        RecordingMessageSink sink;
        EXPECT_FALSE(newer->addFormulaSet("B"));
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{"保存文件" + (dir / "missing/B.formulas") + "失败!"});
        EXPECT_EQ(Sets(*newer), std::vector<std::string>{kFormulaSetDefault});
    }
    // The folder must be valid again before the next step, which places its obstacle in it.
    CFormulaSetManager::m_basePath = dir.path.string();
    // A folder in the way of the list file.
    std::filesystem::create_directory(dir / "formulaset.properties");
    auto blocked = NewManager();
    RecordingMessageSink sink;
    EXPECT_FALSE(blocked->setCurrentFormulaSet("A"));
    EXPECT_FALSE(blocked->addFormulaSet("C"));
    EXPECT_EQ(sink.Texts().front(), "保存文件" + (dir / "formulaset.properties") + "失败!");
    EXPECT_EQ(blocked->getCurrentFormulaSet(), kFormulaSetDefault) << "the change is not kept";
    EXPECT_EQ(Sets(*blocked), std::vector<std::string>{kFormulaSetDefault});
}

TEST_F(FormulaSetFolder, TheBasePathIsReadOnEveryLoadAndSave)
{
    // Made while the path still names the fixture's folder, yet the save below goes to the other
    // one: a manager does not hold on to the path it was created under.
    auto newer = NewManager();
    ReportTest::TempDir other;
    CFormulaSetManager::m_basePath = other.path.string();
    CNewTaskScript s;
    ASSERT_TRUE(newer->saveFormulaSet("A", &s));
    EXPECT_TRUE(std::filesystem::exists(other / "A.formulas"));
    EXPECT_TRUE(Files().empty());
}
