// The depreciation record of one asset: the residual pair completed from
// the amount with the target cell's decimals, the statement line filled
// with escaped values, no line without a key, and the formula results
// closed to input; and the formulas of a catalogue by exact method code.

#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "FinanceFixture.h"
#include "asset/common/TableScriptEngineFactory.h"
#include "asset/finance/TableModel_ZheJiu.h"
#include "asset/finance/ZheJiuFormulaSet.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace FinanceTest {

int RowShowing(CTable* table, int col, const char* text)
{
    for (int row = 0; table && row < table->GetRowCount(); ++row)
        if (table->GetCellValue(row, col) == text)
            return row;
    return -1;
}

}  // namespace FinanceTest

namespace {

// One record row: je, czl (two decimals), cz (two decimals), ljzj, fdzjfs.
std::unique_ptr<CTable> RecordTable(int residualDecimals = 2)
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "ZJ", "资产折旧");
    const char* fields[] = {"je", "czl", "cz", "ljzj", "fdzjfs"};
    table->OnNewTable(1, 5, 0, 0);
    for (int col = 0; col < 5; ++col) {
        CCell& cell = table->GetCell(0, col);
        cell.SetName(fields[col]);
        cell.SetAttribute(CCell::ATTR_STORE, true);
        Properties keys;
        keys.SetString("a", col == 4 ? "text" : "numeric");
        keys.SetInt("d", col == 1 || col == 2 ? residualDecimals : 0);
        cell.SetStyle(table->GetStyleManager()->NewStyle(cell.GetStyle(), keys, nullptr));
    }
    table->CreateRefTable();
    return table;
}

TEST(ZheJiuModelTest, CompletesTheMissingHalfOfTheResidualPair)
{
    const struct {
        const char* je;
        const char* czl;
        const char* cz;
        const char* wantCzl;
        const char* wantCz;
    } cases[] = {
        {"10000", "5", "", "5", "500.00"},
        {"10000", "", "500", "5.00", "500"},
        {"10000", "5", "700", "5", "700"},  // both present: kept
        {"0", "5", "", "5", ""},            // no amount: nothing to compute from
        {"10000", "", "", "", ""},
    };
    for (const auto& c : cases) {
        auto table = RecordTable();
        TableModel_ZheJiu model("");
        model.SetTable(table.get());
        table->SetDesignMode(false);
        table->SetTableModel(&model);
        model.SetRecord({{"JE", c.je}, {"CZL", c.czl}, {"CZ", c.cz}});
        EXPECT_EQ(model.GetValue("CZL"), c.wantCzl) << c.je << "/" << c.czl << "/" << c.cz;
        EXPECT_EQ(model.GetValue("CZ"), c.wantCz) << c.je << "/" << c.czl << "/" << c.cz;
        table->SetTableModel(nullptr);
    }
}

TEST(ZheJiuModelTest, WritesOneEscapedLinePerKeyAndClosesTheResults)
{
    auto table = RecordTable();
    TableModel_ZheJiu model("update t set a = '${SBBH}', b = '${LJZJ}' where id = '${ID}';");
    model.SetTable(table.get());
    table->SetDesignMode(false);
    table->SetTableModel(&model);
    std::ostringstream out;
    model.SetRecord({{"ID", "7"}, {"SBBH", "O'B\\"}, {"LJZJ", "1"}});
    EXPECT_FALSE(model.Save("7")) << "no stream yet";
    model.SetStream(&out);
    EXPECT_FALSE(model.Save(""));
    EXPECT_EQ(out.str(), "");
    EXPECT_TRUE(model.Save("7"));
    EXPECT_EQ(out.str(), "update t set a = 'O\\'B\\\\', b = '1' where id = '7';\n");
    // A new record forgets the stream with the old one.
    model.SetRecord({{"ID", "8"}});
    EXPECT_FALSE(model.Save("8"));

    EXPECT_TRUE(model.IsCellEditable(0, 0));   // je
    EXPECT_FALSE(model.IsCellEditable(0, 3));  // ljzj, a result
    table->SetTableModel(nullptr);
}

class FormulaSetTest : public FinanceTest::FinanceFixture {};

TEST_F(FormulaSetTest, FindsTheFormulaOfTheExactMethodCode)
{
    Run("insert into calc_zj (type, method, `sql`) values (0, '2', ''), (0, '3', 'yzje = (;'), (1, '1', 'x = 1;')");
    auto table = RecordTable();
    TableScriptEngineFactory factory;
    ASSERT_TRUE(factory.BindTable(table.get()));
    CZheJiuFormulaSet formulas;
    formulas.Load(table.get(), factory.GetEngine(), 0, Connection());
    const struct {
        const char* method;
        bool script;
        bool broken;
    } cases[] = {
        {"1", true, false},  {"5", true, false}, {"01", false, false},  // codes compare as text
        {"2", false, false},                                           // an empty formula is none
        {"3", false, true},                                            // did not compile
        {"", false, false},
    };
    for (const auto& c : cases) {
        table->GetCell(0, 4).SetText(c.method);
        EXPECT_EQ(formulas.GetRowScript() != nullptr, c.script) << c.method;
        EXPECT_EQ(formulas.IsBroken(c.method), c.broken) << c.method;
    }
    // Without a method cell no asset has a formula.
    table->GetCell(0, 4).SetAttribute(CCell::ATTR_STORE, false);
    table->GetCell(0, 4).SetText("1");
    EXPECT_EQ(formulas.GetRowScript(), nullptr);
}

}  // namespace
