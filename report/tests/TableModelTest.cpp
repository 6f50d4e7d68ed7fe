#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "report/model/CurrencyConfiguration.h"
#include "report/model/DBFFloatTableModel.h"
#include "report/model/DBFTableModel.h"
#include "report/model/DateText.h"
#include "report/model/ModelText.h"
#include "report/tests/PeriodDatabaseSupport.h"
#include "report/tables/TableUtil.h"

using ReportTest::PeriodTask;

namespace {

class ModelCurrency : public CurrencyConfiguration {
public:
    ModelCurrency(int base, int display) : m_base(base), m_display(display) {}
    int GetBaseUnit() const override { return m_base; }
    int GetDisplayUnit() const override { return m_display; }
    void SetDisplayUnit(int unit) override { m_display = unit; }

private:
    int m_base;
    int m_display;
};

struct OpenTask : PeriodTask {
    OpenTask()
    {
        EXPECT_EQ(db->Create(tables, &period), 1) << db->GetLastError();
        Properties none;
        EXPECT_EQ(db->OpenDatabase(none, tables, &period), 1);
        set = db->GetTableDatabase(t1.get(), &period);
    }
    TableDBFDatabase* set = nullptr;
};

}  // namespace

TEST(TableModelTest, ParseDateText)
{
    struct Case {
        const char* text;
        const char* date;  // "" when it fails
    };
    const Case cases[] = {
        {"2006年5月8日", "2006-05-08"}, {"2006-5-8", "2006-05-08"}, {"20060508", "2006-05-08"},
        {"2006", "2006-12-01"},         {"06", "2006-12-01"},       {"123", ""},
        {"", ""},                       {"2006-13-1", ""},          {"2006-4-31", "2006-05-01"},
        {"99999999999-1-1", ""},        {"2006-1-99999999999", ""}, {"abc", ""},
    };
    for (const Case& c : cases) {
        SYSTEMTIME date;
        const int ok = ParseDateText(c.text, date);
        EXPECT_EQ(ok ? FormatSystemDate(date) : std::string(), c.date) << c.text;
    }
}

TEST(TableModelTest, FixedModelReadsAndWritesOneUnitsRecord)
{
    OpenTask task;
    MnDatabase* data = task.set->GetMainDatabase();
    // A fixed model over the data table (the float rows play no part here).
    DBFTableModel model;
    ModelCurrency same(10000, 10000);
    model.Init(task.t1.get(), data, &same, Properties());
    task.t1->SetTableModel(&model);

    model.Load("000001");
    EXPECT_EQ(model.Save("000001"), true);  // untouched: nothing written
    EXPECT_FALSE(data->Find("000001"));

    model.SetCellValue(0, 0, "甲乙  ");
    model.SetCellValue(0, 1, "2006-05-08");
    model.SetCellValue(0, 2, "5");
    ASSERT_TRUE(model.Save("000001"));
    ASSERT_TRUE(data->Find("000001"));
    std::string text;
    data->GetFieldValue(data->GetFieldOrderFromName("B1"), text);
    EXPECT_EQ(text, "20060508");

    model.Load("000001");
    EXPECT_EQ(model.GetCellValue(0, 0), "甲乙");
    EXPECT_EQ(model.GetCellValue(0, 1), "2006-05-08");
    EXPECT_EQ(model.GetCellValue(0, 2), "5.00");
    EXPECT_EQ(model.GetCellValue(2, 2), "0.00");  // an empty number was stored as 0
    model.SetCellValue(0, 1, "abc");
    ASSERT_TRUE(model.Save("000001"));
    ASSERT_TRUE(data->Find("000001"));
    data->GetFieldValue(data->GetFieldOrderFromName("B1"), text);
    EXPECT_EQ(text, "        ");  // an empty date
    model.Load("000001");
    EXPECT_EQ(model.GetCellValue(0, 1), "");

    // Read as one unit, saved as another: the other unit's record is made.
    model.Load("000001");
    (void)model.GetCellValue(0, 0);
    ASSERT_TRUE(model.Save("000002"));
    ASSERT_TRUE(data->Find("000002"));
    data->GetFieldValue(data->GetFieldOrderFromName("A1"), text);
    EXPECT_EQ(text, "甲乙");

    ModelCurrency shown(10000, 1000);
    model.Init(task.t1.get(), data, &shown, Properties());
    model.Load("000001");
    EXPECT_EQ(model.GetCellValue(0, 2), "50.00");  // the conversion flag
    EXPECT_EQ(model.GetCellValue(1, 2), "0.00");
    EXPECT_TRUE(model.IsReadOnly());
    model.SetCellValue(0, 0, "changed");
    EXPECT_TRUE(model.Save("000001"));
    model.Init(task.t1.get(), data, nullptr, Properties());
    model.Load("000001");
    EXPECT_EQ(model.GetCellValue(0, 0), "甲乙");
    task.t1->SetTableModel(nullptr);
}

TEST(TableModelTest, FloatModelNumbersInsertsDeletesAndSorts)
{
    OpenTask task;
    Properties properties;
    properties.SetString("table.T1.sort.float.7.cols", "2, 1");
    properties.SetBool("table.T1.sort.float.7.cols.2.ascend", false);
    DBFFloatTableModel model;
    model.Init(task.t1.get(), task.set, nullptr, properties);
    task.t1->SetTableModel(&model);
    model.Load("000001");
    EXPECT_EQ(model.GetRowCount(), 13);
    EXPECT_EQ(model.InsertFloatRow(6, 2, 0), 7);  // below the template
    EXPECT_EQ(model.GetRowCount(), 15);
    EXPECT_EQ(model.InsertFloatRow(8, 1, 1), 9);  // after the second row
    EXPECT_EQ(model.GetCellValue(9, 2), "3");     // the row-number cell
    EXPECT_EQ(model.GetCellValue(0, 2), "");      // fixed row without record
    EXPECT_EQ(model.InsertFloatRow(9, 1, 0), 9);  // before the third row
    EXPECT_EQ(model.DeleteFloatRow(10, 5), -1);   // past the region's end
    EXPECT_EQ(model.GetRowCount(), 17);
    EXPECT_EQ(model.InsertFloatRow(0, 1, 0), -1);  // no float region

    // Values: row 7 (no 1) "b" 1, row 8 (no 2) "a" 2, row 9 (no 4) "c" 2.
    struct Row {
        int row;
        const char* text;
        const char* number;
    };
    for (const Row& r : {Row{7, "b", "1"}, Row{8, "a", "2"}, Row{9, "c", "2"}}) {
        model.SetCellValue(r.row, 0, r.text);
        model.SetCellValue(r.row, 1, r.number);
    }
    EXPECT_EQ(model.DeleteFloatRow(10, 1), 10);

    model.Load("000001");
    ASSERT_EQ(model.GetFloatRowCount(6), 3);  // the row never written is gone
    // Column 2 descending, then column 1 ascending.
    EXPECT_EQ(model.GetCellValue(7, 0), "a");
    EXPECT_EQ(model.GetCellValue(8, 0), "c");
    EXPECT_EQ(model.GetCellValue(9, 0), "b");
    EXPECT_EQ(model.InsertFloatRow(6, 1, 0), 7);
    model.SetCellValue(7, 0, "new");
    model.Load("000001");
    MnDatabase* region = task.set->GetDatabase(6);
    EXPECT_TRUE(region->Find("000001000000005"));  // numbers go on from the highest
    EXPECT_EQ(model.GetRowCount(), 17);
    task.t1->SetTableModel(nullptr);
}

TEST(TableModelTest, DoubleStringsAndDesignChecks)
{
    struct Case {
        const char* text;
        int thousands;
        int decimals;
        const char* result;
    };
    const Case cases[] = {
        {"2.675", 0, 2, "2.68"},        {"1,234.565", 1, 2, "1,234.57"}, {"1,234.565", 0, 2, "1234.57"},
        {"-1234.5", 1, 1, "-1,234.5"},  {"123", 1, 0, "123"},            {"1234567.891", 1, 2, "1,234,567.89"},
        {"inf", 0, 2, "0.00"},          {"nan", 0, 0, "0"},              {"0x1A", 0, 0, "0"},
        {"abc", 0, 1, "0.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTableUtil::GetDoubleString(c.text, c.thousands, c.decimals), c.result) << c.text;

    RecordingMessageSink sink;
    PeriodTask task;
    task.t1->SetAttribute(0x1, true);  // a float table as cover table, without key cells
    EXPECT_EQ(CTableUtil::TableDesignCheck(task.t1.get()), 0);
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].text, "错误:封面表必须指定关键字错误:封面表不能为浮动表");

    // A "%" in the names is text, never a directive.
    task.t1->SetTableName("表%s%n");
    task.t1->GetCell(0, 0).SetName("N%d_TOO_LONG");
    std::string message;
    EXPECT_EQ(CTableUtil::CellDesignCheck(task.t1.get(), 0, 0, message), 0);
    EXPECT_EQ(message, "错误:\"表%s%n\"中单元格A1名称N%d_TOO_LONG长度大于10\n");
}

TEST(TableModelTest, FloatModelValuesUnitsAndLimits)
{
    OpenTask task;
    MnDatabase* region = task.set->GetDatabase(6);
    MnDatabase* data = task.set->GetMainDatabase();
    // Stored records: a float row numbered at the limit, and a fixed row.
    ASSERT_TRUE(region->AddRecord("", "000001"));
    region->SetKeyFields("000001999999999");
    ASSERT_TRUE(region->Update());
    region->SetFieldValue(region->GetFieldOrderFromName("B7"), 7.0);
    ASSERT_TRUE(region->Update());
    ASSERT_TRUE(data->AddRecord("", "000001"));
    data->SetKeyFields("000001");
    ASSERT_TRUE(data->Update());
    data->SetFieldValue(data->GetFieldOrderFromName("C1"), 5.0);
    data->SetFieldValue(data->GetFieldOrderFromName("B1"), " ab cd ");
    ASSERT_TRUE(data->Update());

    ModelCurrency shown(10000, 1000);
    DBFFloatTableModel model;
    model.Init(task.t1.get(), task.set, &shown, Properties());
    task.t1->SetTableModel(&model);
    model.Load("000001");
    EXPECT_EQ(model.GetCellValue(0, 2), "50.00");  // converted
    EXPECT_EQ(model.GetCellValue(7, 1), "7");      // no conversion flag
    EXPECT_EQ(model.GetCellValue(0, 1), "ab cd");  // no date: the text, trimmed
    EXPECT_TRUE(model.IsReadOnly());
    EXPECT_EQ(model.InsertFloatRow(6, 1, 0), -1);
    EXPECT_EQ(model.DeleteFloatRow(7, 1), -1);
    model.SetCellValue(0, 2, "1");
    EXPECT_TRUE(data->Find("000001"));
    double stored = 0;
    data->GetFieldValue(data->GetFieldOrderFromName("C1"), stored);
    EXPECT_EQ(stored, 5.0);  // nothing written while read-only

    model.Init(task.t1.get(), task.set, nullptr, Properties());
    model.Load("000001");
    EXPECT_EQ(model.InsertFloatRow(6, 1, 0), -1);  // no number past 999999999
    EXPECT_EQ(model.DeleteFloatRow(7, 1), 7);
    EXPECT_FALSE(region->Find("000001999999999"));
    model.Load("");
    EXPECT_EQ(model.GetCellValue(0, 2), "");
    EXPECT_EQ(model.InsertFloatRow(6, 1, 0), -1);  // no unit
    task.t1->SetTableModel(nullptr);
}

TEST(TableModelTest, ShortUnitCodesKeepTheirRowNumbersApart)
{
    OpenTask task;
    DBFFloatTableModel model;
    model.Init(task.t1.get(), task.set, nullptr, Properties());
    task.t1->SetTableModel(&model);
    model.Load("AB");
    ASSERT_EQ(model.InsertFloatRow(6, 1, 0), 7);
    model.SetCellValue(7, 0, "short");
    MnDatabase* region = task.set->GetDatabase(6);
    ASSERT_TRUE(region->Find("AB000000001"));
    std::string field;
    region->GetFieldValue(region->GetFieldOrderFromName("P_FLOAT"), field);
    EXPECT_EQ(field, "000000001");
    EXPECT_EQ(region->Unit(), "AB");
    model.Load("AB");
    EXPECT_EQ(model.GetCellValue(7, 0), "short");
    task.db->AppendFloatTable(task.t1.get(), &task.period, "CD", {"AB"});
    EXPECT_TRUE(region->Find("CD000000010"));
    region->GetFieldValue(region->GetFieldOrderFromName("P_FLOAT"), field);
    EXPECT_EQ(field, "000000010");
    task.t1->SetTableModel(nullptr);
}

// The cells of a record share one search; whatever changes the record or
// what a row shows, the next read shows it: a write through the model,
// another reader's write or fresh record, a deleted row, a unit switch.
TEST(TableModelTest, FloatModelReadsTheRecordAsItIsNow)
{
    OpenTask task;
    DBFFloatTableModel model;
    model.Init(task.t1.get(), task.set, nullptr, Properties());
    task.t1->SetTableModel(&model);
    model.Load("000002");
    ASSERT_EQ(model.InsertFloatRow(6, 1, 0), 7);
    model.SetCellValue(7, 0, "other");
    model.Load("000001");
    ASSERT_EQ(model.InsertFloatRow(6, 2, 0), 7);
    for (int row : {7, 8}) {
        model.SetCellValue(row, 0, Format("r%d", row).c_str());
        model.SetCellValue(row, 1, Format("%d", row).c_str());
    }
    EXPECT_EQ(model.GetCellValue(7, 0), "r7");
    model.SetCellValue(7, 1, "70");
    EXPECT_EQ(model.GetCellValue(7, 1), "70");
    EXPECT_EQ(model.GetCellValue(7, 0), "r7");

    MnDatabase* region = task.set->GetDatabase(6);
    const int number = region->GetFieldOrderFromName("B7");
    ASSERT_TRUE(region->Find("000001000000001"));
    region->SetFieldValue(number, 71.0);
    ASSERT_TRUE(region->Update());
    EXPECT_EQ(model.GetCellValue(7, 1), "71");
    region->SetFieldValue(number, 72.0);  // not written: the stored value shows
    EXPECT_EQ(model.GetCellValue(7, 1), "71");
    ASSERT_TRUE(region->AddRecord("", "000001"));
    EXPECT_EQ(model.GetCellValue(7, 1), "71");
    region->CancelUpdate();

    MnDatabase* data = task.set->GetMainDatabase();
    model.SetCellValue(0, 2, "5");
    EXPECT_EQ(model.GetCellValue(0, 2), "5.00");
    ASSERT_TRUE(data->Find("000001"));
    data->SetFieldValue(data->GetFieldOrderFromName("C1"), 6.0);
    ASSERT_TRUE(data->Update());
    EXPECT_EQ(model.GetCellValue(0, 2), "6.00");

    EXPECT_EQ(model.DeleteFloatRow(7, 1), 7);
    EXPECT_EQ(model.GetCellValue(7, 0), "r8");
    EXPECT_EQ(model.GetCellValue(7, 1), "8");
    // The record read last takes another key, in its row number or its
    // unit: the row has no record now.
    for (const char* other : {"000001000000009", "000003000000002"}) {
        ASSERT_TRUE(region->ModifyKey("000001000000002", other, 0));
        EXPECT_EQ(model.GetCellValue(7, 1), "") << other;
        ASSERT_TRUE(region->ModifyKey(other, "000001000000002", 0));
        EXPECT_EQ(model.GetCellValue(7, 1), "8");
    }
    model.Load("000002");
    EXPECT_EQ(model.GetCellValue(7, 0), "other");
    EXPECT_EQ(model.GetCellValue(0, 2), "");
    task.t1->SetTableModel(nullptr);
}

// The cells of a row after its first take their numbers from the record
// that one found: whatever moves or changes that record, or the next cell
// itself, between two cells of a row shows in the second.
TEST(TableModelTest, FloatModelReadsEveryCellOfARowAsItIsNow)
{
    struct NumbersTask : PeriodTask {
        NumbersTask()
        {
            ReportTest::SetCellStyle(*t1, 6, 0, {{"a", "numeric"}, {"d", "2"}});
            t1->GetCell(6, 1).SetAttribute(CCell::ATTR_CONVERT, true);
            EXPECT_EQ(db->Create(tables, &period), 1) << db->GetLastError();
            EXPECT_EQ(db->OpenDatabase(Properties(), tables, &period), 1);
            set = db->GetTableDatabase(t1.get(), &period);
        }
        TableDBFDatabase* set = nullptr;
    } task;
    ModelCurrency shown(10, 10);
    DBFFloatTableModel model;
    model.Init(task.t1.get(), task.set, &shown, Properties());
    task.t1->SetTableModel(&model);
    model.Load("000001");
    ASSERT_EQ(model.InsertFloatRow(6, 2, 0), 7);
    for (int row : {7, 8}) {
        model.SetCellValue(row, 0, Format("%d.5", row).c_str());
        model.SetCellValue(row, 1, Format("%d", row).c_str());
    }
    MnDatabase* region = task.set->GetDatabase(6);
    const int number = region->GetFieldOrderFromName("B7");
    const std::string first = "000001000000001";
    struct Case {
        const char* change;
        std::function<void()> make;
        const char* second;           // what cell (7, 1) reads after it
        const char* before = "7.50";  // what cell (7, 0) reads before it
    };
    const Case cases[] = {
        {"none", [] {}, "7"},
        {"written",
         [&] {
             ASSERT_TRUE(region->Find(first.c_str()));
             region->SetFieldValue(number, 70.0);
             ASSERT_TRUE(region->Update());
         },
         "70"},
        {"changed, not written", [&] { region->SetFieldValue(number, 71.0); }, "70"},
        {"moved to the next row", [&] { ASSERT_TRUE(region->Find("000001000000002")); }, "70"},
        {"a new record begun", [&] { ASSERT_TRUE(region->AddRecord("", "000001")); }, "70"},
        {"moved to the row's record, its number changed",
         [&] {
             region->CancelUpdate();
             ASSERT_TRUE(region->Find(first.c_str()));
             region->SetFieldValue(number, 72.0);
         },
         "70"},
        {"the record's key changed",
         [&] { ASSERT_TRUE(region->ModifyKey(first, "000001000000009", 0)); }, ""},
        {"the key back", [&] { ASSERT_TRUE(region->ModifyKey("000001000000009", first, 0)); }, "70", ""},
        {"the cell's decimals",
         [&] { ReportTest::SetCellStyle(*task.t1, 6, 1, {{"d", "1"}}); }, "70.0"},
        {"the money unit shown", [&] { shown.SetDisplayUnit(100); }, "7.0"},
        {"the cell kept out of the records",
         [&] { task.t1->GetCell(6, 1).SetAttribute(CCell::ATTR_STORE, false); }, ""},
        {"the cell back", [&] { task.t1->GetCell(6, 1).SetAttribute(CCell::ATTR_STORE, true); }, "7.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model.GetCellValue(7, 0), c.before) << c.change;
        c.make();
        EXPECT_EQ(model.GetCellValue(7, 1), c.second) << c.change;
        EXPECT_EQ(model.GetCellValue(8, 0), "8.50") << c.change;
    }
    task.t1->SetTableModel(nullptr);
}

// A unit switch leaves only the new unit's rows, whether the last unit's
// rows were listed, inserted or never asked for; no unit, none.
TEST(TableModelTest, FloatModelSwitchesToTheNextUnitsRows)
{
    OpenTask task;
    DBFFloatTableModel model;
    model.Init(task.t1.get(), task.set, nullptr, Properties());
    task.t1->SetTableModel(&model);
    for (const auto& [unit, rows] : {std::pair{"000001", 2}, std::pair{"000002", 1}}) {
        model.Load(unit);
        for (int k = 0; k < rows; ++k) {
            ASSERT_EQ(model.InsertFloatRow(6, 1, 0), 7);
            model.SetCellValue(7, 0, unit);
        }
    }
    const std::function<void()> lastUnitReads[] = {
        [] {},
        [&] { EXPECT_EQ(model.GetFloatRowCount(6), 2); },
        [&] { EXPECT_EQ(model.InsertFloatRow(6, 1, 0), 7); },
    };
    for (std::size_t i = 0; i < std::size(lastUnitReads); ++i) {
        model.Load("000001");
        lastUnitReads[i]();
        model.Load("");
        EXPECT_EQ(model.GetFloatRowCount(6), 0) << i;
        model.Load("000001");
        lastUnitReads[i]();
        model.Load("000002");
        EXPECT_EQ(model.GetFloatRowCount(6), 1) << i;
        EXPECT_EQ(model.GetCellValue(7, 0), "000002") << i;
        model.Load("000003");
        EXPECT_EQ(model.GetFloatRowCount(6), 0) << i;
    }
    task.t1->SetTableModel(nullptr);
}

// The model finds each cell's field once for all units; a cell given
// another name reads that name's field from the next unit on.
namespace {

// The bytes of a unit's record in the fields of the table's cells (its key
// fields left out), "none" without a record.
std::string CellFieldBytes(const CTable& table, MnDatabase* data, const char* unit)
{
    if (!data->Find(unit))
        return "none";
    std::string bytes;
    for (int r = 0; r < table.GetInnerRowCount(); ++r)
        for (int c = 0; c < table.GetColumnCount(); ++c) {
            DBASE_FIELD info;
            const int field = data->GetFieldOrderFromName(table.GetCellDBFieldName(r, c));
            if (field >= 0 && data->GetFieldInfo(field, info))
                bytes.append(reinterpret_cast<const char*>(data->GetRecordBuffer()) + info.displacement,
                             info.length);
        }
    return bytes;
}

}  // namespace

// Numbers given to the save are stored as their "%f" texts would be, in
// number, text and date cells alike, without the texts made (through a
// plan kept across saves too); a unit still to be loaded fills the cells
// first, as it does for Save.
TEST(TableModelTest, FixedModelSavesNumbersAsTheirTextsWouldBe)
{
    OpenTask task;
    MnDatabase* data = task.set->GetMainDatabase();
    DBFTableModel model;
    model.Init(task.t1.get(), data, nullptr, Properties());
    task.t1->SetTableModel(&model);
    const std::vector<std::vector<DBFTableModel::CellNumber>> cases = {
        {{0, 2, 1234.565}, {6, 1, 2.5}, {1, 2, -0.001}},
        {{0, 0, 12.5}, {0, 1, 20060508}, {0, 2, -0.0049999}, {6, 1, -0.5}},
        {{0, 2, 1e300}, {1, 2, std::nan("")}, {6, 1, 0.0078125}, {0, 0, -1e-7}},
        {{0, 2, 7}, {-1, 0, 3}, {0, 99, 3}},
    };
    model.SetCellValue(0, 0, "甲乙");
    ASSERT_TRUE(model.Save("000009"));
    DBFTableModel::SavePlan plan;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::vector<DBFTableModel::CellNumber>& numbers = cases[i];
        const auto texts = [&] {
            for (const DBFTableModel::CellNumber& number : numbers)
                if (number.row >= 0 && number.col < task.t1->GetColumnCount())
                    task.t1->GetCell(number.row, number.col).SetText(ModelFixedText(number.value));
        };
        task.t1->ClearDataArea();
        texts();
        ASSERT_TRUE(model.Save("000001"));
        task.t1->ClearDataArea();
        bool textsSet = true;
        ASSERT_TRUE(model.SaveNumbers("000002", numbers, textsSet));
        EXPECT_FALSE(textsSet);
        EXPECT_EQ(task.t1->GetCell(0, 2).GetText(), "") << i;
        EXPECT_EQ(CellFieldBytes(*task.t1, data, "000002"), CellFieldBytes(*task.t1, data, "000001")) << i;
        // A plan kept from one save to the next writes the same.
        task.t1->ClearDataArea();
        ASSERT_TRUE(model.SaveNumbers("000005", numbers, textsSet, &plan));
        EXPECT_EQ(CellFieldBytes(*task.t1, data, "000005"), CellFieldBytes(*task.t1, data, "000001")) << i;

        model.Load("000009");
        texts();
        ASSERT_TRUE(model.Save("000003"));
        const std::string loaded = task.t1->GetCell(0, 0).GetText();
        model.Load("000009");
        ASSERT_TRUE(model.SaveNumbers("000004", numbers, textsSet));
        EXPECT_TRUE(textsSet);
        EXPECT_EQ(task.t1->GetCell(0, 0).GetText(), loaded);
        EXPECT_EQ(CellFieldBytes(*task.t1, data, "000004"), CellFieldBytes(*task.t1, data, "000003")) << i;
    }
    task.t1->SetTableModel(nullptr);
}

TEST(TableModelTest, FixedModelFollowsARenamedCell)
{
    OpenTask task;
    MnDatabase* data = task.set->GetMainDatabase();
    DBFTableModel model;
    model.Init(task.t1.get(), data, nullptr, Properties());
    task.t1->SetTableModel(&model);
    model.Load("000001");
    model.SetCellValue(0, 0, "甲乙");
    model.SetCellValue(0, 1, "2006-05-08");
    ASSERT_TRUE(model.Save("000001"));

    struct Case {
        const char* name;  // of cell (0, 0); "" reads its label's field A1
        const char* value;
    } cases[] = {{"", "甲乙"}, {"B1", "20060508"}, {"", "甲乙"}, {"NOSUCH", ""}};
    for (const Case& c : cases) {
        task.t1->GetCell(0, 0).SetName(c.name);
        model.Load("000001");
        EXPECT_EQ(model.GetCellValue(0, 0), c.value) << c.name;
    }
    // Read without filling the cell, the same: each new name finds its field.
    model.SetLoadCellsOnRead(true);
    for (const Case& c : cases) {
        task.t1->GetCell(0, 0).SetName(c.name);
        model.Load("000001");
        double number = 0;
        std::string text = "<untouched>";
        ASSERT_EQ(model.ReadCellValue(0, 0, number, text), DBFTableModel::CellRead::Text) << c.name;
        EXPECT_EQ(text, c.value) << c.name;
    }
    model.SetLoadCellsOnRead(false);
    task.t1->GetCell(0, 0).SetName("");
    task.t1->SetTableModel(nullptr);
}

// Filling only the cells read: each from the unit's own record, also after
// another reader moved the database; a write fills the whole record first.
TEST(TableModelTest, FixedModelCanFillOnlyTheCellsRead)
{
    OpenTask task;
    MnDatabase* data = task.set->GetMainDatabase();
    DBFTableModel model;
    ModelCurrency same(10000, 10000);
    model.Init(task.t1.get(), data, &same, Properties());
    task.t1->SetTableModel(&model);
    const struct {
        const char* unit;
        const char* text;
        const char* number;
    } units[] = {{"000001", "甲乙", "5"}, {"000002", "丙丁", "7"}};
    for (const auto& u : units) {
        model.Load(u.unit);
        model.SetCellValue(0, 0, u.text);
        model.SetCellValue(0, 1, "2006-05-08");
        model.SetCellValue(0, 2, u.number);
        ASSERT_TRUE(model.Save(u.unit));
    }

    model.SetLoadCellsOnRead(true);
    model.Load("000001");
    EXPECT_EQ(model.GetCellValue(0, 2), "5.00");
    EXPECT_EQ(task.t1->GetCell(0, 0).GetText(), "") << "a cell not read stays empty";
    ASSERT_TRUE(data->Find("000002"));  // another reader moves the database
    EXPECT_EQ(model.GetCellValue(0, 0), "甲乙");
    EXPECT_EQ(model.GetCellValue(0, 2), "5.00");
    model.Load("000002");
    // The cells the last unit read are emptied by the switch.
    EXPECT_EQ(task.t1->GetCell(0, 0).GetText(), "");
    EXPECT_EQ(task.t1->GetCell(0, 2).GetText(), "");
    EXPECT_EQ(model.GetCellValue(0, 0), "丙丁");
    model.Load("999999");
    EXPECT_EQ(model.GetCellValue(0, 0), "");  // no record
    EXPECT_EQ(model.GetCellValue(0, 2), "");

    // A write fills the whole record before it changes a cell.
    model.Load("000001");
    EXPECT_EQ(model.GetCellValue(0, 0), "甲乙");
    model.SetCellValue(0, 0, "戊");
    EXPECT_EQ(task.t1->GetCell(0, 1).GetText(), "2006-05-08");
    ASSERT_TRUE(model.Save("000001"));
    model.Load("000001");
    EXPECT_EQ(model.GetCellValue(0, 0), "戊");
    EXPECT_EQ(model.GetCellValue(0, 1), "2006-05-08");
    // After a whole record was filled, a switch empties every cell.
    model.SetCellValue(0, 2, "9");
    model.Load("000002");
    for (int col = 0; col < 3; ++col)
        EXPECT_EQ(task.t1->GetCell(0, col).GetText(), "") << col;

    ModelCurrency shown(10000, 1000);
    model.Init(task.t1.get(), data, &shown, Properties());
    model.Load("000002");
    EXPECT_EQ(model.GetCellValue(0, 2), "70.00");  // the conversion flag
    task.t1->SetTableModel(nullptr);
}

// A cell's value read without its text, against the text the cell is then
// filled with: the number that text reads as, or the text itself, for
// stored numbers of every kind, decimals, money units and conversion flags,
// texts with blanks and Chinese; until then the cell stays unread.
TEST(TableModelTest, CellValuesReadAsTheirFilledTexts)
{
    OpenTask task;
    MnDatabase* data = task.set->GetMainDatabase();
    CTable& t1 = *task.t1;
    {
        DBFTableModel writer;
        writer.Init(&t1, data, nullptr, Properties());
        t1.SetTableModel(&writer);
        writer.Load("000001");
        writer.SetCellValue(0, 0, "x");
        ASSERT_TRUE(writer.Save("000001"));
        t1.SetTableModel(nullptr);
    }
    const int numberField = data->GetFieldOrderFromName("C1");
    const int textField = data->GetFieldOrderFromName("A1");
    ASSERT_GE(numberField, 0);
    ASSERT_GE(textField, 0);
    auto store = [&](int field, auto value) {
        ASSERT_TRUE(data->Find("000001"));
        ASSERT_TRUE(data->SetFieldValue(field, value));
        ASSERT_TRUE(data->Update());
    };
    auto bits = [](double value) {
        std::uint64_t out = 0;
        std::memcpy(&out, &value, sizeof out);
        return out;
    };

    const double numbers[] = {0, -0.0, 1, -1, 390, -390, 0.5, -0.5, 2.5, 0.125, 1.005, 390.49999, 1e-7, 999999999,
        -999999999, 1e9, 123456789012.0, 4503599627370497.0, 1e300, -1e300, std::nan(""), HUGE_VAL, -HUGE_VAL,
        1073741823, 1073741824, -1073741825, 5000.000001};
    const char* const texts[] = {"甲乙", "甲乙  ", "ab\t", " \t ", "", "  lead", "甲乙丙丁戊", "a\"b'c"};
    ModelCurrency same(10000, 10000), shown(10000, 1000), thirds(1, 3), none(10000, 0);
    CurrencyConfiguration* const currencies[] = {nullptr, &same, &shown, &thirds, &none};
    for (CurrencyConfiguration* currency : currencies) {
        DBFTableModel model;
        model.Init(&t1, data, currency, Properties());
        model.SetLoadCellsOnRead(true);
        t1.SetTableModel(&model);
        for (const double stored : numbers) {
            store(numberField, stored);
            for (int decimals = 0; decimals <= 7; ++decimals) {
                for (const bool convert : {true, false}) {
                    ReportTest::SetCellStyle(t1, 0, 2, {{"d", Format("%d", decimals).c_str()}});
                    t1.GetCell(0, 2).SetAttribute(CCell::ATTR_CONVERT, convert);
                    model.Load("000001");
                    double number = -1;
                    std::string text;
                    ASSERT_EQ(model.ReadCellValue(0, 2, number, text), DBFTableModel::CellRead::Number);
                    EXPECT_EQ(t1.GetCell(0, 2).GetText(), "") << "the cell stays unread";
                    const std::string filled = model.GetCellValue(0, 2);
                    EXPECT_EQ(bits(number), bits(CCell::TextToNumber(filled)))
                        << stored << " with " << decimals << " decimals, conversion " << convert << ": " << filled;
                    EXPECT_EQ(model.ReadCellValue(0, 2, number, text), DBFTableModel::CellRead::Unread)
                        << "a cell read is read from its text";
                }
            }
        }
        for (const char* stored : texts) {
            store(textField, stored);
            model.Load("000001");
            double number = 0;
            std::string text = "<untouched>";
            ASSERT_EQ(model.ReadCellValue(0, 0, number, text), DBFTableModel::CellRead::Text);
            EXPECT_EQ(t1.GetCell(0, 0).GetText(), "");
            EXPECT_EQ(text, model.GetCellValue(0, 0)) << '"' << stored << '"';
        }

        // No record, no field: what the empty cell reads as.
        model.Load("999999");
        double number = -1;
        std::string text = "<untouched>";
        EXPECT_EQ(model.ReadCellValue(0, 2, number, text), DBFTableModel::CellRead::Number);
        EXPECT_TRUE(number == 0 && !std::signbit(number));
        EXPECT_EQ(model.ReadCellValue(0, 0, number, text), DBFTableModel::CellRead::Text);
        EXPECT_EQ(text, "");
        t1.GetCell(0, 2).SetName("NOSUCH");
        model.Load("000001");
        number = -1;
        EXPECT_EQ(model.ReadCellValue(0, 2, number, text), DBFTableModel::CellRead::Number);
        EXPECT_EQ(number, 0);
        EXPECT_EQ(model.GetCellValue(0, 2), "");
        t1.GetCell(0, 2).SetName("");

        // Dates, cells out of the table and whole loads are read as texts.
        model.Load("000001");
        EXPECT_EQ(model.ReadCellValue(0, 1, number, text), DBFTableModel::CellRead::Unread);
        EXPECT_EQ(model.ReadCellValue(99, 0, number, text), DBFTableModel::CellRead::Unread);
        model.SetLoadCellsOnRead(false);
        model.Load("000001");
        EXPECT_EQ(model.ReadCellValue(0, 2, number, text), DBFTableModel::CellRead::Unread);
        // The cells of a table bound to another model are that model's, in
        // design mode the table's own.
        model.SetLoadCellsOnRead(true);
        model.Load("000001");
        DBFTableModel other;
        other.Init(&t1, data, currency, Properties());
        t1.SetTableModel(&other);
        EXPECT_EQ(model.ReadCellValue(0, 2, number, text), DBFTableModel::CellRead::Unread);
        t1.SetDesignMode(true);
        EXPECT_EQ(model.ReadCellValue(0, 2, number, text), DBFTableModel::CellRead::Number);
        t1.SetDesignMode(false);
        t1.SetTableModel(nullptr);
    }
}

// A unit key set over one of the same length is copied in words from 4 bytes
// up: every length around the word sizes, the key given itself, a key of
// another length and none.
TEST(ModelAssignKey, SetsTheKeyWhateverItsLength)
{
    for (std::size_t size = 0; size <= 20; ++size) {
        std::string unit;
        for (std::size_t i = 0; i < size; ++i)
            unit.push_back(static_cast<char>('a' + i));
        std::string key(size, 'x');
        ModelAssignKey(key, unit.c_str());
        EXPECT_EQ(key, unit) << size << " bytes";
        EXPECT_EQ(key.c_str()[size], '\0') << size << " bytes";
        ModelAssignKey(key, std::string_view(key));
        EXPECT_EQ(key, unit) << size << " bytes, the key given itself";
        ModelAssignKey(key, "123456789");
        EXPECT_EQ(key, "123456789") << "over " << size << " bytes";
    }
    std::string key = "100009";
    ModelAssignKey(key, static_cast<const char*>(nullptr));
    EXPECT_EQ(key, "");
}

// The number texts of a stored value with the cell's decimals, against the
// rounding of its "%f" text they stand for.
TEST(ModelNumberText, GivesTheRoundedFixedText)
{
    const double values[] = {0, -0.0, 1, -1, 390, -390, 5000, 999999999, -999999999, 1e9, 123456789012.0, 0.5,
        -0.5, 2.5, 0.125, 1.005, 390.49999, 1e-7, 4503599627370497.0, 1e300};
    for (const double value : values)
        for (int decimals = -1; decimals <= 7; ++decimals)
            EXPECT_EQ(ModelNumberText(value, decimals), CTableUtil::GetDoubleString(ModelFixedText(value), 0, decimals))
                << value << " with " << decimals << " decimals";
}

namespace {

// A sweep of stored money (cents, and thousandths near a half of a cent) and
// of numbers of many digits below 10^9, from the seed.
void AddNumberSweep(std::vector<double>& values, std::uint64_t seed)
{
    const auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    for (int i = 0; i < 20000; ++i) {
        const double cents = static_cast<double>(next() % 200000000001ULL) - 100000000000.0;
        values.push_back(cents / 100);
        values.push_back(cents / 1000 + 0.0005 * static_cast<double>(next() % 3));
        values.push_back(static_cast<double>(next() >> 11) / 9007199254740992.0 * 2e9 - 1e9);
    }
}

}  // namespace

// Fractions whose sixth decimal or whose rounding to the cell's decimals
// stand at or near a half, signs, and a sweep of stored money and of
// numbers of many digits below 10^9.
TEST(ModelNumberText, GivesTheRoundedFixedTextOfFractions)
{
    std::vector<double> values = {0.0000005, -0.0000005, 0.0000015, 1.0000005, 2.675, -2.675, 0.005, -0.005, -0.001,
        -0.0049999, 0.0049999999, 0.045, 1.25, -1.25, 12500.25, 999999999.995, -999999999.5, 0.00000049999999,
        123456.0000005, 5e-7, 4.9999995e-5, 0.1 + 0.2, 1e-300, -1e-300, 123456789.0045, -123456789.0055, 0.0045,
        -0.0055, 99999999.99945, -5e-7, -4.9e-7, -5.1e-7, -0.0049, 0.0051, -0.00045, 999999999.45, 999999999.55,
        999999999.99996, -999999999.99996};
    AddNumberSweep(values, 88172645463325252ULL);
    for (const double value : values)
        for (int decimals = 0; decimals <= 5; ++decimals)
            ASSERT_EQ(ModelNumberText(value, decimals), CTableUtil::GetDoubleString(ModelFixedText(value), 0, decimals))
                << std::hexfloat << value << " with " << decimals << " decimals";
}

// The number a cell holding a number's "%f" text is saved as, bit for bit
// (a negative number that rounds to zero saves as -0), against the read of
// that text, near halves of the sixth decimal and of the cell's decimals.
TEST(ModelSavedNumber, IsTheRoundedReadOfTheFixedText)
{
    std::vector<double> values = {0, -0.0, 1, -1, 0.5, -0.5, 2.5, 0.125, -0.125, 1.005, 2.675, -2.675, 0.0078125,
        -0.0078125, 0.0000005, -0.0000005, 5e-7, -4.9e-7, -0.001, -0.0049999, 0.0049999999, 0.045, 12500.25,
        999999999.995, -999999999.5, 999999999.45, 1e9, -1e9, 123456789012.0, 4503599627370497.0, 1e300, -1e300,
        1e-300, 0.1 + 0.2, HUGE_VAL, -HUGE_VAL, std::nan(""), 12.3400001, -12.3399999, 12.3400004999, 1e-7,
        -1.2e-7, 4.9e-7, 999999999.9999, -999999999.99994, 999999999.99996, 1.00000012, 0.99999988};
    AddNumberSweep(values, 2463534242ULL);
    for (const double value : values)
        for (int decimals = -1; decimals <= 7; ++decimals) {
            const double saved = ModelSavedNumber(value, decimals);
            const double read = CTableUtil::ReadRoundedNumber(ModelFixedText(value), decimals);
            std::uint64_t savedBits = 0;
            std::uint64_t readBits = 0;
            std::memcpy(&savedBits, &saved, sizeof saved);
            std::memcpy(&readBits, &read, sizeof read);
            ASSERT_EQ(savedBits, readBits) << std::hexfloat << value << " with " << decimals << " decimals";
        }
}
