/*
 * Runs whole conversions on the demo task and checks the target tables and the log they leave. A
 * test that needs another mapping replaces the file first, because Load reads it; Run then carries
 * the chosen units from the source period to the target period, and Number, Text and LogText read
 * back the outcome. Values to be compared with the state before the run must be fetched before
 * Run. Tables a test opens itself are closed before a run that should succeed.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "dbf/Database.h"
#include "dbf/DbfFieldArray.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "plugins/template/DataConverter.h"
#include "plugins/template/tests/DemoPluginFixture.h"
#include "plugins/template/tests/TemplateFixtures.h"

using ZvTemplate::CDataConverter;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Ties the demo plug-in fixture to one conversion, whose mapping file is demozh, and to its log.
// The sink member catches messages for the length of a test.
class DataLoaderTest : public TemplateTest::DemoPluginFixture {
protected:
    // Replaces the demo's mapping file of 上年期末数转入.
    void Mapping(const Rows& rows) { ReplaceMapping("demozh", rows); }
    // The list holds the unit codes to convert; an empty one is allowed and chooses no unit.
    void Load(CDataConverter& converter, std::initializer_list<const char*> units)
    {
        LoadConversion(converter, "上年期末数转入", units);
    }
    std::string LogText() const { return Log("转换日志.txt"); }

    // The smallest mapping that loads a table: T01.A1 taken from B1 of the given source, under the
    // given filter. Tests vary the source or filter to provoke failures, or patch a cell of the
    // returned rows.
    static Rows T01Mapping(const std::string& source, const std::string& filter)
    {
        return {{"SYS_FMID", "FM", "FM", "", "", ""},
                {"SYS_MAINCODE", "P_MAINCODE", "P_MAINCODE", "", "", ""},
                {"SYS_TABLE_BEGIN", "T01", source, filter, "", ""},
                {"SYS_FIELD_BEGIN", "", "", "", "", ""},
                {"", "A1", "B1", "", "", ""},
                {"SYS_FIELD_END", "", "", "", "", ""},
                {"SYS_TABLE_END", "", "", "", "", ""}};
    }

    RecordingMessageSink sink;
};

TEST_F(DataLoaderTest, LastYearsClosingFiguresBecomeThisYearsOpeningFigures)
{
    // Unit 130000 is not among the chosen ones; its value is read before the run to prove later
    // that it was left alone.
    const double untouched = Number(targetPeriod, "T01", "130000", "A1");
    CDataConverter converter;
    Load(converter, {"110000", "120000"});
    std::vector<std::uint32_t> records;
    // The converter gets a pointer to the list, so the vector has to live until Run is over.
    converter.SetRecordList(&records);
    ASSERT_EQ(converter.Run(sourcePeriod, targetPeriod, false), 0);

    // Compared as raw bytes, so the GBK encoding and the line ends are checked as well. Two units
    // in each of the tables FM and T01 make the total of 4.
    EXPECT_EQ(ZkTest::ReadFile(task + "/转换日志.txt"),
              Text::Utf8ToGbk("*******2026-12-18装入数据**********\r\n"
                              "********FM表共装入2条数据***********\r\n"
                              "********T01表共装入2条数据***********\r\n"
                              "********共装入4条数据***********\r\n\r\n\r\n"));
    // After the run A1 to A4 hold the opening figures and B1 to B4 the closing ones, so i = 0
    // checks A1 = 90 and B1 = 100.
    const double opening[] = {90, 40, 30, 160}, closing[] = {100, 50, 30, 180};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Number(targetPeriod, "T01", "110000", "A" + std::to_string(i + 1)), opening[i]);
        EXPECT_EQ(Number(targetPeriod, "T01", "110000", "B" + std::to_string(i + 1)), closing[i]);
    }
    EXPECT_EQ(Number(targetPeriod, "T01", "130000", "A1"), untouched);
    EXPECT_EQ(records.size(), 2u);
    EXPECT_TRUE(converter.HasChangedTarget());
    EXPECT_EQ(converter.GetFailedCount(), 0);
    EXPECT_TRUE(sink.Texts().empty());
}

TEST_F(DataLoaderTest, TheSourcesOldNameIsTranslated)
{
    CDataConverter converter;
    Load(converter, {"100009", "110000", "120000", "130000"});
    ASSERT_EQ(converter.Run(sourcePeriod, targetPeriod, false), 0);
    // Four units in two tables, FM and T01, give 8 records.
    EXPECT_NE(LogText().find("********共装入8条数据***********"), std::string::npos);
    EXPECT_EQ(Text(task + "/演示数据", "FM", "130000", "DWMC"), "第三分公司");
    EXPECT_EQ(Number(targetPeriod, "T01", "130000", "A4"), 230);
}

TEST_F(DataLoaderTest, FloatRowsFollowTheLargestNumberOfTheUnit)
{
    // The source table is a float table, whose key is the 6-character unit code followed by a
    // 9-digit row number: "110000000000003" is row 3 of unit 110000.
    Mapping({{"SYS_MAINCODE", "P_MAINCODE", "P_MAINCODE", "", "", ""},
             {"SYS_TABLE_BEGIN", "T03_FLOAT2", "T03_FLOAT2", "", "", ""},
             {"SYS_FIELD_BEGIN", "", "", "", "", ""},
             {"", "XM", "XM", "", "", ""},
             {"", "YGZ", "YGZ", "", "", ""},
             {"SYS_FIELD_END", "", "", "", "", ""},
             {"SYS_TABLE_END", "", "", "", "", ""}});
    CDataConverter first;
    Load(first, {"110000"});
    ASSERT_EQ(first.Run(sourcePeriod, targetPeriod, false), 0);
    // The two loaded rows take numbers 3 and 4.
    EXPECT_EQ(Text(targetPeriod, "T03_FLOAT2", "110000000000003", "XM"), "职工甲");
    EXPECT_EQ(Number(targetPeriod, "T03_FLOAT2", "110000000000004", "YGZ"), 4800);

    // Rows 1 to 4 and 9: the next rows are 10 and 11, none is overwritten.
    {
        MnDatabase rows;
        ASSERT_TRUE(rows.Open(targetPeriod.c_str(), "T03_FLOAT2"));
        ASSERT_TRUE(rows.AddRecord("", "110000"));
        // The key is set by hand to leave a gap after row 4. Numbering must go on from the largest
        // number, 9, and not from the count of rows, which is 5.
        rows.SetKeyFields("110000000000009");
        rows.SetFieldValue(rows.GetFieldOrderFromName("XM"), std::string("九"));
        ASSERT_TRUE(rows.Update());
        // Closed before the second run, which needs the same table.
        ASSERT_TRUE(rows.Close());
    }
    CDataConverter second;
    Load(second, {"110000"});
    ASSERT_EQ(second.Run(sourcePeriod, targetPeriod, false), 0);
    EXPECT_EQ(Text(targetPeriod, "T03_FLOAT2", "110000000000009", "XM"), "九");
    // Loading the same source again appends its two rows under new numbers; row 3 from the first
    // run stays as it was, as the last check shows.
    EXPECT_EQ(Text(targetPeriod, "T03_FLOAT2", "110000000000010", "XM"), "职工甲");
    EXPECT_EQ(Text(targetPeriod, "T03_FLOAT2", "110000000000011", "XM"), "职工乙");
    EXPECT_EQ(Text(targetPeriod, "T03_FLOAT2", "110000000000003", "XM"), "职工甲");
}

// Covers a source table that is absent, a source name that leaves the folder, and a filter that
// fails halfway. In each case Run still returns 0 and the failure appears in the log and in
// GetFailedCount.
TEST_F(DataLoaderTest, AFailingTableIsLoggedAndTheOthersLoad)
{
    struct Case {
        const char* source;
        const char* filter;
        const char* failure;  // the reason in the log line, "" for the DBF library's own text
        double a1Of110000;
    };
    // The filter divides by zero at the third source record (120000, B1 = 150).
    const Case cases[] = {{"T09", "", "", 0}, {"../X", "", "", 0}, {"T01", "1/(B1-150)", "过滤条件不能计算", 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        Mapping(T01Mapping(c.source, c.filter));
        CDataConverter converter;
        Load(converter, {"110000", "120000", "130000"});
        ASSERT_EQ(converter.Run(sourcePeriod, targetPeriod, false), 0);
        const std::string log = LogText();
        // Position 0 demands that the failure line directly follows the heading, with nothing
        // logged between them.
        EXPECT_EQ(log.find("*******2026-12-18装入数据**********\r\n********T01表装入失败："), 0u) << log;
        // An empty reason is found in any text, so for the first two cases this adds nothing to
        // the check above.
        EXPECT_NE(log.find(c.failure), std::string::npos) << log;
        // The expected count follows from the case: 90 in A1 means that one record got in before
        // the failure, 0 means none.
        const int loaded = c.a1Of110000 == 90 ? 1 : 0;
        EXPECT_NE(log.find("********T01表共装入" + std::to_string(loaded) + "条数据***********\r\n"), std::string::npos)
            << log;
        EXPECT_EQ(converter.GetFailedCount(), 1);
        EXPECT_EQ(Number(targetPeriod, "T01", "110000", "A1"), c.a1Of110000);
        EXPECT_EQ(Number(targetPeriod, "T01", "120000", "A1"), 0);
        EXPECT_FALSE(std::filesystem::exists(task + "/X_0.dbf"));
    }
}

// The third argument of Run asks for the target to be emptied first. The test shows it as all or
// nothing: when the cover table cannot be had, the period tables keep their data too.
TEST_F(DataLoaderTest, ClearingEmptiesThePeriodAndTheCoverOrNothing)
{
    Mapping(T01Mapping("T01", ""));
    {
        // Another program holds the cover table: nothing is emptied.
        MnDatabase held;
        ASSERT_TRUE(held.Open((task + "/演示数据").c_str(), "FM"));
        CDataConverter converter;
        Load(converter, {"110000"});
        EXPECT_EQ(converter.Run(sourcePeriod, targetPeriod, true), 1);
        EXPECT_EQ(LogText(), "*******2026-12-18装入数据**********\r\n清除数据失败\r\n");
        // 60 is the value from before the run, so T01 was not emptied even though only FM was
        // held.
        EXPECT_EQ(Number(targetPeriod, "T01", "130000", "B1"), 60);
        EXPECT_FALSE(converter.HasChangedTarget());
        // The lock must be gone before the second converter tries the same clearing.
        ASSERT_TRUE(held.Close());
    }
    CDataConverter converter;
    Load(converter, {"110000"});
    ASSERT_EQ(converter.Run(sourcePeriod, targetPeriod, true), 0);
    // Unit 130000 was not chosen, so clearing removes it and no load brings it back; the helpers
    // then report -1 and an empty text.
    EXPECT_EQ(Number(targetPeriod, "T01", "130000", "B1"), -1);
    EXPECT_EQ(Text(task + "/演示数据", "FM", "130000", "DWMC"), "");
    EXPECT_EQ(Number(targetPeriod, "T01", "110000", "A1"), 90);
    // The mapping fills only A1, so B1 shows 0 and not its old figure: the record was made anew.
    EXPECT_EQ(Number(targetPeriod, "T01", "110000", "B1"), 0);
}

TEST_F(DataLoaderTest, NothingToLoad)
{
    // Empty folders: no run, no log.
    CDataConverter none;
    Load(none, {"110000"});
    // Either folder being empty is enough for a refusal, and it comes before the log file is
    // created.
    EXPECT_EQ(none.Run("", targetPeriod, false), 1);
    EXPECT_EQ(none.Run(sourcePeriod, "", false), 1);
    EXPECT_FALSE(std::filesystem::exists(task + "/转换日志.txt"));

    // No unit chosen: every record is passed, nothing changes.
    CDataConverter noUnits;
    Load(noUnits, {});
    // Choosing no unit is not an error: the run returns 0 and writes its log with a total of 0.
    ASSERT_EQ(noUnits.Run(sourcePeriod, targetPeriod, false), 0);
    EXPECT_NE(LogText().find("********共装入0条数据***********"), std::string::npos);
    EXPECT_FALSE(noUnits.HasChangedTarget());
    EXPECT_EQ(Number(targetPeriod, "T01", "110000", "A1"), 0);

    // A mapping without tables.
    Mapping({{"SYS_MAINCODE", "P_MAINCODE", "P_MAINCODE", "", "", ""}});
    CDataConverter empty;
    Load(empty, {"110000"});
    ASSERT_EQ(empty.Run(sourcePeriod, targetPeriod, false), 0);
    EXPECT_EQ(LogText(), "*******2026-12-18装入数据**********\r\n*************没有数据可以导入************\r\n");
}

TEST_F(DataLoaderTest, AUnitCodeOutsideItsValidationDictionaryIsPassed)
{
    Rows rows = T01Mapping("T01", "");
    // Column 5 of the SYS_MAINCODE row names the validation dictionary for the unit code. As it
    // does not exist, no code can be found in it, and 110000 is logged and skipped.
    rows[1][5] = "单位";  // demo.dic has no dictionary of that name
    Mapping(rows);
    CDataConverter converter;
    Load(converter, {"110000"});
    ASSERT_EQ(converter.Run(sourcePeriod, targetPeriod, false), 0);
    EXPECT_NE(LogText().find("单位代码 110000不在校验字典中.\r\n"), std::string::npos);
    EXPECT_EQ(Number(targetPeriod, "T01", "110000", "A1"), 0);
}

// A formula names the table T01 as "T01" or "T1": both are the task's T01,
// opened once beside the main source.
TEST_F(DataLoaderTest, ATableNamedWithOrWithoutLeadingZerosIsTheTasksTable)
{
    // The main source is FM, so each T01 value must come through a second table. The spellings
    // T01, T1 and t001 check that leading zeros and letter case make no difference.
    Mapping({{"SYS_FMID", "FM", "FM", "", "", ""},
             {"SYS_MAINCODE", "P_MAINCODE", "P_MAINCODE", "", "", ""},
             {"SYS_TABLE_BEGIN", "T01", "FM", "", "", ""},
             {"SYS_FIELD_BEGIN", "", "", "", "", ""},
             {"", "A1", "T01!B1", "", "", ""},
             {"", "A2", "T1!B2+t001!B3", "", "", ""},
             {"SYS_FIELD_END", "", "", "", "", ""},
             {"SYS_TABLE_END", "", "", "", "", ""}});
    CDataConverter converter;
    Load(converter, {"110000"});
    ASSERT_EQ(converter.Run(sourcePeriod, targetPeriod, false), 0);
    EXPECT_EQ(converter.GetFailedCount(), 0) << LogText();
    EXPECT_EQ(Number(targetPeriod, "T01", "110000", "A1"), Number(sourcePeriod, "T01", "110000", "B1"));
    EXPECT_EQ(Number(targetPeriod, "T01", "110000", "A2"),
              Number(sourcePeriod, "T01", "110000", "B2") + Number(sourcePeriod, "T01", "110000", "B3"));
}

// A field whose value its validation dictionary lacks is passed with a
// line of the unit code's form, naming the field.
TEST_F(DataLoaderTest, AFieldOutsideItsValidationDictionaryIsLogged)
{
    // The last cell of the DWMC row names a validation dictionary that lacks the value, so this
    // one field is skipped.
    Mapping({{"SYS_FMID", "FM", "FM", "", "", ""},
             {"SYS_MAINCODE", "P_MAINCODE", "P_MAINCODE", "", "", ""},
             {"SYS_TABLE_BEGIN", "FM", "FM", "", "", ""},
             {"SYS_FIELD_BEGIN", "", "", "", "", ""},
             {"", "DWMC", "DWMC", "", "", "单位"},
             {"SYS_FIELD_END", "", "", "", "", ""},
             {"SYS_TABLE_END", "", "", "", "", ""}});
    const std::string name = Text(source + "/演示数据", "FM", "110000", "DWMC");
    // With an empty name the log search below would no longer show that the line carries the
    // value.
    ASSERT_FALSE(name.empty());
    // Read before the run, as the target must still hold this name afterwards.
    const std::string kept = Text(task + "/演示数据", "FM", "110000", "DWMC");
    CDataConverter converter;
    Load(converter, {"110000"});
    ASSERT_EQ(converter.Run(sourcePeriod, targetPeriod, false), 0);
    EXPECT_NE(LogText().find("DWMC " + name + "不在校验字典中.\r\n"), std::string::npos) << LogText();
    EXPECT_EQ(Text(task + "/演示数据", "FM", "110000", "DWMC"), kept);
}

// A field mapping that is one binary field reads it as the formula would:
// from the main source, from another source positioned on the unit (no
// value, so nothing written, where that source lacks the unit), and added
// to the stored value in the adding mode.
TEST_F(DataLoaderTest, BareFieldsOfTheSourcesAreReadAsTheFormulaReadsThem)
{
    {
        MnDatabase extra;
        const DBASE_FIELD fields[] = {CDbfFieldArray::MakeField("P_DATE", 'C', 8, 0),
                                      CDbfFieldArray::MakeField("P_MAINCODE", 'C', 6, 0),
                                      CDbfFieldArray::MakeField("X", 'B', 8, 0)};
        // EXTRA is made in the source period with a record for 110000 only, so that 120000 can
        // show the case of a missing unit.
        ASSERT_TRUE(extra.Create(sourcePeriod.c_str(), "EXTRA", fields, 3, {"P_MAINCODE"}, 1));
        ASSERT_TRUE(extra.AddRecord("", "110000"));
        extra.SetFieldValue(extra.GetFieldOrderFromName("X"), 7.25);
        ASSERT_TRUE(extra.Update());
        ASSERT_TRUE(extra.Close());
    }
    // A1 reads the main source, A2 another table, and A3 has mode 1, which adds to the stored
    // value.
    Mapping({{"SYS_MAINCODE", "P_MAINCODE", "P_MAINCODE", "", "", ""},
             {"SYS_TABLE_BEGIN", "T01", "T01", "", "", ""},
             {"SYS_FIELD_BEGIN", "", "", "", "", ""},
             {"", "A1", "B1", "", "", ""},
             {"", "A2", "EXTRA!X", "", "", ""},
             {"", "A3", "B3", "", "1", ""},
             {"SYS_FIELD_END", "", "", "", "", ""},
             {"SYS_TABLE_END", "", "", "", "", ""}});
    // 120000 has no EXTRA record: its A2 keeps what it holds.
    {
        MnDatabase target;
        ASSERT_TRUE(target.Open(targetPeriod.c_str(), "T01"));
        const int rec = target.FindRec("120000");
        ASSERT_TRUE(rec > 0 && target.Move(rec));
        // A value of its own makes "kept" distinguishable from "overwritten with 0".
        target.SetFieldValue(target.GetFieldOrderFromName("A2"), 5.5);
        ASSERT_TRUE(target.Update());
        ASSERT_TRUE(target.Close());
    }
    struct Before {
        const char* unit;
        double a2, a3, b1, b3;
    };
    // Both sides are recorded before Run, because A3 is expected to be its old target value plus
    // the source's B3.
    std::vector<Before> units;
    for (const char* unit : {"110000", "120000"})
        units.push_back({unit, Number(targetPeriod, "T01", unit, "A2"), Number(targetPeriod, "T01", unit, "A3"),
                         Number(sourcePeriod, "T01", unit, "B1"), Number(sourcePeriod, "T01", unit, "B3")});
    CDataConverter converter;
    Load(converter, {"110000", "120000"});
    ASSERT_EQ(converter.Run(sourcePeriod, targetPeriod, false), 0);
    EXPECT_EQ(converter.GetFailedCount(), 0) << LogText();
    for (const Before& u : units) {
        SCOPED_TRACE(u.unit);
        // A unit without a record reads as -1 in the clearing test; this guard keeps such a value
        // out of the sum below.
        ASSERT_GE(u.a3, 0);
        EXPECT_EQ(Number(targetPeriod, "T01", u.unit, "A1"), u.b1);
        // 110000 takes 7.25 from EXTRA; 120000 keeps the 5.5 stored above. Both have exact binary
        // forms, so comparing for equality is sound.
        EXPECT_EQ(Number(targetPeriod, "T01", u.unit, "A2"), std::string(u.unit) == "110000" ? 7.25 : u.a2);
        EXPECT_EQ(Number(targetPeriod, "T01", u.unit, "A3"), u.a3 + u.b3);
    }
}

}  // namespace
