/*
 * Checks how templates of the four kinds compile into report tables, using small templates
 * compiled against a cover table, a fixed table and two tables with a float row. The tests pass a
 * table list and a key set to Compile, then read back texts, fills, hidden lines and keys. A key
 * such as "t1|3" pairs a lowercase table name with the logical number of its float row. On success
 * the list is replaced by new tables the caller must delete, while keys are added to those already
 * in the set.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "query/CompileTemplate.h"
#include "query/tests/QueryTestTables.h"
#include "reportengine/ReportEngine.h"
#include "table/Cell.h"
#include "table/CommandCellsProperty.h"
#include "table/Properties.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"

namespace {

// Owns the compiled tables, so they are freed even when an ASSERT leaves the test early.
struct Compiled {
    std::vector<CTable*> tables;
    ~Compiled()
    {
        for (CTable* table : tables)
            delete table;
    }
};

void SetTextType(CTable* table, int row, int col)
{
    Properties keys;
    keys.SetString(ZelkorTable::CommandCellsProperty::PROP_dataType, "text");
    // CRect takes the column before the row, the reverse of this function's parameters.
    table->Execute(new ZelkorTable::CommandCellsProperty(table, CRect(col, row, col, row), keys, nullptr));
}

class CompileTablesTest : public ::testing::Test {
protected:
    std::unique_ptr<CTable> m_t01 = QueryTest::MakeTable("T01", 6, 4);
    std::unique_ptr<CTable> m_t1 = QueryTest::MakeFloatTable("T1", 2);  // float row logical 3
    std::unique_ptr<CTable> m_t2 = QueryTest::MakeFloatTable("T2", 4);  // float row logical 5
    std::unique_ptr<CTable> m_fm = QueryTest::MakeCoverTable();
    // Declared after the tables because it is built from their raw pointers: members initialise in
    // this order and are destroyed in reverse.
    CCompileTemplate m_compiler{{m_fm.get(), m_t01.get(), m_t1.get(), m_t2.get()}};
};

TEST_F(CompileTablesTest, UnknownKindsChangeNothing)
{
    auto tmpl = QueryTest::MakeTable("Q1", 2, 2);
    CTable* earlier = tmpl.get();
    for (int kind : {0, 5, -1}) {
        // A plain vector, not Compiled: the entry belongs to tmpl and would otherwise be deleted
        // twice.
        std::vector<CTable*> compiled{earlier};
        std::set<std::string> keys{"x|1"};
        EXPECT_FALSE(m_compiler.Compile({tmpl.get()}, kind, compiled, keys)) << kind;
        EXPECT_EQ(compiled, std::vector<CTable*>{earlier});
        EXPECT_EQ(keys, std::set<std::string>{"x|1"});
    }
}

TEST_F(CompileTablesTest, AnalysisTablesCompileUnlessTheirEngineIsScript)
{
    auto tmpl = QueryTest::MakeTable("Q1", 2, 2);
    tmpl->GetCell(0, 0).SetText("t01[4,2]*2");
    tmpl->GetCell(1, 1).SetText("flt(t1[je])+flt(t2[sl])");
    tmpl->GetCell(1, 0).SetText("x y");  // no formula: its error is kept
    // The match is case-sensitive: "script" still has its formulas compiled, and only "Script"
    // leaves the texts as written.
    for (const char* engine : {"", "script", "Script"}) {
        Properties props;
        if (*engine)
            props.SetString("CalcEngine", engine);
        tmpl->SetProperties(props);
        Compiled out;
        std::set<std::string> keys;
        // Passing the same template twice gives two tables and repeats its error, but the keys are
        // a set, so each region is listed once.
        ASSERT_TRUE(m_compiler.Compile({tmpl.get(), tmpl.get()}, 1, out.tables, keys));
        ASSERT_EQ(out.tables.size(), 2u);
        CTable* table = out.tables[0];
        EXPECT_NE(table, tmpl.get());
        EXPECT_EQ(table->GetTableID(), "Q1");
        EXPECT_TRUE(table->IsDesignMode());
        EXPECT_FALSE(table->CanUndo());
        if (std::string(engine) == "Script") {
            EXPECT_EQ(table->GetCell(0, 0).GetText(), "t01[4,2]*2");
            EXPECT_TRUE(keys.empty());
            EXPECT_TRUE(m_compiler.GetLastErrors().empty());
            continue;
        }
        EXPECT_EQ(table->GetCell(0, 0).GetText(), "(t01.cells[4][2]*2)") << engine;
        EXPECT_EQ(table->GetCell(1, 1).GetText(), "(t1.getfloatrow(3).je+t2.getfloatrow(5).sl)");
        EXPECT_EQ(keys, (std::set<std::string>{"t1|3", "t2|5"}));
        ASSERT_EQ(m_compiler.GetLastErrors().size(), 2u);  // once per template
        // Searching backwards from position 0 tests for a prefix: the message must start with the
        // table and the zero-based row and column.
        EXPECT_EQ(m_compiler.GetLastErrors()[0].rfind("Q1(1,0): ", 0), 0u) << m_compiler.GetLastErrors()[0];
        // The template itself is untouched.
        EXPECT_EQ(tmpl->GetCell(0, 0).GetText(), "t01[4,2]*2");
    }
}

TEST_F(CompileTablesTest, VerticalTablesGetTheUnitCellAndOneHiddenMarkerRowPerRegion)
{
    // Column 0 headings, column 1 the total, column 2 the unit column.
    auto tmpl = QueryTest::MakeTable("V1", 4, 3);
    tmpl->GetColArray()[1].SetAttribute(ZmRC::RC_FLAG1, true);
    // Must not survive: the unit formula takes over this cell.
    tmpl->GetCell(0, 2).SetText("ignored");
    tmpl->GetCell(1, 2).SetText("flt(t2[je])");
    tmpl->GetCell(2, 2).SetText("flt(t1[sl])*2");
    tmpl->GetCell(3, 2).SetText("fm.unitid");
    SetTextType(tmpl.get(), 3, 2);
    Compiled out;
    // A key from an earlier compile is kept but gets no marker row, since this template does not
    // read t9.
    std::set<std::string> keys{"t9|1"};
    ASSERT_TRUE(m_compiler.Compile({tmpl.get()}, 3, out.tables, keys));
    EXPECT_EQ(keys, (std::set<std::string>{"t1|3", "t2|5", "t9|1"}));
    CTable* table = out.tables.at(0);
    // 4 template rows plus one marker row each for t1 and t2 make 6. Template row 0 stays at 0 as
    // the hidden unit row, the markers take 1 and 2, and template rows 1 to 3 move to 3 to 5.
    ASSERT_EQ(table->GetInnerRowCount(), 6);
    EXPECT_TRUE(table->IsRowHidden(0));

    const CCell& unit = table->GetCell(0, 2);
    EXPECT_EQ(unit.GetText(), "FM.UNITID");
    EXPECT_TRUE(unit.IsText());
    EXPECT_TRUE(unit.IsStore());
    EXPECT_EQ(ReportEngine::GetCellFill(&unit), 1);
    EXPECT_EQ(ReportEngine::GetCellMerge(&unit), 0);

    // The t1 marker comes first although the template reads t2 in an earlier row.
    const char* markers[] = {"t1.getfloatrow(3).row", "t2.getfloatrow(5).row"};
    for (int k = 1; k <= 2; ++k) {
        EXPECT_TRUE(table->IsRowHidden(k));
        EXPECT_EQ(table->GetCell(k, 2).GetText(), markers[k - 1]);
        EXPECT_TRUE(table->GetCell(k, 2).IsText());
        EXPECT_EQ(ReportEngine::GetCellFill(&table->GetCell(k, 2)), 1);
    }
    EXPECT_EQ(table->GetCell(3, 2).GetText(), "t2.getfloatrow(5).je");
    EXPECT_EQ(table->GetCell(4, 2).GetText(), "(t1.getfloatrow(3).sl*2)");
    // Numeric cells are copied into the total column with no fill; the text
    // cell and the marker rows are not.
    EXPECT_EQ(table->GetCell(3, 1).GetText(), "t2.getfloatrow(5).je");
    EXPECT_EQ(ReportEngine::GetCellFill(&table->GetCell(3, 1)), 0);
    EXPECT_EQ(table->GetCell(4, 1).GetText(), "(t1.getfloatrow(3).sl*2)");
    EXPECT_EQ(table->GetCell(5, 1).GetText(), "");
    EXPECT_EQ(table->GetCell(1, 1).GetText(), "");
    EXPECT_FALSE(table->CanUndo());
}

TEST_F(CompileTablesTest, HorizontalTablesRunTheUnitsDownTheLastRow)
{
    // Row 0 headings, row 1 the total row, row 2 the unit row.
    auto tmpl = QueryTest::MakeTable("H1", 3, 3);
    // A cover table field resolves to a fixed cell, so it adds neither a key nor a marker column.
    tmpl->GetCell(2, 1).SetText("fm[dwmc]");
    tmpl->GetCell(2, 2).SetText("flt(t1[je])");
    Compiled out;
    std::set<std::string> keys;
    ASSERT_TRUE(m_compiler.Compile({tmpl.get()}, 2, out.tables, keys));
    EXPECT_EQ(keys, (std::set<std::string>{"t1|3"}));
    CTable* table = out.tables.at(0);
    // 3 template columns plus the t1 marker at 1 make 4, so template columns 1 and 2 move to 2 and
    // 3.
    ASSERT_EQ(table->GetColumnCount(), 4);
    EXPECT_TRUE(table->IsColHidden(0));
    EXPECT_TRUE(table->IsColHidden(1));
    EXPECT_EQ(table->GetCell(2, 0).GetText(), "FM.UNITID");
    // The fill is 2 where the units run down, against 1 where they run across.
    EXPECT_EQ(ReportEngine::GetCellFill(&table->GetCell(2, 0)), 2);
    EXPECT_EQ(table->GetCell(2, 1).GetText(), "t1.getfloatrow(3).row");
    EXPECT_EQ(ReportEngine::GetCellFill(&table->GetCell(2, 1)), 2);
    EXPECT_EQ(table->GetCell(2, 2).GetText(), "fm.cells[2][3]");
    EXPECT_EQ(table->GetCell(2, 3).GetText(), "t1.getfloatrow(3).je");
    // Without a marked total row nothing is copied.
    EXPECT_EQ(table->GetCell(1, 3).GetText(), "");
}

TEST_F(CompileTablesTest, OneLineTemplatesAndEmptyListsCompile)
{
    auto tmpl = QueryTest::MakeTable("V1", 1, 1);
    // A 1 x 1 template leaves kinds 2 and 3 nothing beside the unit line itself; each kind must
    // still give one table.
    for (int kind : {1, 2, 3, 4}) {
        Compiled out;
        std::set<std::string> keys;
        EXPECT_TRUE(m_compiler.Compile({tmpl.get()}, kind, out.tables, keys));
        ASSERT_EQ(out.tables.size(), 1u);
        // The list is emptied, its tables left to their owner.
        std::vector<CTable*> again = out.tables;
        EXPECT_TRUE(m_compiler.Compile({}, kind, again, keys));
        EXPECT_TRUE(again.empty());
    }
}

} // namespace
