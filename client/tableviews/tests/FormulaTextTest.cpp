/*
 * Checks the conversion between a formula suite and the single text a user edits. BuildFormulaText
 * writes sections per table and kind; CutFormulaSections and the two split functions take such a
 * text apart; WriteFormulaText puts the parts back into the suite or refuses. A node selects the
 * whole task, the cross-table formulas or one table by its list index, and a filter selects both
 * kinds (0), calculation (1) or audit (2). The closing test feeds damaged texts through the same
 * path.
 */
#include "client/tableviews/FormulaText.h"

#include <gtest/gtest.h>

#include <memory>

#include "report/formulaset/NewTaskScript.h"
#include "table/StyleManager.h"
#include "table/Table.h"

using namespace Quarne;

namespace {

// Two tables and four formulas, one of them under the empty ID that marks cross-table formulas.
// The vector holds plain pointers into the unique_ptr members, and its order is the order of the
// sections.
struct TwoTables {
    TwoTables()
    {
        auto* styles = new ZelkorTable::StyleManager();
        a = std::make_unique<CTable>(styles, "T01", "甲表");
        b = std::make_unique<CTable>(styles, "T02", "乙表");
        tables = {a.get(), b.get()};
        suite.AddFormula("T01", KIND_CALC, "A1=1");
        suite.AddFormula("T01", KIND_AUDIT, "A1>0");
        suite.AddFormula("", KIND_AUDIT, "t01.a1>0");
        suite.AddFormula("T02", KIND_CALC, "B1=2");
    }
    // Joins the formulas of one table and kind with a semicolon after each, so a single formula
    // gives "B1=2;" and none gives an empty string.
    std::string Texts(const std::string& id, ENKIND kind) const
    {
        std::string out;
        for (const STFORMULA* f : suite.GetTableFormulas(id, kind))
            out += f->formula + ";";
        return out;
    }
    std::unique_ptr<CTable> a;
    std::unique_ptr<CTable> b;
    std::vector<CTable*> tables;
    CNewTaskScript suite;
};

const std::string kTextCalc = FormulaKindHeader(KIND_CALC);
const std::string kTextAudit = FormulaKindHeader(KIND_AUDIT);

}  // namespace

TEST(FormulaText, AllFormulasShowEverySectionInOrder)
{
    TwoTables t;
    EXPECT_EQ(BuildFormulaText(t.suite, t.tables, FORMULA_NODE_ALL, 0),
              FormulaTableHeader("表间公式") + kTextCalc + "\n\n" + kTextAudit + "t01.a1>0\r\n\n\n" +
                  FormulaTableHeader("甲表") + kTextCalc + "A1=1\r\n\n\n" + kTextAudit + "A1>0\r\n\n\n" +
                  FormulaTableHeader("乙表") + kTextCalc + "B1=2\r\n\n\n" + kTextAudit + "\n\n");
    // With one kind selected the kind header is left out. The cross-table section appears even
    // without tables or formulas.
    EXPECT_EQ(BuildFormulaText(t.suite, {}, FORMULA_NODE_ALL, 1), FormulaTableHeader("表间公式") + "\n\n");
    // Node 5 lies beyond the two tables, which gives an empty text.
    EXPECT_EQ(BuildFormulaText(t.suite, t.tables, 5, 0), "");
}

TEST(FormulaText, ScatteredFormulasGatherUnderTheirTablesInListOrder)
{
    // T02 shares its ID with a second table; T09 has no table.
    TwoTables t;
    auto twin = std::make_unique<CTable>(t.a->GetStyleManager(), "T02", "丙表");
    t.tables.push_back(twin.get());
    // No listed table has this ID, so Z1=9 must not turn up in any expected text below.
    t.suite.AddFormula("T09", KIND_CALC, "Z1=9");
    // Added after formulas of other tables, yet it has to follow A1=1 in the section of T01.
    t.suite.AddFormula("T01", KIND_CALC, "A2=3");
    t.suite.AddFormula("", KIND_CALC, "t02.b1=t01.a1");
    t.suite.AddFormula("T02", KIND_AUDIT, "B1<9");
    const std::string t02Calc = "B1=2\r\n\n\n";
    const std::string t02Audit = "B1<9\r\n\n\n";
    // A single node shows no table header, and a single kind no kind header. Node 2 with filter 2
    // is therefore the bare audit text of the third table, which it shares with the second through
    // T02.
    const struct {
        int node;
        int filter;
        std::string text;
    } cases[] = {
        {FORMULA_NODE_ALL, 1,
         FormulaTableHeader("表间公式") + "t02.b1=t01.a1\r\n\n\n" + FormulaTableHeader("甲表") + "A1=1\r\nA2=3\r\n\n\n" +
             FormulaTableHeader("乙表") + t02Calc + FormulaTableHeader("丙表") + t02Calc},
        {FORMULA_NODE_ALL, 2,
         FormulaTableHeader("表间公式") + "t01.a1>0\r\n\n\n" + FormulaTableHeader("甲表") + "A1>0\r\n\n\n" +
             FormulaTableHeader("乙表") + t02Audit + FormulaTableHeader("丙表") + t02Audit},
        {FORMULA_NODE_CROSS, 0, kTextCalc + "t02.b1=t01.a1\r\n\n\n" + kTextAudit + "t01.a1>0\r\n\n\n"},
        {0, 0, kTextCalc + "A1=1\r\nA2=3\r\n\n\n" + kTextAudit + "A1>0\r\n\n\n"},
        {2, 2, t02Audit},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildFormulaText(t.suite, t.tables, c.node, c.filter), c.text) << c.node << " " << c.filter;
}

TEST(FormulaText, KindPartsForSavingAndChecking)
{
    // Text ahead of the first kind header belongs to no kind: the "x" is dropped, and a body
    // without headers gives no parts. Line breaks at the end of a part are trimmed, those between
    // formulas stay. A lone CR ends a line as \r\n does, hence 3 in both the "audit first" and the
    // "lone CR lines" rows.
    const struct {
        const char* name;
        std::string body;
        std::string calc, audit;
        int parts;
        int secondLine;  // first line of the second part, from the body's start
    } cases[] = {
        {"both", "x\n" + kTextCalc + "A1=1\r\n\n" + kTextAudit + "A1>0\r\n", "A1=1", "A1>0", 2, 5},
        {"audit alone", kTextAudit + "A1>0\r\nA2>0\r\n", "", "A1>0\r\nA2>0", 1, 0},
        {"audit first", kTextAudit + "A1>0\r\n" + kTextCalc + "A1=1", "A1=1", "A1>0", 2, 3},
        {"no header", "A1=1\r\n", "", "", 0, 0},
        {"lone CR lines", kTextCalc + "A1=1\r" + kTextAudit + "A2>0", "A1=1", "A2>0", 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string calc;
        std::string audit;
        // The header decides which string a part goes to, not its position, so audit may come
        // first.
        SplitFormulaKindsForSave(c.body, calc, audit);
        EXPECT_EQ(calc, c.calc);
        EXPECT_EQ(audit, c.audit);
        const std::vector<FormulaKindPart> parts = SplitFormulaKindsForCheck(c.body);
        ASSERT_EQ(static_cast<int>(parts.size()), c.parts);
        // Only these rows have a second element to read.
        if (c.parts == 2) {
            EXPECT_EQ(parts[1].firstLine, c.secondLine);
        }
    }
}

TEST(FormulaText, SectionsFindTheirTablesOrRefuseTheWrite)
{
    TwoTables t;
    const std::string text = BuildFormulaText(t.suite, t.tables, FORMULA_NODE_ALL, 0);
    const std::vector<FormulaSection> sections = CutFormulaSections(text, t.tables);
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_TRUE(sections[0].cross);
    EXPECT_EQ(sections[1].table, t.a.get());
    EXPECT_EQ(sections[2].bodyLine, 19);
    // Lines from 0: the header of 乙表 is line 17.
    EXPECT_EQ(FormulaSectionAtLine(text, 17), "乙表");
    EXPECT_EQ(FormulaSectionAtLine(text, 16), "甲表");
    // The added line stands before the first table header and so belongs to no section.
    EXPECT_EQ(FormulaSectionAtLine("A1=1\n" + text, 0), "");

    std::string missing;
    std::string renamed = text;
    // Six bytes are the two characters of the name at three UTF-8 bytes each. No table is called
    // 丙表, so the whole write is refused, its name is reported and T02 keeps its formula.
    renamed.replace(renamed.find("乙表"), 6, "丙表");
    EXPECT_FALSE(WriteFormulaText(t.suite, t.tables, FORMULA_NODE_ALL, 0, renamed, &missing));
    EXPECT_EQ(missing, "丙表");
    EXPECT_EQ(t.Texts("T02", KIND_CALC), "B1=2;");
    // A second section of one name finds no second table.
    EXPECT_FALSE(WriteFormulaText(t.suite, t.tables, FORMULA_NODE_ALL, 0, text + FormulaTableHeader("甲表"), &missing));
    EXPECT_EQ(missing, "甲表");
    // Filter 2 replaces audit formulas only, so the bodies need no kind header and A1=1 stays.
    // Writing the whole task also clears what the text leaves out: the cross-table audit formula
    // is gone afterwards.
    EXPECT_TRUE(WriteFormulaText(t.suite, t.tables, FORMULA_NODE_ALL, 2,
                                 FormulaTableHeader("甲表") + "A1>1\r\n" + FormulaTableHeader("乙表"), &missing));
    EXPECT_EQ(t.Texts("T01", KIND_AUDIT), "A1>1;");
    EXPECT_EQ(t.Texts("T01", KIND_CALC), "A1=1;");
    EXPECT_EQ(t.Texts("", KIND_AUDIT), "") << "the cross-table section was left out of the text";
}

TEST(FormulaText, TruncatedAndFlippedTextsNeverBreakTheCutting)
{
    TwoTables t;
    const std::string text = BuildFormulaText(t.suite, t.tables, FORMULA_NODE_ALL, 0);
    // Cuts after every byte, from the empty text to the full one, so some cuts fall inside a
    // header or a UTF-8 character.
    for (std::size_t length = 0; length <= text.size(); ++length) {
        const std::string cut = text.substr(0, length);
        for (const FormulaSection& section : CutFormulaSections(cut, t.tables)) {
            // The substr below relies on these bounds: a start past the text would throw, and an
            // end before the start would wrap to a huge length.
            ASSERT_LE(section.body, section.end);
            ASSERT_LE(section.end, cut.size());
            (void)SplitFormulaKindsForCheck(cut.substr(section.body, section.end - section.body));
        }
        // A fresh suite each time, because a write that succeeds changes it. Here the result does
        // not matter, only that the call gets through.
        TwoTables copy;
        std::string missing;
        (void)WriteFormulaText(copy.suite, copy.tables, FORMULA_NODE_ALL, 0, cut, &missing);
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The three bits damage the text differently: 0x01 turns \n into 0x0B and removes a line
        // break, 0x20 swaps the case of a letter, and 0x80 breaks UTF-8 sequences or puts stray
        // bytes into ASCII.
        for (unsigned char bit : {0x01, 0x20, 0x80}) {
            std::string flipped = text;
            flipped[i] = static_cast<char>(flipped[i] ^ bit);
            TwoTables copy;
            std::string missing;
            if (!WriteFormulaText(copy.suite, copy.tables, FORMULA_NODE_ALL, 0, flipped, &missing)) {
                // Four is what TwoTables adds. Accepted writes are not counted, since a flipped
                // byte may rightly alter the number of formulas.
                ASSERT_EQ(copy.suite.GetAllFormula().size(), 4u) << "a refused write changes nothing";
            }
        }
    }
}
