// The plain reads of a query run, read without the script engine, against
// the same cell scripts run by the engine as the report fill runs them: the
// same text for every cell text, number and text cells, plain and bound
// tables; the reads it leaves to the script are those the script reports or
// converts otherwise.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/testsupport/Utf8Reference.h"
#include "query/DirectField.h"
#include "report/factory/ScriptDataSource.h"
#include "report/script/ScriptFhTable.h"
#include "report/tasktime/TaskTime.h"
#include "reportengine/JsReportEngine.h"
#include "reportengine/ReportDataSource.h"
#include "script/JSScriptRuntime.h"
#include "script/ScriptEngine.h"
#include "script/ScriptProxy.h"
#include "script/ScriptTable.h"
#include "table/Cell.h"
#include "table/CommandCellsProperty.h"
#include "table/Properties.h"
#include "table/TableModel.h"
#include "table/tests/TableTestSupport.h"

namespace {

// Shows the texts it was given in place of the cells' own (a bound table's
// values come from its model).
class DirectTextModel : public ZelkorTable::TableModel {
public:
    explicit DirectTextModel(CTable& table) : m_table(table) {}
    bool Load(const char*) override { return true; }
    bool Save(const char*) override { return true; }
    void Clear() override {}
    int GetRowCount() const override { return m_rows; }
    bool IsCellEditable(int, int) const override { return false; }
    int SetCellValue(int row, int, const char*) override { return row; }
    int SetCellValue(int row, int, Variant&) override { return row; }
    std::string GetCellValue(int, int) const override { return value; }
    bool IsFloatRow(int) const override { return false; }
    void FloatRowToPhyRow(int row, int& phyRow, int& index) const override
    {
        phyRow = row;
        index = 0;
    }
    int OriPhyRowToFloatRow(int row) const override { return row; }
    int InsertFloatRow(int, int, int) override { return -1; }
    int DeleteFloatRow(int, int) override { return -1; }
    int GetFloatRowCount(int) const override { return 0; }
    bool IsReadOnly() const override { return true; }
    void SetReadOnly(bool) override {}
    void ResetProperties(const IProperties*) override {}

    std::string value;

private:
    CTable& m_table;
    int m_rows = m_table.GetRowCount();
};

class DirectUnitSource : public CScriptDataSource {
public:
    void Init(const std::vector<CTable*>&, CBusinessFactory*, CFhDatabase*, CurrencyConfiguration*,
        const Properties&, const CTaskTime*) override
    {
    }
    const std::string& GetUnit() const override { return unit; }
    CTaskTime* GetTaskTime() const override { return nullptr; }
    void SetUnit(const char* code) override { unit = code; }
    int LoadUnit(const char* code) override
    {
        unit = code;
        return 1;
    }
    void LoadData(CTable*, const CTaskTime*) override {}
    int Update() override { return 1; }
    void Close() override {}

    std::string unit;
};

// T1 of 3 x 2 data cells: column 1 numbers, column 2 text.
class DirectFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(1, engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime()));
        Properties keys;
        keys.SetString(ZelkorTable::CommandCellsProperty::PROP_dataType, "text");
        t1->Execute(new ZelkorTable::CommandCellsProperty(t1.get(), CRect(1, 0, 1, 2), keys, nullptr));
        t1->CreateRefTable();
        ASSERT_TRUE(t1->GetCell(0, 0).IsNumeric());
        ASSERT_TRUE(t1->GetCell(0, 1).IsText());
        auto* native = new CScriptTable(t1.get());
        JSObject* obj = native->newJSObject(engine.GetContext(), engine.GetGlobalJsObject(), "t1");
        ASSERT_NE(obj, nullptr);
        CScriptProxy::pushObject(engine.GetContext(), obj, native);
    }

    std::unique_ptr<ReportDirectField> Field(const std::string& script)
    {
        return QueryDirect::MakeField(script, tables, &engine, &units);
    }

    // The text the fill makes of the script's value.
    std::string ByScript(const std::string& script)
    {
        CompiledScript* compiled = engine.Compile(script.c_str(), "test", 0);
        return compiled ? JsReportEngine::EvalScript(&engine, compiled) : std::string("<no script>");
    }

    std::unique_ptr<CTable> t1 = TableTest::MakeTable(3, 2);
    std::vector<CTable*> tables{t1.get()};
    CScriptEngine engine;
    DirectUnitSource units;
};

TEST_F(DirectFieldTest, ReadsGiveTheScriptsTextOrLeaveItToTheScript)
{
    const char* const numbers[] = {"390", "390.00", "0", "-0", "-0.00", "", "  12", "\t7", "+5", "-3.25", ".5",
        "-.5", "0.1", "1e3", "1E-2", "1.5e", "1e400", "1e-400", "12abc", "abc", "nan", "inf", "0x10", "1073741823",
        "1073741824", "-1073741824", "-1073741825", "123456789012.5", "99999999999999999999", "1.0000005", "."};
    const char* const texts[] = {"北京分公司", "", "abc  ", " a\"b\\c'", "{a", "\xff\xfe", "a\xe4\xb8", "\xed\xa0\x80",
        "\xc0\xaf"};
    DirectTextModel model(*t1);
    for (const bool bound : {false, true}) {
        t1->SetTableModel(bound ? &model : nullptr);
        for (const char* text : numbers) {
            t1->GetCell(1, 0).SetText(text);
            model.value = text;
            auto field = Field("t1.cells[2][1]");
            ASSERT_NE(field, nullptr);
            std::string direct = "<untouched>";
            ASSERT_TRUE(field->Read(direct)) << text;
            EXPECT_EQ(direct, ByScript("t1.cells[2][1]")) << "number cell \"" << text << "\", bound " << bound;
        }
        for (const char* text : texts) {
            t1->GetCell(1, 1).SetText(text);
            model.value = text;
            auto field = Field("t1.cells[2][2]");
            ASSERT_NE(field, nullptr);
            std::string direct;
            // A text the engine would not keep is left to the script.
            if (field->Read(direct))
                EXPECT_EQ(direct, ByScript("t1.cells[2][2]")) << "text cell \"" << text << "\", bound " << bound;
            else
                EXPECT_FALSE(QueryDirect::KeepsText(text)) << text;
        }
    }
    t1->SetTableModel(nullptr);
    EXPECT_TRUE(QueryDirect::KeepsText("北京 {a} \x7f"));
    EXPECT_FALSE(QueryDirect::KeepsText(std::string("a\0b", 3)));
}

// UTF-8 as the engine keeps it, a zero byte refused: the model KeepsText is
// checked against, for every sequence of up to three bytes and a sample of
// four, at every alignment within ASCII runs.
bool DirectReferenceKeeps(std::string_view text)
{
    return ZkTest::ReferenceUtf8Keeps(text, false);
}

TEST(DirectKeepsText, AgreesWithDecodingEveryCodePoint)
{
    const std::vector<std::string> sequences = ZkTest::Utf8TestSequences();
    std::size_t kept = 0;
    for (const std::string& sequence : sequences) {
        const bool expected = DirectReferenceKeeps(sequence);
        kept += expected;
        ASSERT_EQ(QueryDirect::KeepsText(sequence), expected) << ::testing::PrintToString(sequence);
    }
    EXPECT_GT(kept, 60000u);
    // Within and after runs of ASCII of every length, a zero byte or a bad
    // byte anywhere.
    const std::string inner[] = {"", "北", std::string(1, '\0'), "\x80", "\xe4\xb8", "\xed\xa0\x80", "\xc3\xa9"};
    for (int before = 0; before <= 17; ++before)
        for (int after = 0; after <= 9; ++after)
            for (const std::string& piece : inner)
                for (const bool zero : {false, true}) {
                    std::string text = std::string(static_cast<std::size_t>(before), 'a') + piece
                        + std::string(static_cast<std::size_t>(after), 'b');
                    if (zero && !text.empty())
                        text[text.size() / 2] = '\0';
                    EXPECT_EQ(QueryDirect::KeepsText(text), DirectReferenceKeeps(text))
                        << ::testing::PrintToString(text);
                }
}

TEST_F(DirectFieldTest, OnlyPlainReadsOfBoundTablesAreRecognised)
{
    // Recognised, though the cell is out of range: the script reads it and
    // reports the error.
    auto outside = Field("t1.cells[9][1]");
    ASSERT_NE(outside, nullptr);
    std::string text;
    EXPECT_FALSE(outside->Read(text));
    const char* const others[] = {
        "t1.cells[2][1]*2", "t1.cells[02][1]", "t1.cells[2][0]", "t1.cells[2]", "t1._cells[2][1]", "t9.cells[2][1]",
        "t1.cells[2][1];", "t1.cells[ 2][1]", "t1.cells[2][1] ", "t1.a1", "cells[2][1]", "t1.unitid", ".cells[2][1]",
        "t1.cells[1234567890][1]", ""};
    for (const char* script : others)
        EXPECT_EQ(Field(script), nullptr) << script;

    // A name bound to another object keeps its script.
    ASSERT_NE(Field("t1.cells[1][1]"), nullptr);
    std::string result;
    ASSERT_TRUE(engine.Eval("rebind", "t1 = {tableid: 'T9'};", result));
    EXPECT_EQ(Field("t1.cells[1][1]"), nullptr);
}

// A field is made once for a whole run: it reads the cell the logical row
// and column name after rows and columns are inserted, deleted or taken
// out of the numbering, and leaves the read to the script once they name
// no cell.
TEST_F(DirectFieldTest, AFieldFollowsTheTablesRowsAndColumns)
{
    auto field = Field("t1.cells[2][2]");
    ASSERT_NE(field, nullptr);
    auto readsAsScript = [&](const char* what, const char* expected) {
        for (int row = 0; row < t1->GetInnerRowCount(); ++row)
            for (int col = 0; col < t1->GetColumnCount(); ++col)
                t1->GetCell(row, col).SetText(std::to_string(row * 10 + col));
        std::string direct;
        ASSERT_TRUE(field->Read(direct)) << what;
        EXPECT_EQ(direct, expected) << what;
        EXPECT_EQ(direct, ByScript("t1.cells[2][2]")) << what;
    };
    readsAsScript("as made", "11");
    t1->GetRowArray().SetEmpty(0);
    readsAsScript("the first row out of the numbering", "21");
    t1->InsertCol(0);
    t1->GetColArray().SetEmpty(0);
    readsAsScript("a column inserted before, out of the numbering", "22");
    t1->InsertRow(3);
    readsAsScript("a row inserted below", "22");
    t1->DeleteRow(1);
    readsAsScript("a row deleted above", "22");
    t1->DeleteRow(1);
    std::string direct;
    EXPECT_FALSE(field->Read(direct)) << "no second row is left";
}

TEST_F(DirectFieldTest, TheCoverTablesUnitIsTheDataSourcesUnit)
{
    auto fm = TableTest::MakeTable(2, 2);
    fm->SetTableID("FM");
    tables.push_back(fm.get());
    auto* native = new CScriptFhTable(fm.get(), nullptr, &units);
    JSObject* obj = native->newJSObject(engine.GetContext(), engine.GetGlobalJsObject(), "fm");
    ASSERT_NE(obj, nullptr);
    CScriptProxy::pushObject(engine.GetContext(), obj, native);
    units.unit = "110000";
    // Not the cover table: its object has no unit, the plain table's neither.
    EXPECT_EQ(Field("fm.unitid"), nullptr);
    EXPECT_EQ(Field("t1.unitid"), nullptr);

    fm->SetAttribute(1, true);
    native = new CScriptFhTable(fm.get(), nullptr, &units);
    obj = native->newJSObject(engine.GetContext(), engine.GetGlobalJsObject(), "fm");
    ASSERT_NE(obj, nullptr);
    CScriptProxy::pushObject(engine.GetContext(), obj, native);
    auto field = Field("fm.unitid");
    ASSERT_NE(field, nullptr);
    for (const char* unit : {"120000", "", "单位甲"}) {
        units.unit = unit;
        std::string text = "<untouched>";
        ASSERT_TRUE(field->Read(text));
        EXPECT_EQ(text, ByScript("fm.unitid")) << unit;
    }
    units.unit = "\xff";
    std::string text;
    EXPECT_FALSE(field->Read(text));
}

} // namespace
