/*
 * Tests a formula suite that is edited through its add, modify and delete calls and travels
 * through XML. Small helpers turn a suite into comparable values: one text of its whole state, a
 * list of entries, or the XML it saves. Loading works on a path, so the tests put their bytes into
 * a temporary directory first and then load them. Loading adds to what a suite already holds, so
 * round trips read into a fresh suite, and a load that fails must change nothing.
 */
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/MessageSink.h"
#include "report/formulaset/NewTaskScript.h"
#include "report/tests/TestSupport.h"
#include "table/xml/TaskScript.h"

namespace {

// The whole state of a suite as one text, for comparisons.
std::string NewScriptState(CNewTaskScript& s)
{
    // The modification time is part of the text, so a failed load that touched just the time would
    // show. States of two suites are comparable because filling a suite through its setters leaves
    // the time alike in both.
    std::string out = "name=" + s.getName() + "|time=" + std::to_string(s.getTimeModified().GetTime()) +
                      "|common=" + s.GetCommonFormular() + "|seq=";
    for (const std::string& e : s.getCalcSequence())
        out += e + ";";
    // The id is written here although NewScriptEntry leaves it out, so a changed id shows in this
    // text alone.
    for (const STFORMULA* f : s.GetAllFormula())
        out += "|[" + f->id + "," + std::to_string(f->kind) + "," + f->tableID + "," + f->formula + "]";
    return out;
}

// The fields of a formula that must survive writing and reading. The id is missing because loading
// does not take it from the file.
struct NewScriptEntry {
    std::string table;
    int kind;
    std::string formula;
};

// Copies the texts, so the result stays usable after the suite deletes or changes the formulas
// behind the pointers.
std::vector<NewScriptEntry> NewScriptEntries(const std::vector<STFORMULA*>& list)
{
    std::vector<NewScriptEntry> out;
    for (const STFORMULA* f : list)
        out.push_back({f->tableID, f->kind, f->formula});
    return out;
}

// EXPECT_EQ on vectors of entries finds this operator through the namespace of NewScriptEntry, so
// the two must stay in the same namespace.
bool operator==(const NewScriptEntry& a, const NewScriptEntry& b)
{
    return a.table == b.table && a.kind == b.kind && a.formula == b.formula;
}

// A failed save marks the test as failed but does not stop it; the caller then gets whatever text
// was written so far.
std::string NewScriptXml(CNewTaskScript& s)
{
    std::ostringstream out;
    EXPECT_TRUE(s.saveXml(out));
    return out.str();
}

// T2 stands in the sequence without owning a formula, so the sequence cannot be derived from the
// formulas. T1 has one formula of each kind.
void FillSample(CNewTaskScript& s)
{
    s.setName("S");
    s.SetCommonFormular("C");
    s.setCalcSequence({"T1", "T2"});
    s.AddFormula("T1", 1, "a");
    s.AddFormula("T1", 2, "b");
}

}  // namespace

TEST(NewTaskScript, WritesTheSecondVersionAndReadsItBack)
{
    CNewTaskScript suite;
    FillSample(suite);
    const std::string xml = NewScriptXml(suite);
    EXPECT_NE(xml.find("encoding=\"gb2312\""), std::string::npos);
    EXPECT_NE(xml.find("name=\"S\" version=\"1.0\""), std::string::npos) << xml;
    // The order of the parts is tested by their offsets in the text: common text, sequence with
    // its entries in turn, then the formulas in the order they were added.
    const std::size_t common = xml.find("<common>C</common>");
    const std::size_t sequence = xml.find("<sequence>");
    const std::size_t first = xml.find("<scriptEntry name=\"T1\"/>");
    const std::size_t second = xml.find("<scriptEntry name=\"T2\"/>");
    const std::size_t calc = xml.find("<formula id=\"\" kind=\"1\" tableID=\"T1\">a</formula>");
    const std::size_t audit = xml.find("<formula id=\"\" kind=\"2\" tableID=\"T1\">b</formula>");
    // A part that is not found has the offset npos, the largest value, and breaks the chain of
    // comparisons below. As the last link, audit would pass that chain with npos, so it is checked
    // on its own.
    ASSERT_NE(audit, std::string::npos) << xml;
    EXPECT_TRUE(common < sequence && sequence < first && first < second && second < calc && calc < audit) << xml;

    ReportTest::TempDir dir;
    ReportTest::WriteFile(dir / "s.formulas", xml);
    CNewTaskScript back;
    ASSERT_TRUE(back.loadXml((dir / "s.formulas").c_str()));
    EXPECT_EQ(back.getName(), "S");
    EXPECT_EQ(back.GetCommonFormular(), "C");
    EXPECT_EQ(back.getCalcSequence(), (std::vector<std::string>{"T1", "T2"}));
    EXPECT_EQ(NewScriptEntries(back.GetAllFormula()),
              (std::vector<NewScriptEntry>{{"T1", 1, "a"}, {"T1", 2, "b"}}));
    // The time written is the time of saving.
    EXPECT_GT(back.getTimeModified().GetTime(), 0);
}

TEST(NewTaskScript, TextsSurviveWriteAndRead)
{
    CNewTaskScript suite;
    suite.SetCommonFormular("var a;\nvar b;");
    suite.AddFormula("T1", 1, "a=1\nb=2");
    // An XML parser reads a literal \r\n as \n, so a carriage return held by the suite has to be
    // written in a form that survives this.
    suite.AddFormula("T1", 1, "c=1\r\nd=2");
    suite.AddFormula("", 2, "中文 < & > \"x\"");
    // An empty formula is still an entry and must keep its place in the list.
    suite.AddFormula("T2", 2, "");
    ReportTest::TempDir dir;
    ReportTest::WriteFile(dir / "s.formulas", NewScriptXml(suite));
    CNewTaskScript back;
    ASSERT_TRUE(back.loadXml((dir / "s.formulas").c_str()));
    EXPECT_EQ(back.GetCommonFormular(), "var a;\nvar b;");
    // The comparison is with what the suite holds, not with the literals above, so a change made
    // by AddFormula itself would not show here.
    EXPECT_EQ(NewScriptEntries(back.GetAllFormula()), NewScriptEntries(suite.GetAllFormula()));
}

TEST(NewTaskScript, AddNormalisesKindsAndSplitsLines)
{
    CNewTaskScript suite;
    // Kind 1 stays 1 and everything else becomes 2: the inputs 1, 2, 0, 5, -1 give 1, 2, 2, 2, 2.
    // The fourth argument must reach neither the id nor the script.
    for (int kind : {1, 2, 0, 5, -1})
        suite.AddFormula("T", kind, "f", "ignored");
    std::vector<int> kinds;
    for (const STFORMULA* f : suite.GetAllFormula()) {
        kinds.push_back(f->kind);
        EXPECT_EQ(f->id, "");
        EXPECT_EQ(f->script, nullptr);
    }
    EXPECT_EQ(kinds, (std::vector<int>{1, 2, 2, 2, 2}));

    CNewTaskScript lines;
    // Each line becomes a formula of its own, stripped of blanks, tabs and carriage returns at its
    // ends. Lines left empty are dropped, so the first text gives "a" and "b", and the empty text
    // for T3 adds no entry.
    lines.AddFormulaWithMulitiLine("T1", 1, "a\n   \n b ");
    lines.AddFormulaWithMulitiLine("T2", 2, "\tc = 1;\r\n\r\nd\r\n");
    lines.AddFormulaWithMulitiLine("T3", 1, "");
    EXPECT_EQ(NewScriptEntries(lines.GetAllFormula()),
              (std::vector<NewScriptEntry>{{"T1", 1, "a"}, {"T1", 1, "b"}, {"T2", 2, "c = 1;"}, {"T2", 2, "d"}}));
}

TEST(NewTaskScript, SelectsModifiesAndDeletesByTableAndKind)
{
    // Tables and kinds are interleaved, so a position within one table and kind differs from the
    // position in the whole list: the calculations of T1 lie at 0 and 2, its audits at 1 and 5.
    auto fill = [](CNewTaskScript& s) {
        s.AddFormula("T1", 1, "p");
        s.AddFormula("T1", 2, "q");
        s.AddFormula("T1", 1, "r");
        s.AddFormula("T2", 1, "s");
        s.AddFormula("", 1, "t");
        s.AddFormula("T1", 2, "u");
    };
    CNewTaskScript s;
    fill(s);
    EXPECT_EQ(NewScriptEntries(s.GetTableFormulas("T1", KIND_CALC)),
              (std::vector<NewScriptEntry>{{"T1", 1, "p"}, {"T1", 1, "r"}}));
    // An empty table name selects the formulas that have no table; it does not stand for all
    // tables.
    EXPECT_EQ(NewScriptEntries(s.GetTableFormulas("", KIND_CALC)), (std::vector<NewScriptEntry>{{"", 1, "t"}}));
    EXPECT_EQ(s.GetAllFormula(KIND_AUDIT).size(), 2u);

    // The index counts from 0 among the formulas of that table and kind, so 1 means "r", the third
    // of the whole list. The first text becomes the formula, the second its id.
    s.ModifyTableFormula("T1", 1, KIND_CALC, "x", "y");
    // T1 has two calculations, so 2 and 5 lie past the end and -1 before the start; none of them
    // may change a formula.
    for (int index : {5, 2, -1})
        s.ModifyTableFormula("T1", index, KIND_CALC, "never", "never");
    std::vector<std::string> texts;
    for (const STFORMULA* f : s.GetAllFormula())
        texts.push_back(f->id + ":" + f->formula);
    EXPECT_EQ(texts, (std::vector<std::string>{":p", ":q", "y:x", ":s", ":t", ":u"}));

    CNewTaskScript audits;
    fill(audits);
    // Without a position, all audits of the table go: "q" and "u".
    audits.DeleteTableFormula("T1", KIND_AUDIT);
    EXPECT_EQ(NewScriptEntries(audits.GetAllFormula()),
              (std::vector<NewScriptEntry>{{"T1", 1, "p"}, {"T1", 1, "r"}, {"T2", 1, "s"}, {"", 1, "t"}}));

    CNewTaskScript nth;
    fill(nth);
    // Here the position counts from 1, unlike the index of ModifyTableFormula: 2 deletes "u" and
    // leaves "q", and 0 deletes nothing.
    nth.DeleteTableFormula("T1", KIND_AUDIT, 2);
    nth.DeleteTableFormula("T1", KIND_AUDIT, 3);  // fewer: nothing
    nth.DeleteTableFormula("T1", KIND_AUDIT, 0);
    EXPECT_EQ(NewScriptEntries(nth.GetTableFormulas("T1", KIND_AUDIT)), (std::vector<NewScriptEntry>{{"T1", 2, "q"}}));
    EXPECT_EQ(nth.GetAllFormula().size(), 5u);
}

TEST(NewTaskScript, ListsTablesAndDeletesByPosition)
{
    CNewTaskScript s;
    for (const char* table : {"T2", "", "T1", "T2"})
        s.AddFormula(table, 1, table);
    // Tables are listed once each in the order they first appear, and the empty name is left out.
    EXPECT_EQ(s.GetAllTables(), (std::vector<std::string>{"T2", "T1"}));

    // A negative position deletes the first formula instead of being ignored, while a position at
    // or past the end, such as 3 of 3, does nothing.
    s.DeleteFormula(-3);
    EXPECT_EQ(NewScriptEntries(s.GetAllFormula()),
              (std::vector<NewScriptEntry>{{"", 1, ""}, {"T1", 1, "T1"}, {"T2", 1, "T2"}}));
    s.DeleteFormula(3);
    s.DeleteFormula(100);
    EXPECT_EQ(s.GetAllFormula().size(), 3u);
    s.DeleteFormula(1);
    EXPECT_EQ(NewScriptEntries(s.GetAllFormula()), (std::vector<NewScriptEntry>{{"", 1, ""}, {"T2", 1, "T2"}}));

    s.SetCommonFormular("c");
    s.setCalcSequence({"calc"});
    // This clears the common text along with the formulas but keeps the calculation sequence.
    s.DeleteAllFormula();
    EXPECT_TRUE(s.GetAllFormula().empty());
    EXPECT_EQ(s.GetCommonFormular(), "");
    EXPECT_EQ(s.getCalcSequence(), std::vector<std::string>{"calc"});
}

TEST(NewTaskScript, ReadsFirstVersionFilesAsOneEntryPerScript)
{
    ReportTest::TempDir dir;
    ReportTest::WriteFile(dir / "old.formulas",
                          "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n"
                          "<scriptSuit name=\"old\"><calculateInTable name=\"T1\">a=1\n\nb=2</calculateInTable>"
                          "<sequence><scriptEntry name=\"T1\"/><scriptEntry name=\"\"/></sequence></scriptSuit>");
    CNewTaskScript one;
    ASSERT_TRUE(one.loadXml((dir / "old.formulas").c_str()));
    // The blank line is dropped, yet the script stays one entry; it is not split by lines as
    // AddFormulaWithMulitiLine does.
    EXPECT_EQ(NewScriptEntries(one.GetAllFormula()), (std::vector<NewScriptEntry>{{"T1", 1, "a=1\nb=2"}}));
    // The sequence entry with the empty name is skipped.
    EXPECT_EQ(one.getCalcSequence(), std::vector<std::string>{"T1"});
    EXPECT_EQ(one.getName(), "old");

    // A whole suite as the first format writes it.
    CTaskScript first;
    first.setCommonScript("var g;");
    first.setCalcScript("", "cross");
    first.setCalcScript("T2", "x=1\ny=2");
    first.setAuditScript("T1", "check");
    std::ostringstream out;
    ASSERT_TRUE(first.saveXml(out));
    ReportTest::WriteFile(dir / "first.formulas", out.str());
    CNewTaskScript all;
    ASSERT_TRUE(all.loadXml((dir / "first.formulas").c_str()));
    EXPECT_EQ(all.GetCommonFormular(), "var g;");
    // The entries without a table come first, then the calculation of T2, then the audit of T1.
    // The empty name brings an empty audit entry along, while T1 and T2 get none for the kind they
    // lack.
    EXPECT_EQ(NewScriptEntries(all.GetAllFormula()),
              (std::vector<NewScriptEntry>{{"", 1, "cross"}, {"", 2, ""}, {"T2", 1, "x=1\ny=2"}, {"T1", 2, "check"}}));
}

TEST(NewTaskScript, ReadsTheKindAttribute)
{
    // The attribute is read as a number, so "01" is 1. A missing, unreadable, zero or overflowing
    // value ends as 2.
    const struct {
        const char* attribute;
        int kind;
    } rows[] = {
        {" kind=\"1\"", 1}, {" kind=\"2\"", 2}, {"", 2}, {" kind=\"abc\"", 2},
        {" kind=\"01\"", 1}, {" kind=\"0\"", 2}, {" kind=\"99999999999999999999\"", 2},
    };
    ReportTest::TempDir dir;
    for (const auto& row : rows) {
        ReportTest::WriteFile(dir / "k.formulas", std::string("<scriptSuit version=\"1.0\"><formula id=\"i\" tableID=\"T\"") +
                                                      row.attribute + ">f</formula></scriptSuit>");
        CNewTaskScript s;
        ASSERT_TRUE(s.loadXml((dir / "k.formulas").c_str())) << row.attribute;
        ASSERT_EQ(s.GetAllFormula().size(), 1u);
        EXPECT_EQ(s.GetAllFormula()[0]->kind, row.kind) << row.attribute;
        EXPECT_EQ(s.GetAllFormula()[0]->id, "") << "the id is not read";
    }
}

TEST(NewTaskScript, LoadingAddsToTheSuite)
{
    CNewTaskScript source;
    FillSample(source);
    ReportTest::TempDir dir;
    ReportTest::WriteFile(dir / "s.formulas", NewScriptXml(source));
    CNewTaskScript s;
    s.AddFormula("T0", 1, "own");
    ASSERT_TRUE(s.loadXml((dir / "s.formulas").c_str()));
    ASSERT_TRUE(s.loadXml((dir / "s.formulas").c_str()));
    EXPECT_EQ(NewScriptEntries(s.GetAllFormula()),
              (std::vector<NewScriptEntry>{{"T0", 1, "own"}, {"T1", 1, "a"}, {"T1", 2, "b"}, {"T1", 1, "a"}, {"T1", 2, "b"}}));
    // The sequence grows by the same names again; duplicates are not removed.
    EXPECT_EQ(s.getCalcSequence(), (std::vector<std::string>{"T1", "T2", "T1", "T2"}));
}

// A file that fails to read, wherever it breaks, leaves the suite as it was.
TEST(NewTaskScript, DamagedFilesLeaveTheSuiteAsItWas)
{
    CNewTaskScript source;
    FillSample(source);
    // The Chinese text puts multi-byte characters into the file, so cuts and flipped bits also
    // fall inside a character.
    source.AddFormula("表一", 1, "多行\n公式");
    const std::string xml = NewScriptXml(source);
    ReportTest::TempDir dir;
    const std::string path = dir / "d.formulas";

    CNewTaskScript s;
    s.setName("mine");
    s.SetCommonFormular("keep");
    s.AddFormula("T9", 2, "old");
    const std::string before = NewScriptState(s);

    int failures = 0;
    // Some damaged files still read, and loading them changes the suite. Each attempt therefore
    // fills a new probe just like s, and only failed loads are compared with the state before.
    auto attempt = [&](const std::string& bytes) {
        ReportTest::WriteFile(path, bytes);
        CNewTaskScript probe;
        probe.setName("mine");
        probe.SetCommonFormular("keep");
        probe.AddFormula("T9", 2, "old");
        if (!probe.loadXml(path.c_str())) {
            ++failures;
            EXPECT_FALSE(probe.GetLastError().empty());
            EXPECT_EQ(NewScriptState(probe), before) << bytes.size();
        }
    };
    // The cuts stop before the closing root tag, so the root element is left open in each of them
    // and the count of failures must equal the count of cuts.
    const std::size_t end = xml.find("</scriptSuit>");
    ASSERT_NE(end, std::string::npos);
    for (std::size_t n = 0; n < end; ++n)
        attempt(xml.substr(0, n));
    EXPECT_EQ(failures, static_cast<int>(end)) << "every truncation fails";
    for (std::size_t at = 0; at < xml.size(); ++at) {
        // Flipping bit 0 turns '<' into '=', bit 5 turns 'a' into 'A', and bit 7 takes an ASCII
        // byte out of ASCII. How many of these files fail is not fixed, so no count is expected.
        for (int bit : {0, 5, 7}) {
            std::string flipped = xml;
            flipped[at] = static_cast<char>(flipped[at] ^ (1 << bit));
            attempt(flipped);
        }
    }
    EXPECT_FALSE(s.loadXml((dir / "missing.formulas").c_str()));
    EXPECT_EQ(NewScriptState(s), before);
    EXPECT_FALSE(s.loadXml(nullptr));
}

TEST(NewTaskScript, SaveFailuresAreShown)
{
    CNewTaskScript s;
    // XML 1.0 does not allow the character 1, so this suite cannot be written. The literal is
    // split because the compiler would take a directly following "b" as another hex digit of the
    // escape.
    s.AddFormula("T1", 1, std::string("a\x01") + "b");
    {
        RecordingMessageSink sink;
        std::ostringstream out;
        EXPECT_FALSE(s.saveXml(out));
        // saveXml shows its error exactly once, with the text GetLastError returns. WriteXml below
        // fails on the same suite without showing anything.
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{s.GetLastError()});
        EXPECT_FALSE(s.GetLastError().empty());
    }
    {
        RecordingMessageSink sink;
        std::ostringstream out;
        EXPECT_FALSE(s.WriteXml(out));
        EXPECT_TRUE(sink.Texts().empty());
    }
    CNewTaskScript good;
    FillSample(good);
    RecordingMessageSink sink;
    std::ostringstream refused;
    // With badbit set the stream refuses all output, so the save of a valid suite fails too and
    // must be shown.
    refused.setstate(std::ios::badbit);
    EXPECT_FALSE(good.saveXml(refused));
    EXPECT_EQ(sink.Texts().size(), 1u);
}
