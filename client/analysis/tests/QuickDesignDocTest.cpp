// The quick design's generation over the demo task: the value tests of a
// condition (escaped, anchored, complemented, in chunks), the extra
// condition, and the two layouts with and without totals.

#include <gtest/gtest.h>

#include "client/analysis/quickquery/QueryTable.h"
#include "client/analysis/quickquery/QueryTableCommands.h"
#include "client/analysis/quickquery/QuickDesignDoc.h"
#include "client/analysis/quickquery/QuickProperties.h"
#include "client/analysis/tests/AnalysisTestSupport.h"
#include "platform/text/Format.h"
#include "table/Cell.h"
#include "table/DictionImpl.h"

namespace {

using Quarne::CQuickDesignDoc;
using Quarne::QuickProperties;

// Members are built in order and destroyed in reverse, so `demo` must stay ahead of `doc`, which
// holds the address of the demo's document.
struct QuickDoc : ::testing::Test {
    AnalysisTest::DemoTask demo;
    CQuickDesignDoc doc{&demo.doc};

    // Appends to the output row: the command's position is the current length of the second list,
    // so items keep the order of the calls. The returned pointer is the item placed in the table,
    // so a test can fill its value set afterwards. Without a `dictname` the property stays unset
    // rather than empty.
    QuickProperties* Output(const char* label, int nodeType, const char* expression, int dataType = 0,
                            const char* dictname = nullptr)
    {
        auto* item = new QuickProperties(label, nodeType);
        item->SetString("expression", expression);
        item->SetInt("dataType", dataType);
        if (dictname != nullptr)
            item->SetString("dictname", dictname);
        doc.GetDesignTable()->Execute(new Quarne::CommandSetCell(
            doc.GetDesignTable(), static_cast<int>(doc.GetDesignTable()->GetSecondRowItems().size()), item));
        return item;
    }
    // Generates into a throwaway table and script and returns what was stored under "Quick". The
    // output row must already hold an item, since PrepareQuery gives 0 for an empty one. EXPECT is
    // used because ASSERT cannot return from a function with a result.
    std::string Condition()
    {
        CTable target(new ZelkorTable::StyleManager(), "A", "A");
        CTaskScript script;
        EXPECT_EQ(doc.PrepareQuery(&target, &script, nullptr, nullptr), 1);
        return script.getAuditScript("Quick");
    }
};

TEST(QuickPattern, ValuesCannotLeaveTheLiteral)
{
    const struct {
        const char* value;
        const char* written;
    } cases[] = {
        {"01", "01"},
        {"a/b", "a\\/b"},
        {"x\ny", "x\\ny"},
        {"x\r", "x\\r"},
        {"1)||alert(1)", "1\\)\\|\\|alert\\(1\\)"},
        {"\\", "\\\\"},
        {"a.b*c+d?e^f$g[h]{i}-j", "a\\.b\\*c\\+d\\?e\\^f\\$g\\[h\\]\\{i\\}\\-j"},
        {"p\xE2\x80\xA8q\xE2\x80\xA9", "p\\u2028q\\u2029"},
        {"张三", "张三"},
    };
    // Both columns are C++ literals, so "a\\/b" stands for a\/b. Line feed, carriage return,
    // U+2028 and U+2029 need written escapes because a JavaScript regular expression literal
    // cannot span a line terminator; text such as 张三 passes through unchanged.
    for (const auto& c : cases)
        EXPECT_EQ(Quarne::EscapePatternValue(c.value), c.written) << c.value;
}

TEST_F(QuickDoc, StartsWithTheTasksDimensionsInTheFilterRow)
{
    // No indicator file: one empty column; the frame writes the file first.
    EXPECT_TRUE(doc.GetDesignTable()->GetFirstRowItems().empty());
    // The table keeps one column even when both lists are empty.
    EXPECT_EQ(doc.GetDesignTable()->GetColumnCount(), 1);
    EXPECT_EQ(doc.GetCurrentTable(), doc.GetDesignTable());
    CTable target(new ZelkorTable::StyleManager(), "A", "A");
    CTaskScript script;
    EXPECT_EQ(doc.PrepareQuery(&target, &script, nullptr, nullptr), 0) << "empty output row";
    EXPECT_FALSE(doc.CanSave());
}

TEST_F(QuickDoc, ChosenValuesMatchWholeAndMostUnitsAreWrittenAsTheOnesLeftOut)
{
    QuickProperties* unit = Output("单位标识", 1, "FM.UNITID");
    Output("利润总额", 0, "T02.B4", 1);
    // Two of four units: both named, anchored.
    unit->GetValues() = {"120000", "110000"};
    // Exactly half of the units still gives the positive form. The values come out in ascending
    // order, not in the order they were assigned.
    EXPECT_EQ(Condition(), "((/^(?:110000|120000)$/).test(FM.UNITID))");
    // Three of four: the one left out, negated.
    unit->GetValues() = {"110000", "120000", "130000"};
    // Three of the four units are chosen, so only 100009 is tested and the result negated.
    EXPECT_EQ(Condition(), "(!(/^(?:100009)$/).test(FM.UNITID))");
    // The extra condition narrows in parentheses; alone when nothing else.
    doc.SetExtraCondition("1 ||");
    // The text is copied as typed, even when it is no complete expression. The parentheses appear
    // only when it is joined to a value test.
    EXPECT_EQ(Condition(), "(!(/^(?:100009)$/).test(FM.UNITID))&&(1 ||)");
    unit->GetValues().clear();
    EXPECT_EQ(Condition(), "1 ||");
    // Blanks alone count as no extra condition, so nothing is generated.
    doc.SetExtraCondition("   ");
    EXPECT_EQ(Condition(), "");
}

TEST_F(QuickDoc, ManyValuesGoInChunksOfAHundredAndOne)
{
    QuickProperties* name = Output("姓名", 1, "T03.XM");
    Output("月工资", 0, "T03.YGZ", 1);
    // The 250 values split into v000 to v100, v101 to v201 and v202 to v249: 101, 101 and 48. This
    // dimension names no dictionary, and its values are listed as chosen, not as a complement.
    for (int i = 0; i < 250; ++i)
        name->GetValues().insert(Format("v%03d", i));
    const std::string condition = Condition();
    // Three chunks, any of which may hold the value.
    std::size_t chunks = 0;
    // The searched text opens each chunk's pattern once, so its occurrences count the chunks.
    for (std::size_t at = condition.find("(/^(?:"); at != std::string::npos; at = condition.find("(/^(?:", at + 1))
        ++chunks;
    EXPECT_EQ(chunks, 3u);
    EXPECT_EQ(condition.substr(0, 16), "((/^(?:v000|v001");
    EXPECT_NE(condition.find("v100)$/).test(T03.XM) || (/^(?:v101|"), std::string::npos);
    EXPECT_NE(condition.find("v249)$/).test(T03.XM))"), std::string::npos);
}

TEST_F(QuickDoc, ManyCodesLeftOutMustBeInNoneOfTheirChunks)
{
    auto* codes = new ZelkorTable::DictionImpl("BM", "编码");
    codes->SetLength(3);
    for (int i = 0; i < 400; ++i)
        codes->AddDictItem(Format("%03d", i).c_str(), Format("项%d", i).c_str());
    demo.doc.GetDictionFactory()->AddDiction(codes);
    QuickProperties* code = Output("编码", 1, "FM.BM", 0, "BM");
    Output("营业收入", 0, "T02.B2", 1);
    // Choosing 250 of 400 codes leaves 150, the smaller side, so the condition lists 250 to 399
    // negated.
    for (int i = 0; i < 250; ++i)
        code->GetValues().insert(Format("%03d", i));
    // 150 codes left out: two negated chunks, both of which must hold.
    const std::string condition = Condition();
    EXPECT_EQ(condition.rfind("(!(/^(?:250|251", 0), 0u) << condition.substr(0, 40);
    // The first chunk ends at 350 after 101 codes and the second holds the remaining 49. They are
    // joined with && because a code must be absent from both; with || a code left out in one chunk
    // would pass by being absent from the other. Coded patterns have no closing $.
    EXPECT_NE(condition.find("350)/).test(FM.BM) && !(/^(?:351|"), std::string::npos);
    EXPECT_EQ(condition.find(" || "), std::string::npos);
}

TEST_F(QuickDoc, ACodedDimensionWithItsLevelsGivesTotalAndSubtotalRows)
{
    auto* regions = new ZelkorTable::DictionImpl("DQ", "地区");
    regions->SetLength(4);
    // Levels are code lengths counted from the start: 11 is the first level and 1101 lies below
    // it. One dimension therefore fills two columns, which is why `dimensions` is 2 below.
    regions->SetLevels({2, 4});
    regions->AddDictItem("11", "北京");
    regions->AddDictItem("1101", "东城");
    demo.doc.GetDictionFactory()->AddDiction(regions);
    QuickProperties* region = Output("地区", 1, "FM.DQ", 0, "DQ");
    Output("营业收入", 0, "T02.B2", 1);
    int dimensions = -1;
    std::vector<int> types;
    CTable target(new ZelkorTable::StyleManager(), "A", "A");
    CTaskScript script;
    ASSERT_EQ(doc.PrepareQuery(&target, &script, &dimensions, &types), 1);
    EXPECT_EQ(target.GetTableID(), "Quick");
    EXPECT_EQ(target.GetTableName(), "快速查询");
    EXPECT_EQ(dimensions, 2);
    EXPECT_EQ(types, (std::vector<int>{0, 0, 1}));
    // Row 0 is the heading, row 1 the grand total, row 2 the subtotal and row 3 the detail.
    ASSERT_EQ(target.GetRowCount(), 4);
    ASSERT_EQ(target.GetColumnCount(), 3);
    EXPECT_EQ(target.GetCellValue(1, 0), "\"总计\"");
    // CPoint takes the column first, then the row; a merged cell maps to the top left cell of its
    // box.
    EXPECT_EQ(target.GetMappingBox(CPoint(1, 1)), CPoint(0, 1)) << "总计 spans both dimension columns";
    EXPECT_EQ(target.GetCellValue(2, 1), "\"合计\"");
    EXPECT_EQ(target.GetMappingBox(CPoint(0, 3)), CPoint(0, 2)) << "column 0 merged over rows 2..3";
    EXPECT_EQ(target.GetCellValue(2, 0), "__dictDQ.getItemName(FM.DQ.substr(0, 2))");
    EXPECT_EQ(target.GetCellValue(3, 1), "__dictDQ.getItemName(FM.DQ.substr(0, 4))");
    // The measure's expression is the same in the total, subtotal and detail rows.
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(target.GetCellValue(r, 2), "T02.B2") << r;
    EXPECT_EQ(target.GetCellValue(0, 0), "地区");
    // The dictionaries load in the common script.
    EXPECT_NE(script.getCommonScript().find(" var __dictDQ = loadDict(\"地区\"); \n"), std::string::npos);
    // A code matches the codes that begin with it.
    region->GetValues() = {"11"};
    // This script was generated before the value was chosen, so it stays empty; the next check
    // generates anew into a script of its own.
    EXPECT_EQ(script.getAuditScript("Quick"), "");
    // The pattern is open at the end, so 11 also matches 1101. One of the two codes is chosen,
    // exactly half, so the test is not negated.
    EXPECT_EQ(Condition(), "((/^(?:11)/).test(FM.DQ))");

    // Totals off: one template row holding both dimension cells and the measure.
    doc.OnToggleTotals();
    CTable flat(new ZelkorTable::StyleManager(), "A", "A");
    ASSERT_EQ(doc.PrepareQuery(&flat, &script, &dimensions, &types), 1);
    EXPECT_EQ(flat.GetRowCount(), 2);
    EXPECT_EQ(flat.GetCellValue(1, 0), "__dictDQ.getItemName(FM.DQ.substr(0, 2))");
    EXPECT_EQ(flat.GetCellValue(1, 1), "__dictDQ.getItemName(FM.DQ.substr(0, 4))");
    EXPECT_EQ(flat.GetCellValue(1, 2), "T02.B2");
}

TEST_F(QuickDoc, AnUncodedFirstDimensionGivesTheListWithGroupingOnLeadingDimensions)
{
    Output("单位标识", 1, "FM.UNITID");
    Output("性别", 1, "T03.getFloatRow(2).XB", 0, "性别");
    Output("月工资", 0, "T03.getFloatRow(2).YGZ", 1);
    int dimensions = -1;
    std::vector<int> types;
    CTable target(new ZelkorTable::StyleManager(), "A", "A");
    CTaskScript script;
    // Totals have not been switched off here, yet the uncoded first dimension leads to one heading
    // and one template row.
    ASSERT_EQ(doc.PrepareQuery(&target, &script, &dimensions, &types), 1);
    EXPECT_EQ(dimensions, 2);
    EXPECT_EQ(types, (std::vector<int>{0, 0, 1}));
    ASSERT_EQ(target.GetRowCount(), 2);
    EXPECT_EQ(target.GetCellValue(1, 0), "FM.UNITID");
    // The dictionary is looked up with the whole value, with no substr as in the levelled case, so
    // this dimension takes a single column.
    EXPECT_EQ(target.GetCellValue(1, 1), "__dict性别.getItemName(T03.getFloatRow(2).XB)");
    EXPECT_EQ(target.GetCellValue(1, 2), "T03.getFloatRow(2).YGZ");
    EXPECT_EQ(target.GetCellValue(0, 2), "月工资");
}

}  // namespace
