#include <cmath>
#include <cstdint>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/MessageSink.h"
#include "report/model/CurrencyConfiguration.h"
#include "report/model/DBFTableModel.h"
#include "report/tests/UnitTaskSupport.h"
#include "report/unit/DBFUnitSum.h"
#include "reportengine/ProgressCallback.h"

using ReportTest::UnitTask;

namespace {

class SumCurrency : public CurrencyConfiguration {
public:
    SumCurrency(int base, int display) : m_base(base), m_display(display) {}
    int GetBaseUnit() const override { return m_base; }
    int GetDisplayUnit() const override { return m_display; }
    void SetDisplayUnit(int unit) override { m_display = unit; }

private:
    int m_base;
    int m_display;
};

class SumProgress : public ProgressCallback {
public:
    void SetRange(int range) override { m_range = range; }
    void SetMessage(const char* text) override { m_message = text; }
    void StepIt() override { ++m_steps; }
    int CheckCancel() override { return 0; }
    int m_range = -1;
    int m_steps = 0;
    std::string m_message;
};

// The unit task with the fixed table T2 (A1 two decimals and summed, B1 not
// summed, C1 text; A2 whole numbers), T1 and T2 summed, and the units
// A00001..A00003 (report type 0), P00009 (9) and A0000H (H).
struct SumTask : UnitTask {
    std::unique_ptr<CTable> t2 = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T2", "表二");
    SumCurrency currency{1, 1};
    DBFTableModel model;
    Properties settings;

    SumTask()
    {
        t2->OnNewTable(2, 3, 0, 0);
        ReportTest::SetCellStyle(*t2, 0, 0, {{"d", "2"}});
        ReportTest::SetCellStyle(*t2, 0, 1, {{"d", "0"}});
        t2->GetCell(0, 1).SetAttribute(CCell::ATTR_SUM, false);
        ReportTest::SetCellStyle(*t2, 0, 2, {{"a", "text"}, {"b", "10"}});
        ReportTest::SetCellStyle(*t2, 1, 0, {{"d", "0"}});
        t2->SetAttribute(8, true);
        t1->SetAttribute(8, true);
        tables.push_back(t2.get());
        settings.SetString("inner.field.reporttype", "BBLX");
    }

    void OpenUnits()
    {
        Open();
        for (const char* unit : {"A00001", "A00002", "A00003"})
            AddUnit(unit, unit, "", "0", "P00009");
        AddUnit("P00009", "汇总", "", "9");
        AddUnit("A0000H", "分组", "", "H");
        model.Init(t2.get(), T2File(), &currency, Properties());
        t2->SetTableModel(&model);
    }

    MnDatabase* T2File() const { return db->GetTableDatabase(t2.get(), &period)->GetMainDatabase(); }

    CDBFUnitSum Sum() { return CDBFUnitSum(tables, &period, db.get(), nullptr, settings); }

    void AddT2(const std::string& unit, double a1, double b1, double a2)
    {
        MnDatabase* file = T2File();
        ASSERT_TRUE(file->AddRecord("", unit));
        file->SetKeyFields(unit);
        file->SetFieldValue(file->GetFieldOrderFromName("A1"), a1);
        file->SetFieldValue(file->GetFieldOrderFromName("B1"), b1);
        file->SetFieldValue(file->GetFieldOrderFromName("C1"), unit.c_str());
        file->SetFieldValue(file->GetFieldOrderFromName("A2"), a2);
        ASSERT_TRUE(file->Update());
    }

    void AddRow(const std::string& unit, int n, const char* a, const char* b, double c)
    {
        MnDatabase* region = RegionFile();
        ASSERT_TRUE(region->AddRecord("", unit));
        region->SetKeyFields(unit + Format("%09d", n));
        region->SetFieldValue(region->GetFieldOrderFromName("A3"), a);
        region->SetFieldValue(region->GetFieldOrderFromName("B3"), b);
        region->SetFieldValue(region->GetFieldOrderFromName("C3"), c);
        ASSERT_TRUE(region->Update());
    }

    // The target's float rows as "suffix A3|B3|C3".
    std::vector<std::string> Rows(const std::string& unit)
    {
        MnDatabase* region = RegionFile();
        std::vector<std::string> suffixes;
        region->GetSubKeyList(unit, suffixes);
        std::vector<std::string> rows;
        for (const std::string& suffix : suffixes) {
            EXPECT_TRUE(region->Find((unit + suffix).c_str()));
            std::string a;
            std::string b;
            double c = 0;
            region->GetFieldValue(region->GetFieldOrderFromName("A3"), a);
            region->GetFieldValue(region->GetFieldOrderFromName("B3"), b);
            region->GetFieldValue(region->GetFieldOrderFromName("C3"), c);
            rows.push_back(suffix + " " + a + "|" + b + "|" + Format("%g", c));
        }
        return rows;
    }

    double T2Value(const std::string& unit, const char* field)
    {
        MnDatabase* file = T2File();
        double value = NAN;
        if (file->Find(unit.c_str()))
            file->GetFieldValue(file->GetFieldOrderFromName(field), value);
        return value;
    }
};

}  // namespace

TEST(UnitSum, SummableReportTypes)
{
    const std::vector<std::pair<const char*, int>> cases{{"0", 1}, {"1", 1}, {"2", 1}, {"3", 1}, {"4", 1},
                                                         {"5", 0}, {"9", 0}, {"H", 0}, {"", 0},  {"01", 0}};
    for (const auto& [type, summable] : cases)
        EXPECT_EQ(CDBFUnitSum::IsSummableReportType(type), summable) << type;
}

TEST(UnitSum, FixedTableCellsHoldSixDecimalSumsAndAreSavedRoundedToTheirDecimals)
{
    SumTask task;
    task.OpenUnits();
    // Sums carried at the cells' own decimals would give 3.00 and 0.
    task.AddT2("A00001", 1.004, 7, 0.4);
    task.AddT2("A00002", 1.004, 8, 0.4);
    task.AddT2("A00003", 1.004, 9, 0.4);
    task.AddT2("P00009", 100, 100, 100);
    SumProgress progress;
    CDBFUnitSum sum = task.Sum();
    // The target in the list adds nothing of its own old sums.
    EXPECT_EQ(sum.SelSum("P00009", {"A00001", "A00002", "P00009", "A00003"}, &progress), 1);
    EXPECT_EQ(progress.m_message, "正在进行汇总...");
    EXPECT_EQ(progress.m_range, 6);  // three units, two tables
    EXPECT_EQ(progress.m_steps, 3);  // only the fixed table steps
    EXPECT_DOUBLE_EQ(task.T2Value("P00009", "A1"), 3.01);
    EXPECT_DOUBLE_EQ(task.T2Value("P00009", "A2"), 1);
    EXPECT_DOUBLE_EQ(task.T2Value("P00009", "B1"), 0);  // not summed: cleared

    // The complete sum takes the units of report types 0 to 4.
    task.AddT2("A0000H", 1000, 0, 0);
    EXPECT_EQ(sum.CompleteSum("P00009"), 1);
    EXPECT_DOUBLE_EQ(task.T2Value("P00009", "A1"), 3.01);
}

// A list of many units (as a complete sum has) finds its records in a walk
// of the index and reads them in a walk of the file: a unit without a
// record adds nothing, a unit listed twice adds twice, and a unit whose key
// points at a record the walk does not meet (one deleted, one past the end
// of the file) adds what a move to that record reads, as with a list of few.
TEST(UnitSum, ALongListOfUnitsAddsTheRecordOfEachListedUnit)
{
    SumTask task;
    task.OpenUnits();
    for (int i = 1; i <= 300; ++i)
        if (i % 3 != 0)
            task.AddT2(Format("B%05d", i), i, 0, 0);
    std::list<std::string> units;
    double expected = 0;
    for (int i = 300; i >= 1; --i) {
        units.push_back(Format("B%05d", i));
        expected += i % 3 != 0 ? i : 0;
    }
    units.push_back("B00007");
    units.push_back("B0000");
    units.push_back("单位");
    expected += 7;
    CDBFUnitSum sum = task.Sum();
    EXPECT_EQ(sum.SelSum("P00009", units, nullptr), 1);
    EXPECT_DOUBLE_EQ(task.T2Value("P00009", "A1"), expected);

    // The first 40 listed hold the keys that point elsewhere; the same
    // units a few at a time are each found by a search and read by a move.
    MnDatabase* file = task.T2File();
    const int deleted = file->FindRec("B00299");
    const int pastTheEnd = file->FindRec("B00280") + 40;
    ASSERT_TRUE(file->Delete("B00299"));
    ASSERT_TRUE(file->ModifyRecordNumOfKey("B00298", deleted));
    ASSERT_TRUE(file->ModifyRecordNumOfKey("B00296", pastTheEnd));
    ASSERT_EQ(sum.SelSum("P00009", units, nullptr), 1);
    const double all = task.T2Value("P00009", "A1");
    std::list<std::string> few(units.begin(), std::next(units.begin(), 40));
    ASSERT_EQ(sum.SelSum("P00009", few, nullptr), 1);
    double rest = 7;  // the units after the first 40 and B00007 again
    for (int i = 260; i >= 1; --i)
        rest += i % 3 != 0 ? i : 0;
    EXPECT_DOUBLE_EQ(all - task.T2Value("P00009", "A1"), rest);
}

// The records are read in file order but added in the units' order, as a
// search for each adds them: sums of doubles depend on the order.
TEST(UnitSum, ALongListOfUnitsAddsInTheOrderOfTheList)
{
    SumTask task;
    task.OpenUnits();
    // In file order 1e16 + 1 loses the 1 and the sum ends as 0.
    const std::vector<std::pair<std::string, double>> records{{"C00001", 1e16}, {"C00002", 1}, {"C00003", -1e16}};
    for (const auto& [unit, value] : records)
        task.AddT2(unit, value, 0, 0);
    std::list<std::string> units{"C00001", "C00003", "C00002"};
    for (int i = 4; i <= 100; ++i) {
        task.AddT2(Format("C%05d", i), 0, 0, 0);
        units.push_back(Format("C%05d", i));
    }
    CDBFUnitSum sum = task.Sum();
    ASSERT_EQ(sum.SelSum("P00009", units, nullptr), 1);
    EXPECT_EQ(task.T2Value("P00009", "A1"), 1);
}

TEST(UnitSum, ADisplayMoneyUnitOtherThanTheBaseUnitRefusesAndWritesNothing)
{
    SumTask task;
    task.OpenUnits();
    task.AddT2("A00001", 1, 1, 1);
    task.AddData("A00001", 2);
    task.currency.SetDisplayUnit(1000);
    RecordingMessageSink sink;
    CDBFUnitSum sum = task.Sum();
    EXPECT_EQ(sum.SelSum("P00009", {"A00001"}, nullptr), 0);
    EXPECT_EQ(sum.CompleteSum("P00009"), 0);
    ASSERT_EQ(sink.Messages().size(), 2u);
    EXPECT_EQ(sink.Messages()[0].text, "当前金额单位不是基本单位，不能汇总!");
    EXPECT_EQ(task.T2File()->FindRec("P00009"), 0);
    EXPECT_EQ(task.DataFile()->FindRec("P00009"), 0);
    EXPECT_TRUE(task.Rows("P00009").empty());
}

TEST(UnitSum, FloatRegionsAreSummedAsTheirSettingsSay)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> settings;
        std::vector<std::string> rows;
    };
    const std::vector<std::string> detail{"000000001 0101|x1|10", "000000002 0201|y|7", "000000003 0102|x2|5",
                                          "000000004 0105|z|1"};
    const std::vector<Case> cases{
        {"no settings", {}, detail},
        {"isSum false alone", {{"isSum", "false"}}, detail},
        {"isSum true without columns", {{"isSum", "TRUE"}}, detail},
        {"one total row", {{"isSum", "false"}, {"isDetial", "0"}}, {"000000001 ||0"}},
        {"grouped", {{"isSum", "1"}, {"col", "1, 2, x, -1, 99"}, {"col1", "2"}, {"col2", "-3"}},
         {"000000001 010000||16", "000000002 020000||7"}},
        {"grouped, isSum missing", {{"col", "1"}, {"col1", "2"}}, detail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SumTask task;
        ReportTest::SetCellStyle(*task.t1, 2, 0, {{"a", "text"}, {"b", "6"}, {"l", "2"}});
        task.t1->GetCell(2, 0).SetDictName("HY");
        task.OpenUnits();
        task.AddRow("A00001", 1, "0101", "x1", 10);
        task.AddRow("A00002", 1, "0201", "y", 7);
        task.AddRow("A00001", 2, "0102", "x2", 5);
        task.AddRow("A00003", 1, "0105", "z", 1);
        task.AddRow("P00009", 1, "9999", "old", 99);
        task.AddRow("A0000H", 1, "0301", "h", 1000);
        for (const auto& [key, value] : c.settings)
            task.settings.SetString(std::string("table.T1.template3.") + key, value);
        CDBFUnitSum sum = task.Sum();
        // Twice, the target in the list: the rows written are never met.
        for (int run = 0; run < 2; ++run)
            EXPECT_EQ(sum.SelSum("P00009", {"A00001", "A00002", "A00003", "P00009"}, nullptr), 1);
        EXPECT_EQ(task.Rows("P00009"), c.rows);
        // The fixed part of the float table gets its target record.
        EXPECT_NE(task.DataFile()->FindRec("P00009"), 0);
    }
}

TEST(UnitSum, ASumMadeAgainRewritesTheTargetsRowsInPlace)
{
    SumTask task;
    task.OpenUnits();
    task.AddRow("A00001", 1, "0101", "x1", 10);
    task.AddRow("A00001", 2, "0102", "x2", 5);
    task.AddRow("A00002", 1, "0201", "y", 7);
    CDBFUnitSum sum = task.Sum();
    ASSERT_EQ(sum.SelSum("P00009", {"A00001", "A00002"}, nullptr), 1);
    auto folderBytes = [&] {
        std::uintmax_t bytes = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(task.dir.path))
            if (entry.is_regular_file())
                bytes += entry.file_size();
        return bytes;
    };
    const std::uintmax_t before = folderBytes();
    ASSERT_EQ(sum.SelSum("P00009", {"A00001", "A00002"}, nullptr), 1);
    EXPECT_EQ(folderBytes(), before);

    // Fewer rows than last time: the rows past the new count go.
    ASSERT_EQ(sum.SelSum("P00009", {"A00002"}, nullptr), 1);
    EXPECT_EQ(task.Rows("P00009"), (std::vector<std::string>{"000000001 0201|y|7"}));
    ASSERT_EQ(sum.SelSum("P00009", {"A00001"}, nullptr), 1);
    EXPECT_EQ(task.Rows("P00009"), (std::vector<std::string>{"000000001 0101|x1|10", "000000002 0102|x2|5"}));
}

// A sum made again over a region of numbers leaves the target's rows that
// come out as they are alone, and rewrites as the first sum wrote them those
// changed or damaged since.
TEST(UnitSum, ASumMadeAgainRewritesOnlyTheRowsThatDifferFromTheirSums)
{
    SumTask task;
    ReportTest::SetCellStyle(*task.t1, 2, 0, {{"a", "numeric"}, {"d", "2"}});
    ReportTest::SetCellStyle(*task.t1, 2, 1, {{"a", "numeric"}, {"d", "2"}});
    task.OpenUnits();
    MnDatabase* region = task.RegionFile();
    const int fields[] = {region->GetFieldOrderFromName("A3"), region->GetFieldOrderFromName("B3"),
                          region->GetFieldOrderFromName("C3")};
    for (const auto& [unit, rows] : {std::pair<std::string, int>{"A00001", 3}, {"A00002", 9}}) {
        for (int n = 1; n <= rows; ++n) {
            ASSERT_TRUE(region->AddRecord("", unit));
            region->SetKeyFields(unit + Format("%09d", n));
            for (int f = 0; f < 3; ++f)
                region->SetFieldValue(fields[f], n * 10.0 + f + (unit == "A00002" ? 0.5 : 0));
            ASSERT_TRUE(region->Update());
        }
    }
    DBASE_FIELD last;
    ASSERT_TRUE(region->GetFieldInfo(region->GetFieldCount() - 1, last));
    auto records = [&] {
        std::vector<std::string> all;
        for (bool on = region->MoveFirst(); on && !region->IsEOF(); on = region->MoveNext())
            all.emplace_back(reinterpret_cast<const char*>(region->GetRecordBuffer()),
                             last.displacement + last.length);
        return all;
    };
    CDBFUnitSum sum = task.Sum();
    ASSERT_EQ(sum.SelSum("P00009", {"A00001", "A00002"}, nullptr), 1);
    const std::vector<std::string> summed = records();
    ASSERT_EQ(summed.size(), 24u);
    std::vector<std::string> suffixes;
    region->GetSubKeyList("P00009", suffixes);
    ASSERT_EQ(suffixes.size(), 12u);
    for (int n = 1; n <= 12; ++n)
        EXPECT_EQ(suffixes[static_cast<std::size_t>(n - 1)], Format("%09d", n));

    // Row 3 changed by hand, row 4's row number damaged in its record.
    ASSERT_TRUE(region->Find("P00009000000003"));
    ASSERT_TRUE(region->Edit());
    region->SetFieldValue(fields[2], 1234.0);
    ASSERT_TRUE(region->Update());
    ASSERT_TRUE(region->Find("P00009000000004"));
    ASSERT_TRUE(region->Edit());
    DBASE_FIELD row;
    ASSERT_TRUE(region->GetFieldInfo(region->GetFieldOrderFromName("P_FLOAT"), row));
    region->GetRecordBuffer()[row.displacement + 2] = 'X';
    ASSERT_TRUE(region->Update());
    ASSERT_NE(records(), summed);

    ASSERT_EQ(sum.SelSum("P00009", {"A00001", "A00002"}, nullptr), 1);
    EXPECT_EQ(records(), summed);
    ASSERT_EQ(sum.SelSum("P00009", {"A00001", "A00002"}, nullptr), 1);
    EXPECT_EQ(records(), summed);
}
