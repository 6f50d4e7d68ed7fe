#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ReportEngineTestSupport.h"
#include "reportengine/JsReportEngine.h"
#include "reportengine/ProgressCallback.h"
#include "reportengine/ReportDataSource.h"
#include "reportengine/ReportTemplate.h"
#include "script/JSScriptRuntime.h"
#include "script/ScriptEngine.h"
#include "table/Table.h"

namespace {

using ReportTest::MakeDesign;
using ReportTest::MakeTextCell;

// Records as script texts: Next runs the next one in the engine, which
// defines the globals the cell scripts read.
class ScriptRecords : public ReportDataSource {
public:
    ScriptRecords(CScriptEngine& engine, std::vector<std::string> records)
        : m_engine(engine), m_records(std::move(records)) {}
    int GetRecordCount() override
    {
        ++countCalls;
        return static_cast<int>(m_records.size());
    }
    int Next() override
    {
        if (m_next >= m_records.size())
            return 0;
        std::string ignored;
        EXPECT_TRUE(m_engine.Eval("", CScriptEngine::PredealScript(m_records[m_next++]).c_str(), ignored));
        return 1;
    }
    int countCalls = 0;

private:
    CScriptEngine& m_engine;
    std::vector<std::string> m_records;
    std::size_t m_next = 0;
};

class RecordingProgress : public ProgressCallback {
public:
    void SetRange(int range) override { events.push_back("range " + std::to_string(range)); }
    void SetMessage(const char* text) override { events.push_back(text); }
    void StepIt() override { ++steps; }
    int CheckCancel() override { return 0; }
    std::vector<std::string> events;
    int steps = 0;
};

// A list design: the key (fill 2) and an amount in one band row.
std::unique_ptr<CTable> MakeFillListDesign()
{
    auto design = MakeDesign(1, 2, "F1");
    MakeTextCell(*design, 0, 0);
    design->SetCellValue(0, 0, "'k'");
    design->SetCellValue(0, 1, "2");
    ReportEngine::SetCellFill(&design->GetCell(0, 0), 2);
    return design;
}

class ReportFillTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(1, engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime())); }

    // Fills and keeps the results.
    std::vector<std::unique_ptr<CTable>> Fill(ReportTemplate& source, std::vector<std::string> records,
                                              ProgressCallback* progress = nullptr)
    {
        ScriptRecords data(engine, std::move(records));
        JsReportEngine fill(&engine);
        fill.SetProgressCallback(progress);
        std::vector<std::unique_ptr<CTable>> owned;
        for (CTable* table : fill.FillReport(&source, &data))
            owned.emplace_back(table);
        EXPECT_EQ("", fill.GetLastError());
        if (!progress) {
            EXPECT_EQ(0, data.countCalls);
        }
        return owned;
    }

    ReportTest::ErrorRecorder errors;
    CScriptEngine engine;
};

TEST_F(ReportFillTest, ProgressRunsThroughTheStagesInOrder)
{
    auto t1 = MakeDesign(1, 1, "T1");
    auto t2 = MakeDesign(1, 1, "T2");
    t1->SetCellValue(0, 0, "n");
    t2->SetCellValue(0, 0, "n * 2");
    ReportTemplate source;
    source.SetTemplates({t1.get(), t2.get()});
    // Failing calculation scripts are reported and the fill goes on.
    source.SetCommonCalcScript("throw new Error('calc');");
    source.SetTemplateCalcScript(t2.get(), "(");
    RecordingProgress progress;
    auto results = Fill(source, {"var n = 1;", "n = 2;", "n = 3;"}, &progress);

    const std::vector<std::string> expected = {"range 7", "初始化...", "生成报表...", "生成结果表...", "运行计算公式..."};
    EXPECT_EQ(expected, progress.events);
    EXPECT_EQ(7, progress.steps);
    ASSERT_EQ(2u, results.size());
    EXPECT_EQ("6.000000", results[0]->GetCellValue(0, 0));
    EXPECT_EQ("12.000000", results[1]->GetCellValue(0, 0));
    EXPECT_EQ("T2", results[1]->GetTableID());
    EXPECT_EQ(2u, errors.Messages().size());

    // Without records: the range is the tables + 2, the tables are built.
    RecordingProgress empty;
    auto none = Fill(source, {}, &empty);
    EXPECT_EQ("range 4", empty.events.front());
    EXPECT_EQ(4, empty.steps);
    ASSERT_EQ(2u, none.size());
    EXPECT_EQ("0.000000", none[0]->GetCellValue(0, 0));
}

TEST_F(ReportFillTest, CellScriptValuesAsText)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"3", "3"}, {"6/2", "3"}, {"1/4", "0.250000"}, {"1073741824", "1073741824.000000"},
        {"-1073741824", "-1073741824"}, {"-0", "-0.000000"}, {"true", ""}, {"null", ""}, {"({})", ""},
        {"'ab'", "ab"}, {"'金额'", "金额"}, {"0/0", "nan"}, {"undefinedname", ""}, {"1e300", std::to_string(1e300)},
        // Six decimals, rounded as the C library's "%f" rounds them.
        {"1/3", std::to_string(1.0 / 3)}, {"-2.5e-7", std::to_string(-2.5e-7)}, {"0.0000005", std::to_string(0.0000005)},
        {"123456789.1234565", std::to_string(123456789.1234565)}, {"-1/0", "-inf"}, {"2.675", std::to_string(2.675)},
        {"1073741823", "1073741823"}, {"-1073741825", "-1073741825.000000"},
        // Stored without trailing blanks.
        {"'ab  '", "ab"}, {"'金额 \\t'", "金额"}, {"' x.\\n'", " x."}, {"'  '", ""}, {"'a~'", "a~"},
    };
    auto design = MakeDesign(1, static_cast<int>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        MakeTextCell(*design, 0, static_cast<int>(i));
        design->SetCellValue(0, static_cast<int>(i), cases[i].first.c_str());
    }
    ReportTemplate source;
    source.SetTemplates({design.get()});
    auto results = Fill(source, {""});
    ASSERT_EQ(1u, results.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].second, results[0]->GetCellValue(0, static_cast<int>(i))) << cases[i].first;
    }
}

TEST_F(ReportFillTest, ConditionsSkipOnlyFalseAndZero)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"false", "0.000000"}, {"0", "0.000000"}, {"undefinedname", "0.000000"},  // a failing condition rejects
        {"0.5", "2.000000"}, {"'x'", "2.000000"}, {"null", "2.000000"}, {"({})", "2.000000"},
        {"true", "2.000000"}, {"-3", "2.000000"}, {"(", "2.000000"},  // one that does not compile is none
    };
    std::vector<std::unique_ptr<CTable>> designs;
    std::vector<const CTable*> list;
    ReportTemplate source;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        designs.push_back(MakeDesign(1, 1));
        designs.back()->SetCellValue(0, 0, "1");
        list.push_back(designs.back().get());
    }
    source.SetTemplates(list);
    for (std::size_t i = 0; i < cases.size(); ++i)
        source.SetTemplateCondition(list[i], cases[i].first.c_str());
    auto results = Fill(source, {"", ""});
    ASSERT_EQ(cases.size(), results.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cases[i].second, results[i]->GetCellValue(0, 0)) << cases[i].first;
}

TEST_F(ReportFillTest, CommonScriptRunsBeforeTheTablesOfEachRecord)
{
    auto design = MakeDesign(1, 1);
    design->SetCellValue(0, 0, "Counter");
    ReportTemplate source;
    source.SetTemplates({design.get()});
    source.SetCommonScript("counter = (typeof counter == 'number' ? counter : 0) + 1;");
    auto results = Fill(source, {"", "", ""});
    EXPECT_EQ("6.000000", results[0]->GetCellValue(0, 0));  // 1 + 2 + 3

    // A template without design tables still runs its common script.
    ReportTemplate bare;
    bare.SetCommonScript("seen = (typeof seen == 'number' ? seen : 0) + 1;");
    EXPECT_TRUE(Fill(bare, {"", ""}).empty());
    std::string seen;
    ASSERT_TRUE(engine.Eval("", "seen", seen));
    EXPECT_EQ("2", seen);
}

TEST_F(ReportFillTest, EmptyKeyEndsItsRowInThatRecordOnly)
{
    // Row 0: a value left of the band, the key (fill 2), a value in the band;
    // row 1: a total under the band.
    auto design = MakeDesign(2, 3);
    MakeTextCell(*design, 0, 1);
    design->SetCellValue(0, 0, "v");
    design->SetCellValue(0, 1, "k");
    design->SetCellValue(0, 2, "v");
    design->GetCell(1, 0).SetAttribute(CCell::ATTR_STORE, false);
    design->SetCellValue(1, 0, "合计");
    design->SetCellValue(1, 1, "");
    design->SetCellValue(1, 2, "v");
    ReportEngine::SetCellFill(&design->GetCell(0, 1), 2);
    ReportTemplate source;
    source.SetTemplates({design.get()});
    auto results = Fill(source, {"var k = 'a', v = 1;", "k = '', v = 2;", "k = 'b', v = 4;"});
    const CTable& result = *results[0];
    ASSERT_EQ(3, result.GetRowCount());
    // The cell before the key kept the record's value; the rest of its row
    // did not; the next row was filled.
    EXPECT_EQ("7.000000", result.GetCellValue(0, 0));
    EXPECT_EQ(CSize(1, 2), result.GetCellPtr(0, 0)->GetCoveredScale());
    EXPECT_EQ("a", result.GetCellValue(0, 1));
    EXPECT_EQ("1.000000", result.GetCellValue(0, 2));
    EXPECT_EQ("b", result.GetCellValue(1, 1));
    EXPECT_EQ("4.000000", result.GetCellValue(1, 2));
    EXPECT_EQ("合计", result.GetCellValue(2, 0));
    EXPECT_EQ("7.000000", result.GetCellValue(2, 2));
}

TEST_F(ReportFillTest, HorizontalFillEndsTheColumn)
{
    // Column 0: the key (fill 1) over a value; column 1: a total beside it.
    auto design = MakeDesign(2, 2);
    MakeTextCell(*design, 0, 0);
    design->SetCellValue(0, 0, "k");
    design->SetCellValue(1, 0, "v");
    design->SetCellValue(1, 1, "v");
    ReportEngine::SetCellFill(&design->GetCell(0, 0), 1);
    ReportTemplate source;
    source.SetTemplates({design.get()});
    auto results = Fill(source, {"var k = 'y', v = 1;", "k = '', v = 2;", "k = 'x', v = 4;"});
    const CTable& result = *results[0];
    ASSERT_EQ(3, result.GetColumnCount());
    EXPECT_EQ("x", result.GetCellValue(0, 0));
    EXPECT_EQ("4.000000", result.GetCellValue(1, 0));
    EXPECT_EQ("y", result.GetCellValue(0, 1));
    EXPECT_EQ("1.000000", result.GetCellValue(1, 1));
    EXPECT_EQ("7.000000", result.GetCellValue(1, 2));
}

TEST_F(ReportFillTest, CalculationScriptsSeeTheResultTables)
{
    auto t1 = MakeDesign(1, 1, "Tab1");
    auto t2 = MakeDesign(1, 1, "Tab2");
    t1->SetCellValue(0, 0, "n");
    t2->SetCellValue(0, 0, "n * 10");
    ReportTemplate source;
    source.SetTemplates({t1.get(), t2.get()});
    // The common script runs first; each table's own cells are reached
    // without its name, the others' by their lower-case IDs. The fill's own
    // names (n) are not seen.
    source.SetCommonCalcScript("tab2.a1 = tab2.a1 + 1;");
    source.SetTemplateCalcScript(t1.get(), "A1 = A1 * 2 + TAB2.A1 + (typeof n == 'undefined' ? 0 : 1000);");
    auto results = Fill(source, {"var n = 1;", "n = 2;"});
    ASSERT_EQ(2u, results.size());
    EXPECT_EQ("31.000000", results[1]->GetCellValue(0, 0));
    EXPECT_EQ("37.000000", results[0]->GetCellValue(0, 0));
    EXPECT_TRUE(errors.Messages().empty());
}

// Records whose Next fails after the first.
class ThrowingRecords : public ReportDataSource {
public:
    int GetRecordCount() override { return 2; }
    int Next() override
    {
        if (m_calls++ == 1)
            throw std::runtime_error("the source broke");
        return 1;
    }

private:
    int m_calls = 0;
};

TEST_F(ReportFillTest, ExceptionFromTheSourceLeavesTheFillWithoutLeaks)
{
    auto design = MakeFillListDesign();
    ReportTemplate source;
    source.SetTemplates({design.get(), design.get()});
    ThrowingRecords data;
    JsReportEngine fill(&engine);
    RecordingProgress progress;
    fill.SetProgressCallback(&progress);
    EXPECT_THROW((void)fill.FillReport(&source, &data), std::runtime_error);
    EXPECT_EQ("", fill.GetLastError());
}

// A source that reads the script "n" itself, each read through `read`
// (given the read's number, from 1), and tells which scripts it was asked.
class DirectRecords : public ScriptRecords {
public:
    using Reader = std::function<bool(int number, std::string& text)>;

    DirectRecords(CScriptEngine& engine, std::vector<std::string> records, Reader read)
        : ScriptRecords(engine, std::move(records)), m_read(std::move(read))
    {
    }

    class Field : public ReportDirectField {
    public:
        explicit Field(DirectRecords& owner) : m_owner(owner) {}
        bool Read(std::string& text) override { return m_owner.m_read(++m_owner.reads, text); }

    private:
        DirectRecords& m_owner;
    };

    std::unique_ptr<ReportDirectField> GetDirectField(const CTable* design, const std::string& script) override
    {
        asked.push_back(design->GetTableID() + ":" + script);
        return script == "n" ? std::make_unique<Field>(*this) : nullptr;
    }

    std::vector<std::string> asked;
    int reads = 0;

private:
    Reader m_read;
};

// Fills the report and gives each result row's first `columns` cells joined
// by "|".
std::vector<std::string> FilledRows(CScriptEngine& engine, ReportTemplate& source, ReportDataSource& data,
                                    int columns)
{
    JsReportEngine fill(&engine);
    std::vector<std::string> rows;
    for (CTable* table : fill.FillReport(&source, &data)) {
        for (int row = 0; row < table->GetRowCount(); ++row) {
            std::string text;
            for (int col = 0; col < columns; ++col)
                text += (col ? "|" : "") + table->GetCellValue(row, col);
            rows.push_back(std::move(text));
        }
        delete table;
    }
    return rows;
}

TEST_F(ReportFillTest, TheSourceReadsTheFieldsItKnowsUnlessACommonScriptRuns)
{
    auto design = MakeDesign(1, 3, "D1");
    MakeTextCell(*design, 0, 0);
    design->SetCellValue(0, 0, "  K");  // predealt, without the leading blanks
    design->SetCellValue(0, 1, "N");
    ReportEngine::SetCellFill(&design->GetCell(0, 0), 2);
    MakeTextCell(*design, 0, 1);
    design->SetCellValue(0, 2, "n * 2");
    ReportTemplate source;
    source.SetTemplates({design.get()});
    const std::vector<std::string> records{"var k = 'a', n = 1;", "k = 'b'; n = 2;", "k = 'c'; n = 3;"};
    auto fill = [&](DirectRecords& data) { return FilledRows(engine, source, data, 3); };

    // "direct <read>" for the first two reads, the script's value from the third on.
    const auto firstTwo = [](int number, std::string& text) {
        if (number >= 3)
            return false;
        text = "direct " + std::to_string(number);
        return true;
    };
    DirectRecords direct(engine, records, firstTwo);
    EXPECT_EQ(fill(direct), (std::vector<std::string>{"a|direct 1|2.000000", "b|direct 2|4.000000", "c|3|6.000000"}));
    EXPECT_EQ(direct.asked, (std::vector<std::string>{"D1:k", "D1:n", "D1:n * 2"}));

    // A common script may bind the names anew: every script runs.
    source.SetCommonScript("var unused = 0;");
    DirectRecords scripted(engine, records, firstTwo);
    EXPECT_EQ(fill(scripted), (std::vector<std::string>{"a|1|2.000000", "b|2|4.000000", "c|3|6.000000"}));
    EXPECT_TRUE(scripted.asked.empty());
    EXPECT_TRUE(errors.Messages().empty());
}

// Every record hands the field an empty text; what it wrote before
// declining gives way to the script's value, and a value is kept trimmed.
TEST_F(ReportFillTest, AFieldReadsIntoAnEmptyTextEachRecord)
{
    auto design = MakeDesign(1, 2, "D1");
    MakeTextCell(*design, 0, 0);
    design->SetCellValue(0, 0, "K");
    ReportEngine::SetCellFill(&design->GetCell(0, 0), 2);
    MakeTextCell(*design, 0, 1);
    design->SetCellValue(0, 1, "N");
    ReportTemplate source;
    source.SetTemplates({design.get()});
    // The field adds to the text it is given and declines on its second
    // read, having written a part.
    DirectRecords data(engine, {"var k = 'a', n = 1;", "k = 'b'; n = 2;", "k = 'c'; n = 3;"},
                       [](int number, std::string& text) {
                           text += number == 2 ? std::string("part") : "v" + std::to_string(number) + "  ";
                           return number != 2;
                       });
    const std::vector<std::string> rows = FilledRows(engine, source, data, 2);
    EXPECT_EQ(rows, (std::vector<std::string>{"a|v1", "b|2", "c|v3"}));
    EXPECT_EQ(data.reads, 3);
    EXPECT_TRUE(errors.Messages().empty());
}

}  // namespace
