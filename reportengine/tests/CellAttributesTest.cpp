#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "ReportEngineTestSupport.h"
#include "reportengine/CellValue.h"
#include "reportengine/FixedText.h"
#include "reportengine/ReportEngine.h"

namespace {

using ReportTest::MakeDesign;

// A stored, effective cell whose report bits are exactly the pattern.
CCell StoredCellWithBits(std::uint32_t bits)
{
    CCell cell;
    cell.SetAttribute(CCell::ATTR_STORE, true);
    cell.SetAttribute(0xFF0000, false);
    cell.SetAttribute(bits, true);
    return cell;
}

TEST(CellAttributesTest, EveryBitPatternReads)
{
    struct Case {
        std::uint32_t bits;
        int fill, aggregate, merge;
    };
    const Case cases[] = {
        {0x000000, 0, 0, 1},
        {0x010000, 1, 0, 1},
        {0x020000, 2, 0, 1},
        {0x030000, 0, 0, 1},  // fill pattern 3
        {0x140000, 0, 5, 1},  // aggregate 5, last value
        {0x180000, 0, 0, 1},  // aggregate pattern 6
        {0x7C0000, 0, 0, 1},  // aggregate pattern 31
        {0x800000, 0, 0, 0},
        {0xFF0000, 0, 0, 0},
        {0x8E0000, 2, 3, 0},
    };
    for (const Case& c : cases) {
        const CCell cell = StoredCellWithBits(c.bits);
        EXPECT_EQ(c.fill, ReportEngine::GetCellFill(&cell)) << std::hex << c.bits;
        EXPECT_EQ(c.aggregate, ReportEngine::GetCellAggregate(&cell)) << std::hex << c.bits;
        EXPECT_EQ(c.merge, ReportEngine::GetCellMerge(&cell)) << std::hex << c.bits;
    }
}

TEST(CellAttributesTest, SettersChangeOnlyTheirOwnField)
{
    CCell cell = StoredCellWithBits(0);
    const std::uint32_t others = cell.GetAttributes();
    EXPECT_EQ(0, ReportEngine::GetCellFill(&cell));
    EXPECT_EQ(0, ReportEngine::GetCellAggregate(&cell));
    EXPECT_EQ(1, ReportEngine::GetCellMerge(&cell));

    ReportEngine::SetCellFill(&cell, 2);
    EXPECT_EQ(others | 0x20000, cell.GetAttributes());
    ReportEngine::SetCellAggregate(&cell, 4);
    ReportEngine::SetCellMerge(&cell, 0);
    EXPECT_EQ(others | 0x20000 | (4u << 18) | 0x800000, cell.GetAttributes());
    ReportEngine::SetCellFill(&cell, 1);
    EXPECT_EQ(1, ReportEngine::GetCellFill(&cell));
    EXPECT_EQ(4, ReportEngine::GetCellAggregate(&cell));

    // Values too wide for their field stay inside it.
    ReportEngine::SetCellFill(&cell, 7);
    ReportEngine::SetCellAggregate(&cell, 0x3F);
    EXPECT_EQ(others | 0x30000 | 0x7C0000 | 0x800000, cell.GetAttributes());
    ReportEngine::SetCellMerge(&cell, 5);
    EXPECT_EQ(1, ReportEngine::GetCellMerge(&cell));
    EXPECT_EQ(others | 0x30000 | 0x7C0000, cell.GetAttributes());
}

TEST(CellAttributesTest, FillNeedsAnEffectiveStoredCell)
{
    CCell loose;  // a new cell is not stored
    EXPECT_EQ(0, ReportEngine::GetCellFill(&loose));
    EXPECT_EQ(0, ReportEngine::GetCellAggregate(&loose));
    EXPECT_EQ(1, ReportEngine::GetCellMerge(&loose));
    ReportEngine::SetCellFill(&loose, 2);
    ReportEngine::SetCellAggregate(&loose, 3);
    ReportEngine::SetCellMerge(&loose, 0);
    EXPECT_EQ(0, ReportEngine::GetCellFill(&loose));
    EXPECT_EQ(3, ReportEngine::GetCellAggregate(&loose));
    EXPECT_EQ(0, ReportEngine::GetCellMerge(&loose));

    CCell covered = StoredCellWithBits(0x010000);
    covered.SetAttribute(CCell::ATTR_EFFECTIVE, false);
    EXPECT_EQ(0, ReportEngine::GetCellFill(&covered));
    EXPECT_EQ(0, ReportEngine::GetCellFill(nullptr));
}

TEST(CellAttributesTest, FillTypeOfTheFirstMarkedCellInRowOrder)
{
    ReportEngine engine;
    auto design = MakeDesign(3, 4);
    EXPECT_EQ(0, engine.GetFillType(design.get()));
    ReportEngine::SetCellFill(&design->GetCell(1, 0), 2);
    ReportEngine::SetCellFill(&design->GetCell(0, 3), 1);
    EXPECT_EQ(1, engine.GetFillType(design.get()));

    // Marks on cells that are not effective or not stored do not count.
    auto hidden = MakeDesign(2, 2);
    ReportEngine::SetCellFill(&hidden->GetCell(0, 0), 1);
    hidden->GetCell(0, 0).SetAttribute(CCell::ATTR_STORE, false);
    hidden->GetCell(0, 1).SetAttribute(0x030000, true);  // pattern 3 reads 0
    ReportEngine::SetCellFill(&hidden->GetCell(1, 1), 2);
    hidden->CreateMergedArea(CRect(0, 1, 1, 1));          // (1, 1) is covered now
    EXPECT_EQ(0, engine.GetFillType(hidden.get()));
    EXPECT_EQ(0, engine.GetFillType(nullptr));
}

TEST(CellValueTest, AggregatesAndTexts)
{
    struct Step {
        const char* text;  // null: append the number
        double number;
    };
    struct Case {
        int numeric, aggregate;
        std::vector<Step> steps;
        const char* expected;
    };
    const Case cases[] = {
        {1, 0, {}, "0.000000"},
        {1, 1, {}, "0.000000"},  // an average over nothing is 0
        {1, 3, {}, "0.000000"},
        {1, 0, {{"1.5abc", 0}, {" 2", 0}, {"", 0}, {"x", 0}}, "3.500000"},
        {1, 1, {{nullptr, 1}, {nullptr, 2}, {"4", 0}}, "2.333333"},
        {1, 2, {{"9", 0}, {"", 0}, {nullptr, 7}}, "3.000000"},
        {1, 3, {{nullptr, -5}, {nullptr, -7}}, "-5.000000"},
        {1, 4, {{"3", 0}, {"1", 0}, {"2", 0}}, "1.000000"},
        {1, 5, {{"3", 0}, {"1", 0}, {"2", 0}}, "2.000000"},
        {1, 9, {{"1", 0}, {"2", 0}}, "3.000000"},   // outside 1 to 5: sum
        {1, -1, {{"1", 0}, {"2", 0}}, "3.000000"},
        {0, 0, {{"a", 0}, {"b", 0}}, "b"},
        {0, 3, {{"a", 0}, {nullptr, 2.5}}, "2.500000"},
        {0, 0, {{nullptr, 0}}, "0.000000"},
    };
    for (const Case& c : cases) {
        CellValue value(c.numeric, c.aggregate);
        for (const Step& step : c.steps) {
            if (step.text)
                value.AppendValue(step.text);
            else
                value.AppendValue(step.number);
        }
        EXPECT_STREQ(c.expected, value.GetValue()) << c.numeric << " " << c.aggregate;
    }
}

// A value made with its first value (a new group with its first record's)
// is the value made empty and then given it, for every aggregate, and goes
// on the same way: the sign of a zero, a NUL inside a text, a text that is
// no number.
TEST(CellValueTest, MadeWithItsFirstValueAsAppended)
{
    const std::string texts[] = {"2.5", "-0", "", "abc", std::string("ab\0cd", 5), "1e3", " 7", "北京"};
    const double numbers[] = {2.5, -0.0, 0.0, -7.25, std::numeric_limits<double>::infinity()};
    auto expectSame = [](CellValue& made, CellValue& appended, const std::string& what) {
        EXPECT_EQ(appended.GetText(), made.GetText()) << what;
        // The text without a string of its own is the same text.
        char buffer[kFixedTextRoom];
        EXPECT_EQ(made.GetText(), made.GetText(buffer)) << what;
        EXPECT_EQ(appended.GetCount(), made.GetCount()) << what;
        const double a = appended.GetAccumulator();
        const double b = made.GetAccumulator();
        EXPECT_TRUE(a == b && std::signbit(a) == std::signbit(b)) << what << ": " << a << " " << b;
        made.AppendValue("-1.5");
        appended.AppendValue("-1.5");
        EXPECT_STREQ(appended.GetValue(), made.GetValue()) << what << ", then -1.5";
    };
    for (int numeric : {0, 1}) {
        for (int aggregate : {0, 1, 2, 3, 4, 5, 9}) {
            const std::string kind = std::to_string(numeric) + " " + std::to_string(aggregate) + " ";
            for (const std::string& text : texts) {
                CellValue made(numeric, aggregate, text);
                CellValue appended(numeric, aggregate);
                appended.AppendValue(text);
                expectSame(made, appended, kind + "'" + text + "'");
                CellTexts store;
                CellValue kept(numeric, aggregate, text, store);
                CellValue alsoAppended(numeric, aggregate);
                alsoAppended.AppendValue(text);
                expectSame(kept, alsoAppended, kind + "'" + text + "' kept in a store");
            }
            for (double number : numbers) {
                CellValue made(numeric, aggregate, number);
                CellValue appended(numeric, aggregate);
                appended.AppendValue(number);
                expectSame(made, appended, kind + std::to_string(number));
            }
        }
    }
}

// A text cell made with the text of `same` (a group's key) refers to it;
// any other text, one that differs in a byte or in length only included, is
// kept as it is.
TEST(CellValueTest, FirstTextSharedOnlyWhenItIsTheSame)
{
    const std::string longKey(40, 'k');
    struct Case {
        std::string first;
        std::string same;
        bool shared;
    } cases[] = {
        {"200010", "200010", true},
        {"200010", "200011", false},
        {"100010", "200010", false},
        {"200010", "20001", false},
        {"20001", "200010", false},
        {"单位12", "单位12", true},
        {"单位12", "单位13", false},
        {std::string("ab\0cd", 5), "ab", true},  // the text up to its NUL
        {longKey, longKey, true},
        {longKey, longKey.substr(0, 39) + "x", false},
        {"x" + longKey.substr(1), longKey, false},
    };
    for (const Case& c : cases) {
        CellTexts store;
        CellValue made(0, 5, c.first, store, &c.same);
        EXPECT_EQ(std::string(c.first.c_str()), made.GetText()) << c.first << " / " << c.same;
        EXPECT_EQ(c.shared, made.GetValue() == c.same.c_str()) << c.first << " / " << c.same;
    }
}

// Texts kept in a store stay in place and whole as the store fills its
// blocks, a text longer than a block included, and a value moved keeps its
// text.
TEST(CellValueTest, TextsKeptInAStoreStayWhole)
{
    CellTexts store;
    std::vector<CellValue> values;
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i)
        texts.push_back(i == 1500 ? std::string(40000, 'x') : "单位" + std::to_string(i));
    values.reserve(1);  // grows as they are made: every value is moved
    for (const std::string& text : texts)
        values.emplace_back(0, 5, text, store);
    for (std::size_t i = 0; i < texts.size(); ++i)
        ASSERT_EQ(texts[i], values[i].GetText()) << i;
    values[7].AppendValue("later");
    EXPECT_STREQ("later", values[7].GetValue());
    EXPECT_EQ(texts[8], values[8].GetValue());
}

// Numbers are written as printf's "%f" writes them, whatever the value.
TEST(CellValueTest, NumbersAreWrittenAsPrintfWritesThem)
{
    const double values[] = {0.0, -0.0, 2.5, -2.5, 0.0000005, 0.0000015, -0.0000004, 1e21, 123456789.123456789,
                             5e-324, 1e308, std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN()};
    for (double number : values) {
        char expected[400];
        std::snprintf(expected, sizeof expected, "%f", number);
        CellValue value(1, 5);
        value.AppendValue(number);
        EXPECT_STREQ(expected, value.GetValue()) << number;
        CellValue text(0, 0);
        text.AppendValue(number);
        EXPECT_STREQ(expected, text.GetValue()) << number;
    }
}

TEST(CellValueTest, LargeNumbersAreWrittenWhole)
{
    CellValue value(1, 5);
    value.AppendValue(1e308);
    const std::string text = value.GetValue();
    EXPECT_EQ(309u + 7u, text.size());
    EXPECT_EQ("1000000000", text.substr(0, 10));
    EXPECT_EQ(".000000", text.substr(text.size() - 7));

    CellValue words(0, 0);
    words.AppendValue(-1e308);
    EXPECT_EQ(310u + 7u, std::string(words.GetValue()).size());
    value.AppendValue(static_cast<const char*>(nullptr));  // reads as the empty text: 0
    EXPECT_STREQ("0.000000", value.GetValue());
}

}  // namespace
