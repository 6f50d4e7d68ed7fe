// Record comparison audit formulas over small float tables held in memory.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/document/FhBaseDoc.h"
#include "script/AuditResult.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/TableModel.h"

namespace {

// A float table's records in memory: display row 0 the heading, row 1 the
// template, rows 2.. the records, as the DBF model shows them.
struct CompareMemoryModel : ZelkorTable::TableModel {
    std::vector<std::vector<std::string>> records;
    int columns = 3;
    bool Load(const char*) override { return true; }
    bool Save(const char*) override { return true; }
    void Clear() override {}
    int GetRowCount() const override { return 2 + static_cast<int>(records.size()); }
    bool IsCellEditable(int, int) const override { return true; }
    int SetCellValue(int, int, const char*) override { return 0; }
    int SetCellValue(int, int, Variant&) override { return 0; }
    std::string GetCellValue(int row, int col) const override
    {
        const int record = row - 2;
        if (record < 0 || record >= static_cast<int>(records.size()) || col >= static_cast<int>(records[record].size()))
            return {};
        return records[record][col];
    }
    bool IsFloatRow(int row) const override { return row >= 2 && row < GetRowCount(); }
    void FloatRowToPhyRow(int row, int& phyRow, int& index) const override
    {
        const int n = static_cast<int>(records.size());
        if (row <= 1) {
            phyRow = row;
            index = 0;
        } else if (row <= n + 1) {
            phyRow = 1;
            index = row - 1;
        } else {
            phyRow = row - n;
            index = 0;
        }
    }
    int OriPhyRowToFloatRow(int phyRow) const override { return phyRow; }
    int InsertFloatRow(int, int, int) override { return -1; }
    int DeleteFloatRow(int, int) override { return 0; }
    int GetFloatRowCount(int) const override { return static_cast<int>(records.size()); }
    bool IsReadOnly() const override { return false; }
    void SetReadOnly(bool) override {}
    void ResetProperties(const IProperties*) override {}
};

struct CompareDoc : CFhBaseDoc {
    ZelkorTable::StyleManager* styles = new ZelkorTable::StyleManager();
    std::vector<std::unique_ptr<CompareMemoryModel>> models;

    CompareDoc() { styles->AddRef(); }
    ~CompareDoc() override
    {
        for (CTable* table : m_tables)
            table->SetTableModel(nullptr);
        for (CTable* table : m_tables)
            delete table;
        m_tables.clear();
        styles->Release();
    }
    // A float table whose columns b and c are numeric; a record is its
    // code then its values.
    CompareMemoryModel& AddFloat(const char* id, const char* name, std::vector<std::vector<std::string>> records)
    {
        auto* table = new CTable(styles, id, name);
        table->OnNewTable(2, 3, 0, 0);
        table->SetFloatTemplateRow(1, true);
        for (int c = 1; c < 3; ++c) {
            Properties bag;
            bag.SetString("a", "numeric");
            bag.SetString("d", "2");
            CCell& cell = table->GetCell(1, c);
            cell.SetStyle(styles->NewStyle(cell.GetStyle(), bag, nullptr));
        }
        table->GetCell(1, 2).SetName("FLAG");
        models.push_back(std::make_unique<CompareMemoryModel>());
        models.back()->records = std::move(records);
        table->SetTableModel(models.back().get());
        m_tables.push_back(table);
        return *models.back();
    }
    void AddFixed(const char* id, const char* name)
    {
        auto* table = new CTable(styles, id, name);
        table->OnNewTable(3, 3, 0, 0);
        m_tables.push_back(table);
    }
    // The messages of the evaluation, or "null".
    std::vector<std::string> Run(const std::string& formula, const std::string& comment = "c")
    {
        std::unique_ptr<CAuditResult> result(EvaluateCompareFormula(formula, comment, "compare("));
        if (!result)
            return {"null"};
        std::vector<std::string> texts;
        for (const CAuditResult::AuditInfo* info : result->getErrors())
            texts.push_back(info->m_strMsg);
        return texts;
    }
};

using Texts = std::vector<std::string>;

TEST(CompareFormula, StructuralErrorsGiveOneMessage)
{
    CompareDoc doc;
    doc.AddFloat("T05", "明细表", {{"0101", "1", "1"}});
    doc.AddFixed("T06", "固定表");
    const struct {
        const char* formula;
        const char* comment;
        const char* message;
    } cases[] = {
        {"compare(t05[b]=t05[c])", "", "compare(t05[b]=t05[c]) :公式中缺少 //// 注视部分！"},
        {"sum(t05[b]=t05[c])", "c", "c :公式中关键字错误！"},
        {"compare(t05[b]=t05[c]", "c", "c :公式中缺少右扩号“）”"},
        {"compare(t05[b]=t05[c] where t05[a] = 1)", "c", "c:公式中 where 条件表达式错误"},
        {"compare(t05[b] t05[c])", "c", "c:公式中缺少“=”比较符"},
        {"compare(t05[b]=t05c)", "c", "c:公式中表与单元格之间必须用“[”"},
        {"compare(t05[b]=t05[c)", "c", "c:公式中缺少“]”"},
        // The right side is parsed before the left one.
        {"compare(t05b=t05[c)", "c", "c:公式中缺少“]”"},
        {"compare(t09[b]=t05[c])", "c", "c:需要比较的表不存在"},
        {"compare(t06[b]=t05[c])", "c", "c:需要比较的 固定表 表记录为空"},
        {"compare(t05[zzzzzzzzzz]=t05[c])", "c", "c：公式中明细表表ZZZZZZZZZZ列不存在"},
        {"compare(t05[b]=t05[d])", "c", "c：公式中明细表表D列不存在"},
        {"compare(t05[b]=t05[c] where t06[a] <> x)", "c", "c:需要比较的 明细表 与条件中的表名不同"},
        {"compare(t05[b]=t05[c] where t05[a] <> x and t09[flag] <> 1)", "c", "c:公式中 where 条件表达式and后表不存在"},
        {"compare(t05[b]=t09[c])", "c", "c:需要比较的表不存在"},
        {"compare(t05[b]=t06[c])", "c", "c:需要比较的 固定表 表记录为空"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(doc.Run(c.formula, c.comment), Texts{c.message}) << c.formula;
}

TEST(CompareFormula, RecordsAreComparedByCodeInDoublePrecision)
{
    CompareDoc doc;
    doc.AddFloat("T05", "左表", {{"010000", "7", "7"},  // a total: ends in 0000
                                 {"010100", "0", "0"},  // a total: the next code starts alike
                                 {"010101", "16777217", "1"},
                                 {"010102", "5", "1"},
                                 {"020100", "9", "0"},  // no total: the next code differs
                                 {"030101", "1", "0"}});
    doc.AddFloat("T07", "右表", {{"010101", "16777216", "1"},
                                 {"010102", "2", "2"},
                                 {"010102", "9", "9"},  // a second record of a code: the first counts
                                 {"020100", "9", "0"}});
    // 16777216 + 1 is 16777217 in double precision; 010102: 2 + 2 differs
    // from 5; 030101 has no counterpart.
    EXPECT_EQ(doc.Run("compare(t05[b]=t07[b]+t07[c])"),
              (Texts{"c:左表 第2列第4行 与右表 第2列第2行 右表 第3列第2行 数据比较错误",
                     "c:左表 第2列第6行 与右表  没有对应的记录"}));
    // A later term without a record names its table; the operators never
    // shift onto other terms.
    doc.AddFloat("T08", "三表", {{"010101", "0", "0"}});
    EXPECT_EQ(doc.Run("compare(t05[b]=t07[b]+t08[b])"),
              (Texts{"c:左表 第2列第3行 与右表 第2列第1行 三表 第2列第1行 数据比较错误",
                     "c:左表 第2列第4行 与右表 第2列第2行 三表  没有对应的记录",
                     "c:左表 第2列第5行 与右表 第2列第4行 三表  没有对应的记录",
                     "c:左表 第2列第6行 与右表  没有对应的记录"}));
    // Division by zero never equals the left value.
    EXPECT_EQ(doc.Run("compare(t05[c]=t07[c]/t08[b] where t05[a] <> 010102)").front(),
              "c:左表 第3列第3行 与右表 第3列第1行 三表 第2列第1行 数据比较错误");
}

TEST(CompareFormula, WhereClauseAndGuard)
{
    CompareDoc doc;
    doc.AddFloat("T05", "左表", {{"0101", "1", "x"}, {"0102", "2", "y"}});
    doc.AddFloat("T07", "右表", {{"0101", "1", "0"}, {"0102", "3", "0"}});
    EXPECT_EQ(doc.Run("compare(t05[b]=t07[b])"), Texts{"c:左表 第2列第2行 与右表 第2列第2行 数据比较错误"});
    // Records whose where column holds the value are skipped.
    EXPECT_EQ(doc.Run("compare(t05[b]=t07[b] where t05[c] <> y)"), Texts{"null"});
    // A guard that holds skips the whole formula, before its expression.
    doc.AddFloat("T09", "标志表", {{"0101", "0", "1"}});
    // The guard table's template cell carries FLAG and holds "" there.
    EXPECT_EQ(doc.Run("compare(t05[b] t07[b] where t05[c] <> y and t09[flag] <> )"), Texts{"null"});
    EXPECT_EQ(doc.Run("compare(t05[b] t07[b] where t05[c] <> y and t09[flag] <> 5)"), Texts{"c:公式中缺少“=”比较符"});
    // A field no cell carries: the guard does not hold.
    EXPECT_EQ(doc.Run("compare(t05[b]=t07[b] where t05[c] <> z and t09[nofield])"),
              Texts{"c:左表 第2列第2行 与右表 第2列第2行 数据比较错误"});
}

TEST(CompareFormula, ManyRecordsStayLinear)
{
    CompareDoc doc;
    std::vector<std::vector<std::string>> left, right;
    for (int i = 0; i < 10000; ++i) {
        const std::string code = std::to_string(100000 + i) + "1";
        left.push_back({code, std::to_string(i), "0"});
        right.push_back({code, std::to_string(i), "0"});
    }
    right[9999][1] = "1";
    doc.AddFloat("T05", "左表", std::move(left));
    doc.AddFloat("T07", "右表", std::move(right));
    EXPECT_EQ(doc.Run("compare(t05[b]=t07[b])"), Texts{"c:左表 第2列第10000行 与右表 第2列第10000行 数据比较错误"});
}

}  // namespace
