// The task document's table listener with the real script engine: the
// task's event functions record their arguments in globals, and their
// answers decide whether the table is calculated again.

#include <gtest/gtest.h>

#include "client/tableviews/tests/InputEntrySupport.h"
#include "report/script/ScriptFhEngine.h"
#include "script/ScriptValue.h"

namespace {

using InputEntryTest::Entry;

// Adds the script side to the entry fixture: Run evaluates source in the document's own engine,
// Global reads back what the event functions recorded, and Value and StaffTemplate look into the
// tables.
struct ScriptEntry : Entry {
    ScriptEntry()
    {
        Pick("110000");
        CQuorbinDoc::s_bAutoCalculate = true;
    }
    // The switch is static and outlives the entry. Restoring it here covers a test that turned it
    // off and then stopped at a failed ASSERT.
    ~ScriptEntry() { CQuorbinDoc::s_bAutoCalculate = true; }
    void Run(const std::string& script)
    {
        std::string result;
        ASSERT_NE(doc.GetScriptEngine()->Eval("test", script.c_str(), result), 0) << script;
    }
    std::string Global(const char* name)
    {
        CScriptValue value;
        // The question mark keeps a global that cannot be read apart from one holding an empty
        // string, which the tests expect as a real result.
        if (!doc.GetScriptEngine()->GetProperty(name, &value))
            return "?";
        return value.ToString();
    }
    double Value(const char* table, int row, int col)
    {
        const std::string text = Table(table)->GetCellValue(row, col);
        // An empty cell counts as 0, because std::stod throws on text without a number.
        return text.empty() ? 0 : std::stod(text);
    }
    // Gives the first template row of T03, or -1. The first filled row comes right after it, so
    // the caller adds 1.
    int StaffTemplate()
    {
        CTable* staff = Table("T03");
        for (int r = 0; r < staff->GetRowCount(); ++r)
            if (staff->IsFloatTemplRow(r))
                return r;
        return -1;
    }
};

TEST(InputEvents, AFixedCellRunsTheTablesFunctionWhichSuppressesTheCalculation)
{
    ScriptEntry entry;
    const double total = entry.Value("T01", 4, 2);
    const int old = static_cast<int>(entry.Value("T01", 1, 2));
    entry.Run("var probe = typeof t01 + ',' + typeof t03.getfloatrow;");
    EXPECT_EQ(entry.Global("probe"), "object,function");
    entry.Run("var calls = ''; t01.oncellvaluechanged = function(r, c, old) {"
              " calls += r + ',' + c + ',' + old + ',' + typeof old + ';'; return false; }");
    CTable* balance = entry.Table("T01");
    // The same value again fires nothing.
    entry.Type(balance, 1, 2, balance->GetCellValue(1, 2));
    EXPECT_EQ(entry.Global("calls"), "");
    entry.Type(balance, 1, 2, "150");
    EXPECT_EQ(entry.Global("calls"), "1,2," + std::to_string(old) + ",number;") << "logical row and column, the old value";
    EXPECT_EQ(entry.Value("T01", 4, 2), total) << "false still counts as handled";

    // An empty numeric cell passes 0; a throwing function calculates.
    entry.Type(balance, 2, 1, "");
    // Drops whatever emptying the cell recorded, so that only the edit to 5 is compared.
    entry.Run("calls = '';");
    entry.Type(balance, 2, 1, "5");
    EXPECT_EQ(entry.Global("calls"), "2,1,0,number;");
    entry.Run("t01.oncellvaluechanged = function() { throw new Error('boom'); }");
    entry.Type(balance, 1, 2, "100");
    // The 150 never reached the total, so the sum starts from the first readings: a total of 180
    // becomes 280 less the old figure.
    EXPECT_EQ(entry.Value("T01", 4, 2), total - old + 100) << "recalculated";
}

TEST(InputEvents, FloatRowsAreHandledOnlyByTrue)
{
    ScriptEntry entry;
    CTable* staff = entry.Table("T03");
    const int row = entry.StaffTemplate() + 1;  // 职工乙, the lower 月工资 first
    entry.Run("var rows = ''; function floatrow_oncellvaluechanged(fr, pos, c, old) {"
              " rows += pos + ',' + c + ',' + old + ';'; return answer; } var answer = true;"
              "var deleted = ''; function floatrow_ondelrow(fr, values) {"
              " deleted += values.length + ':' + values.join('|') + ':' + typeof values[2] + ';'; return answer; }");
    entry.Type(staff, row, 2, "4900");
    // The row arrives as position 1 and the edited column 2 as 3, whereas the fixed cell above
    // reported its own 1,2.
    EXPECT_EQ(entry.Global("rows"), "1,3,4800;");

    // With the switch off a change runs nothing, a deletion still does.
    CQuorbinDoc::s_bAutoCalculate = false;
    entry.Run("rows = '';");
    entry.Type(staff, row, 2, "4950");
    EXPECT_EQ(entry.Global("rows"), "");
    ASSERT_NE(staff->DeleteFloatRow(row, 1), -1);
    // The 4950 typed while the switch was off is among the values, so the function gets the row as
    // it stood at deletion, with the figure as a number.
    EXPECT_EQ(entry.Global("deleted"), "3:职工乙|2|4950:number;");
}

TEST(InputEvents, AFloatTableAboveTheLimitIsNotCalculated)
{
    ScriptEntry entry;
    CTable* staff = entry.Table("T03");
    // Neither 0 nor -1 means "no limit": a table with floating rows is above both.
    EXPECT_TRUE(DocumentTableEventListener::IsAboveFloatLimit(staff, 0));
    EXPECT_TRUE(DocumentTableEventListener::IsAboveFloatLimit(staff, -1));
    EXPECT_FALSE(DocumentTableEventListener::IsAboveFloatLimit(staff, 1000));
    EXPECT_FALSE(DocumentTableEventListener::IsAboveFloatLimit(entry.Table("T01"), 0)) << "a fixed table";
}

}  // namespace
