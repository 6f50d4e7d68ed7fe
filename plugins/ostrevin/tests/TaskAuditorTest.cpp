/*
 * Runs the auditor on small dBase tables in temporary folders and compares its log, its results
 * and its unit list with exact texts. A test first puts the mapping and settings files in place,
 * because Prepare reads them; it then inserts units, fixes the log date and calls Run. Two tests
 * also run the conversion between two audits, which ties the two together: what the converter
 * writes, the auditor must find equal. The rest covers the unit containers, refused settings, the
 * choice among mapping files, and the unit tree and report built from a finished audit.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "dbf/Database.h"
#include "dbf/DbfFieldArray.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "plugins/ostrevin/AuditReport.h"
#include "plugins/ostrevin/TaskAuditor.h"
#include "plugins/template/DlgChooseRef.h"
#include "plugins/template/tests/DemoPluginFixture.h"

namespace {

using Ostrevin::CTaskAuditor;

// Adds the audit's own steps to the demo fixture, whose task, sourcePeriod and targetPeriod the
// helpers use. Assertions inside the helpers end the helper, not the test that called it.
class TaskAuditorTest : public TemplateTest::DemoPluginFixture {
protected:
    // The audit's mapping file hdzh.dbf replaced by rows of eight fields.
    void ReplaceAuditMapping(const std::vector<std::vector<std::string>>& rows, int fields = 8)
    {
        std::filesystem::remove(task + "/hdzh.dbf");
        ASSERT_TRUE(TemplateTest::MakeMappingDbf(task + "/hdzh.dbf", rows, fields));
    }
    // The added separator is required: Prepare refuses a folder that does not end with one.
    int Prepare(CTaskAuditor& auditor) { return auditor.Prepare(task + "/", "demo", "与上年任务核对"); }
    // The whole sequence of one audit. Units go in after Prepare and before Run; each gets the
    // same parent and an empty name, as the log and the difference lines carry codes only.
    void Audit(CTaskAuditor& auditor, std::initializer_list<const char*> units)
    {
        ASSERT_EQ(Prepare(auditor), 0);
        for (const char* unit : units)
            auditor.InsertUnit(unit, "100009", "");
        // The log's first line carries this date, so it is fixed to keep the expected text
        // independent of the day of the run.
        auditor.SetLogDate("2026-12-18");
        ASSERT_EQ(auditor.Run(sourcePeriod, targetPeriod), 0);
    }
    // Raw GBK bytes: callers convert either this or the expected text before comparing.
    std::string AuditLog() const { return ZkTest::ReadFile(task + "/核对日志.txt"); }

    RecordingMessageSink sink;
};

TEST_F(TaskAuditorTest, TheDemoAuditFindsLastYearsClosingFiguresMissingUntilTheConversion)
{
    CTaskAuditor auditor;
    Audit(auditor, {"110000", "130000"});
    // Per table a heading, then per unit a heading followed by its differences. Numbers are
    // printed with six decimals.
    const std::string expected =
        "*******2026-12-18审核数据**********\r\n"
        "正在审核资产负债表表\r\n"
        "审核单位代码 110000数据.\r\n"
        "源任务: 上年期末资产合计=\"160.000000\" 目标任务: 年初资产合计=\"0.000000\"\r\n"
        "审核单位代码 130000数据.\r\n"
        "源任务: 上年期末资产合计=\"230.000000\" 目标任务: 年初资产合计=\"0.000000\"\r\n";
    EXPECT_EQ(AuditLog(), Text::Utf8ToGbk(expected));
    const auto& results = auditor.GetAuditResults();
    ASSERT_EQ(results.count("T01"), 1u);
    // The results hold the difference lines without the headings that the log has.
    EXPECT_EQ(results.at("T01").at("110000"),
              "源任务: 上年期末资产合计=\"160.000000\" 目标任务: 年初资产合计=\"0.000000\"\r\n");
    EXPECT_TRUE(sink.Texts().empty());

    // After the conversion of last year's closing figures nothing differs.
    ZvTemplate::CDataConverter converter;
    // The converter works on the same two periods, so it fills the 年初资产合计 fields that the first
    // audit found at 0.
    LoadConversion(converter, "上年期末数转入", {"110000", "130000"});
    ASSERT_EQ(converter.Run(sourcePeriod, targetPeriod, false), 0);
    CTaskAuditor again;
    Audit(again, {"110000", "130000"});
    // The first audit left 源任务 in this same file, so its absence also shows that a new run
    // replaces the log and does not append to it.
    EXPECT_EQ(AuditLog().find(Text::Utf8ToGbk("源任务")), std::string::npos) << Text::GbkToUtf8(AuditLog());
    // A unit that was compared and agrees has an entry with empty text; at() would throw if it had
    // none.
    EXPECT_EQ(again.GetAuditResults().at("T01").at("110000"), "");
}

// Exact comparison, text and number targets, adding mappings, default
// display names, codes the main-code mapping changes.
TEST_F(TaskAuditorTest, EachFieldIsComparedAsTheConversionWouldWriteIt)
{
    // Markers in the first column open and close the tables and their field lists; between them a
    // row gives the target field, then the source expression. The seventh column names the target
    // in the report and the eighth the source. Where they are empty, the field name and the
    // expression itself are shown.
    ReplaceAuditMapping({
        {"SYS_FMID", "FM", "FM", "", "", "", "", ""},
        {"SYS_MAINCODE", "P_MAINCODE", "P_MAINCODE", "", "", "", "", ""},
        {"SYS_TABLE_BEGIN", "T01", "T01", "", "", "", "", ""},
        {"SYS_FIELD_BEGIN", "", "", "", "", "", "", ""},
        {"", "A1", "B1", "", "", "", "", ""},                   // 90 against 0
        {"", "B1", "B1+10", "", "", "", "期末货币资金", "上年+10"},  // 100 against 100
        {"", "B2", "B2+10.0000001", "", "", "", "", ""},         // not exactly 50
        {"", "B3", "B3", "", "1", "", "", ""},                   // adds: 30 + 30 against 30
        {"", "NOSUCH", "B1", "", "", "", "", ""},                // no such target field
        {"SYS_FIELD_END", "", "", "", "", "", "", ""},
        {"SYS_TABLE_END", "", "", "", "", "", "", ""},
        {"SYS_TABLE_BEGIN", "FM", "FM", "", "", "", "封面", ""},
        {"SYS_FIELD_BEGIN", "", "", "", "", "", "", ""},
        {"", "DWMC", "DWMC", "", "", "", "单位名称", ""},  // same name, or the old one
        {"", "P_PARENT", "100009", "", "", "", "", ""},   // a number into an empty text field
        {"SYS_FIELD_END", "", "", "", "", "", "", ""},
        {"SYS_TABLE_END", "", "", "", "", "", "", ""},
        // A source that does not open: skipped without a line.
        {"SYS_TABLE_BEGIN", "T01", "T09", "", "", "", "无源表", ""},
        {"SYS_TABLE_END", "", "", "", "", "", "", ""},
    });
    CTaskAuditor auditor;
    Audit(auditor, {"110000", "130000"});
    const std::string log = Text::GbkToUtf8(AuditLog());
    // Three of the five rows leave a line. B1+10 is 90 + 10 = 100 and equals the stored 100.
    // B2+10.0000001 differs from 50 by 0.0000001, which six decimals cannot show, so both sides
    // print 50.000000. The adding row takes the stored 30 plus the source's 30 and compares 60
    // with 30. The row for NOSUCH is dropped.
    const std::string first =
        "源任务: B1=\"90.000000\" 目标任务: A1=\"0.000000\"\r\n"
        "源任务: B2+10.0000001=\"50.000000\" 目标任务: B2=\"50.000000\"\r\n"
        "源任务: B3=\"60.000000\" 目标任务: B3=\"30.000000\"\r\n";
    EXPECT_EQ(auditor.GetAuditResults().at("T01").at("110000"), first) << log;
    // 110000 has the same name on both sides, so the number set against the empty text field is
    // its only line.
    EXPECT_EQ(auditor.GetAuditResults().at("FM").at("110000"),
              "源任务: 100009=\"100009.000000\" 目标任务: P_PARENT=\"\"\r\n");
    // Texts are printed as they are, numbers with decimals. 单位名称 comes from the seventh column,
    // while the source side falls back to DWMC.
    EXPECT_EQ(auditor.GetAuditResults().at("FM").at("130000"),
              "源任务: DWMC=\"三分公司\" 目标任务: 单位名称=\"第三分公司\"\r\n"
              "源任务: 100009=\"100009.000000\" 目标任务: P_PARENT=\"\"\r\n");
    EXPECT_NE(log.find("正在审核T01表\r\n审核单位代码 110000数据.\r\n" + first), std::string::npos) << log;
    // The heading uses the table's display name where the mapping gives one and the table ID
    // otherwise, as with T01 above.
    EXPECT_NE(log.find("正在审核封面表\r\n"), std::string::npos);
    EXPECT_EQ(log.find("无源表"), std::string::npos);
}

// A target whose figures are N fields (numbers in text, as tables of other
// programs keep them): the audit compares them, and the conversion writes
// them, after which nothing differs.
TEST_F(TaskAuditorTest, NumberFieldsInTextAreComparedAndConverted)
{
    // Builds T09 with one record for 110000. The type decides the width: B takes 8 bytes without
    // decimals, N takes 10 characters with 2 decimals.
    const auto makeTable = [](const std::string& folder, char type, double value) {
        const std::vector<DBASE_FIELD> fields{CDbfFieldArray::MakeField("P_DATE", 'C', 8, 0),
                                              CDbfFieldArray::MakeField("P_MAINCODE", 'C', 6, 0),
                                              CDbfFieldArray::MakeField("AMOUNT", type, type == 'B' ? 8 : 10,
                                                                        type == 'B' ? 0 : 2)};
        MnDatabase table;
        ASSERT_TRUE(table.Create(folder.c_str(), "T09", fields.data(), static_cast<long>(fields.size()),
                                 {"P_MAINCODE"}, 1));
        ASSERT_TRUE(table.AddRecord("", "110000"));
        // The key is set again after the record is added, so that the value and the update go to
        // that record. Fields count from 0: P_DATE, P_MAINCODE, then AMOUNT at 2.
        table.SetKeyFields("110000");
        ASSERT_TRUE(table.SetFieldValue(2, value));
        ASSERT_TRUE(table.Update()) << table.GetLastError();
        ASSERT_TRUE(table.Close());
    };
    // 40 in a B field against 41 in an N field: the types differ, but the audit must compare the
    // numbers.
    makeTable(sourcePeriod, 'B', 40);
    makeTable(targetPeriod, 'N', 41);
    const std::vector<std::vector<std::string>> mapping{
        {"SYS_MAINCODE", "P_MAINCODE", "P_MAINCODE", "", "", "", "", ""},
        {"SYS_TABLE_BEGIN", "T09", "T09", "", "", "", "", ""},
        {"SYS_FIELD_BEGIN", "", "", "", "", "", "", ""},
        {"", "AMOUNT", "AMOUNT", "", "", "", "", ""},
        {"SYS_FIELD_END", "", "", "", "", "", "", ""},
        {"SYS_TABLE_END", "", "", "", "", "", "", ""},
    };
    ReplaceAuditMapping(mapping);
    CTaskAuditor auditor;
    Audit(auditor, {"110000"});
    EXPECT_EQ(auditor.GetAuditResults().at("T09").at("110000"),
              "源任务: AMOUNT=\"40.000000\" 目标任务: AMOUNT=\"41.000000\"\r\n")
        << Text::GbkToUtf8(AuditLog());

    // The conversion's mapping has six columns, so the two report names at the end of each row are
    // cut off; the markers and expressions stay the same.
    std::vector<std::vector<std::string>> conversion;
    for (const auto& row : mapping)
        conversion.emplace_back(row.begin(), row.begin() + 6);
    ReplaceMapping("demozh", conversion);
    ZvTemplate::CDataConverter converter;
    LoadConversion(converter, "上年期末数转入", {"110000"});
    ASSERT_EQ(converter.Run(sourcePeriod, targetPeriod, false), 0);
    // The converter has written 40 over the 41 in the N field, and it reads back as a number.
    EXPECT_EQ(Number(targetPeriod, "T09", "110000", "AMOUNT"), 40.0);
    CTaskAuditor again;
    Audit(again, {"110000"});
    EXPECT_EQ(again.GetAuditResults().at("T09").at("110000"), "");
}

// A field of another source read directly gives no value where that source
// lacks the unit; a source record out of key order still finds its unit.
TEST_F(TaskAuditorTest, OtherSourcesAndRecordsOutOfKeyOrder)
{
    // B1 of T01 is filled from a field of another table, written as table and field with a dot
    // between them.
    ReplaceAuditMapping({
        {"SYS_MAINCODE", "P_MAINCODE", "P_MAINCODE", "", "", "", "", ""},
        {"SYS_TABLE_BEGIN", "T01", "T01", "", "", "", "", ""},
        {"SYS_FIELD_BEGIN", "", "", "", "", "", "", ""},
        {"", "B1", "LRB.LRZE", "", "", "", "", ""},
        {"SYS_FIELD_END", "", "", "", "", "", "", ""},
        {"SYS_TABLE_END", "", "", "", "", "", "", ""},
    });
    {
        // A second source that holds 110000 and 120000 only.
        const std::vector<DBASE_FIELD> fields{CDbfFieldArray::MakeField("P_DATE", 'C', 8, 0),
                                              CDbfFieldArray::MakeField("P_MAINCODE", 'C', 6, 0),
                                              CDbfFieldArray::MakeField("LRZE", 'B', 8, 0)};
        MnDatabase profits;
        ASSERT_TRUE(profits.Create(sourcePeriod.c_str(), "LRB", fields.data(), static_cast<long>(fields.size()),
                                   {"P_MAINCODE"}, 1));
        // 130000 is left out on purpose of the check below: it exists in T01 but has no LRB.LRZE
        // to read.
        for (const char* unit : {"110000", "120000"}) {
            ASSERT_TRUE(profits.AddRecord("", unit));
            profits.SetKeyFields(unit);
            profits.SetFieldValue(2, 7.0);
            ASSERT_TRUE(profits.Update()) << profits.GetLastError();
        }
        ASSERT_TRUE(profits.Close());
        // A unit appended after the others.
        MnDatabase balance;
        ASSERT_TRUE(balance.Open(sourcePeriod.c_str(), "T01"));
        // The record goes to the end of the table though its code sorts before 110000, so record
        // order and key order part here. The target does not get this unit.
        ASSERT_TRUE(balance.AddRecord("", "105000"));
        balance.SetKeyFields("105000");
        ASSERT_TRUE(balance.Update()) << balance.GetLastError();
        ASSERT_TRUE(balance.Close());
    }
    CTaskAuditor auditor;
    Audit(auditor, {"105000", "110000", "130000"});
    const std::string log = Text::GbkToUtf8(AuditLog());
    ASSERT_EQ(auditor.GetAuditResults().count("T01"), 1u) << log;
    const auto& results = auditor.GetAuditResults().at("T01");
    ASSERT_EQ(results.count("110000"), 1u) << log;
    ASSERT_EQ(results.count("130000"), 1u) << log;
    // 7 comes from LRB, 100 is the B1 already stored in the target.
    EXPECT_EQ(results.at("110000"), "源任务: LRB.LRZE=\"7.000000\" 目标任务: B1=\"100.000000\"\r\n") << log;
    // Without an LRB record the field yields no value, which is not the same as 0: nothing is
    // compared, yet the unit keeps its empty entry.
    EXPECT_EQ(results.at("130000"), "") << log;
    // A unit the target lacks gets no entry at all, only a line in the log.
    EXPECT_EQ(results.count("105000"), 0u);
    // 105000 is reported after 130000 although its code is lower, because the log follows the
    // order of the source's records.
    EXPECT_NE(log.find("审核单位代码 130000数据.\r\n单位代码 105000不存在.\r\n"), std::string::npos) << log;
}

// The target's records are found by walking its index beside the source,
// past units the target lacks, and by searching once the chosen units lie
// far apart in it: each answer as a search of the index gives it.
TEST(TaskAuditorKeysTest, TargetRecordsAreFoundAlongTheSource)
{
    ZkTest::TempDir dir;
    const std::string task = dir.path.string() + "/task";
    const std::string source = dir.path.string() + "/source/db/202401";
    // The period lies two levels below the task folder, and the log is written two levels above
    // the period, so it ends up as task/log.txt.
    const std::string target = task + "/db/202401";
    // Units U00 to U39 in both; the target lacks U05, U27, U38 and U39 and
    // holds 1 more in F1 everywhere.
    for (const std::string& folder : {source, target}) {
        std::filesystem::create_directories(folder);
        const std::vector<DBASE_FIELD> fields{CDbfFieldArray::MakeField("P_DATE", 'C', 8, 0),
                                              CDbfFieldArray::MakeField("P_MAINCODE", 'C', 6, 0),
                                              CDbfFieldArray::MakeField("F1", 'B', 8, 0)};
        MnDatabase table;
        ASSERT_TRUE(table.Create(folder.c_str(), "FIX", fields.data(), static_cast<long>(fields.size()),
                                 {"P_MAINCODE"}, 1));
        for (int u = 0; u < 40; ++u) {
            // Padding to two digits makes text order agree with number order: U09 comes before
            // U10, whereas U9 would come after it.
            const std::string unit = (u < 10 ? "U0" : "U") + std::to_string(u);
            if (folder == target && (u == 5 || u == 27 || u >= 38))
                continue;
            ASSERT_TRUE(table.AddRecord("", unit));
            table.SetKeyFields(unit);
            // The target's value is always the unit's number plus 1, so each line tells which
            // record was read: U06 matched with U07's record by mistake would show 8 and not 7.
            table.SetFieldValue(2, u + (folder == target ? 1.0 : 0.0));
            ASSERT_TRUE(table.Update()) << table.GetLastError();
        }
        ASSERT_TRUE(table.Close());
    }
    ASSERT_TRUE(TemplateTest::MakeMappingDbf(task + "/hdzh.dbf",
                                             {{"SYS_MAINCODE", "P_MAINCODE", "P_MAINCODE", "", "", "", "", ""},
                                              {"SYS_TABLE_BEGIN", "FIX", "FIX", "", "", "", "", ""},
                                              {"SYS_FIELD_BEGIN", "", "", "", "", "", "", ""},
                                              {"", "F1", "F1", "", "", "", "", ""},
                                              {"SYS_FIELD_END", "", "", "", "", "", "", ""},
                                              {"SYS_TABLE_END", "", "", "", "", "", "", ""}},
                                             8));
    // Each setting is prefixed with the conversion's name, keys here, which is what Prepare gets
    // as its third argument.
    ZkTest::WriteFile(task + "/ZVDataConvert.properties", "keys.referfilename=hdzh\r\nkeys.logfilename=log.txt\r\n");
    CTaskAuditor auditor;
    ASSERT_EQ(auditor.Prepare(task + "/", "task", "keys"), 0);
    // The choice covers neighbours (U00, U01), a short step (U04), a gap in the target (U05, then
    // U06), a long jump over the missing U27 (U06 to U30), and a code beyond the target's last
    // unit U37 (U39).
    for (const char* unit : {"U00", "U01", "U04", "U05", "U06", "U30", "U31", "U39"})
        auditor.InsertUnit(unit, "", "");
    auditor.SetLogDate("2026-12-18");
    ASSERT_EQ(auditor.Run(source, target), 0);
    std::string lines;
    for (const auto& [unit, text] : auditor.GetAuditResults().at("FIX"))
        lines += unit + ": " + text;
    // Six of the eight units: U05 and U39 are not in the target and so have no entry. U06 being
    // right shows that the missing U05 did not shift the search.
    EXPECT_EQ(lines,
              "U00: 源任务: F1=\"0.000000\" 目标任务: F1=\"1.000000\"\r\n"
              "U01: 源任务: F1=\"1.000000\" 目标任务: F1=\"2.000000\"\r\n"
              "U04: 源任务: F1=\"4.000000\" 目标任务: F1=\"5.000000\"\r\n"
              "U06: 源任务: F1=\"6.000000\" 目标任务: F1=\"7.000000\"\r\n"
              "U30: 源任务: F1=\"30.000000\" 目标任务: F1=\"31.000000\"\r\n"
              "U31: 源任务: F1=\"31.000000\" 目标任务: F1=\"32.000000\"\r\n");
    const std::string log = Text::GbkToUtf8(ZkTest::ReadFile(task + "/log.txt"));
    // The missing unit's line stands in its place between its neighbours, not collected at the
    // end.
    EXPECT_NE(log.find("审核单位代码 U04数据.\r\n源任务: F1=\"4.000000\" 目标任务: F1=\"5.000000\"\r\n"
                       "单位代码 U05不存在.\r\n审核单位代码 U06数据.\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("单位代码 U39不存在.\r\n"), std::string::npos) << log;
}

// Units come in code order whatever order the entry gives them in; a code
// given again keeps the later parent and name.
TEST(TaskAuditorUnitsTest, UnitsAreKeptInCodeOrderOnce)
{
    CTaskAuditor auditor;
    auditor.InsertUnit("120000", "100009", "第二分公司");
    auditor.InsertUnit("130000", "100009", "第三分公司");
    auditor.InsertUnit("110000", "100009", "第一分公司");
    // The second 130000 replaces parent and name in place: the list below shows 120000 and 三分公司,
    // and the five insertions leave four units.
    auditor.InsertUnit("130000", "120000", "三分公司");
    auditor.InsertUnit("100009", "", "演示集团");
    std::string units;
    for (const CTaskAuditor::Unit& unit : auditor.GetUnits())
        units += unit.code + "<" + unit.parent + ":" + unit.name + " ";
    EXPECT_EQ(units, "100009<:演示集团 110000<100009:第一分公司 120000<100009:第二分公司 130000<120000:三分公司 ");
    ASSERT_NE(auditor.FindUnit("130000"), nullptr);
    EXPECT_EQ(auditor.FindUnit("130000")->name, "三分公司");
    // A code that is merely the beginning of a listed one does not match.
    EXPECT_EQ(auditor.FindUnit("1300"), nullptr);
    EXPECT_EQ(auditor.FindUnit("140000"), nullptr);
    EXPECT_EQ(auditor.GetUnits().size(), 4u);
}

// Goes through the ways Entry can work: 110000 and 130000 are appended, 120000 is inserted before
// 130000, the second 130000 finds its entry and adds to it, and 100009 goes in at the front. The
// reference Entry returns is used within the same statement, because a later insertion may move
// the entries.
TEST(TaskAuditorUnitsTest, ResultEntriesAreMadeOnceAUnitInCodeOrder)
{
    Ostrevin::CUnitTexts texts;
    for (const char* unit : {"110000", "130000", "120000", "130000", "100009"})
        texts.Entry(unit) += std::string(unit, 2) + ";";
    std::string joined;
    for (const auto& [unit, text] : texts)
        joined += unit + "=" + text + " ";
    EXPECT_EQ(joined, "100009=10; 110000=11; 120000=12; 130000=13;13; ");
    EXPECT_EQ(texts.at("120000"), "12;");
    // The binary search for 1200 stops at 120000, the first code not below it; the comparison of
    // the full code then rejects it.
    EXPECT_EQ(texts.count("1200"), 0u);
    // Here the search runs past the last entry, so the end must be tested before the code is
    // looked at.
    EXPECT_EQ(texts.find("140000"), texts.end());
    EXPECT_THROW((void)texts.at("140000"), std::out_of_range);
}

// Two kinds of failure: an unusable mapping file, which shows a message with the conversion's name
// in it, and unusable arguments, which fail silently.
TEST_F(TaskAuditorTest, BadSettingsStopThePreparation)
{
    const std::vector<std::vector<std::string>> noMainCode{{"SYS_TABLE_BEGIN", "T01", "T01", "", "", "", "", ""}};
    // Six fields, no main-code row.
    for (int fields : {6, 8}) {
        // With 6 fields the main-code row is present and the width is wrong; with 8 the width is
        // right and the row is missing. So each pass has a single cause for its failure.
        ReplaceAuditMapping(fields == 6 ? std::vector<std::vector<std::string>>{{"SYS_MAINCODE", "P_MAINCODE",
                                                                                 "P_MAINCODE", "", "", ""}}
                                        : noMainCode,
                            fields);
        CTaskAuditor auditor;
        EXPECT_NE(Prepare(auditor), 0) << fields;
        ASSERT_FALSE(sink.Texts().empty());
        EXPECT_EQ(sink.Texts().back(), "读与上年任务核对配置文件失败");
    }
    // The count is taken here to show that the three calls below add no message.
    const std::size_t shown = sink.Texts().size();
    CTaskAuditor auditor;
    EXPECT_NE(auditor.Prepare(task, "demo", "与上年任务核对"), 0);  // no separator at the end
    EXPECT_NE(auditor.Prepare("", "demo", "与上年任务核对"), 0);
    EXPECT_NE(auditor.Prepare(task + "/", "demo", ""), 0);
    EXPECT_EQ(sink.Texts().size(), shown);
}

TEST_F(TaskAuditorTest, AnEmptyMappingOrNoUnitsAuditNothing)
{
    {
        // A mapping without rows still passes Prepare, and Run still returns 0; the log says that
        // there is nothing to audit.
        ReplaceAuditMapping({});
        CTaskAuditor auditor;
        Audit(auditor, {"110000"});
        EXPECT_EQ(Text::GbkToUtf8(AuditLog()),
                  "*******2026-12-18审核数据**********\r\n*************没有数据可以审核************\r\n");
    }
    std::filesystem::remove(task + "/hdzh.dbf");
    // Brings back the demo mapping that the block above replaced with an empty one.
    ASSERT_TRUE(QuarneDemo::MakeDemoAuditFiles(task));
    CTaskAuditor auditor;
    Audit(auditor, {});
    // Without units the table is still opened and gets its heading, but no unit line follows.
    EXPECT_EQ(Text::GbkToUtf8(AuditLog()), "*******2026-12-18审核数据**********\r\n正在审核资产负债表表\r\n");
    EXPECT_EQ(auditor.Run("", targetPeriod), 1);
}

TEST_F(TaskAuditorTest, SeveralMappingNamesAreChosenFrom)
{
    // The text is cut at commas, with three special cases: a doubled comma counts as one, a
    // trailing comma leaves an empty last name, and a leading comma keeps the whole text as a
    // single name.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"hdzh", {"hdzh"}},
        {"a,,hdzh", {"a", "hdzh"}},
        {"a,hdzh,", {"a", "hdzh", ""}},
        {",a,b", {",a,b"}},
    };
    for (const auto& [value, pieces] : cases)
        EXPECT_EQ(ZvTemplate::SplitReferNames(value), pieces) << value;

    const std::string settings = task + "/ZVDataConvert.properties";
    std::string text = Text::GbkToUtf8(ZkTest::ReadFile(settings));
    text.replace(text.find("referfilename=hdzh"), 18, "referfilename=demozh,hdzh");
    ZkTest::WriteFile(settings, Text::Utf8ToGbk(text));
    std::vector<std::string> offered;
    CTaskAuditor chosen;
    // The chooser receives the names, writes its pick into choice and returns true to go on.
    chosen.SetMappingChooser([&](const std::vector<std::string>& choices, std::string& choice) {
        offered = choices;
        choice = "hdzh";
        return true;
    });
    EXPECT_EQ(Prepare(chosen), 0);
    EXPECT_EQ(offered, (std::vector<std::string>{"demozh", "hdzh"}));
    EXPECT_EQ(chosen.GetTableMappings().size(), 1u);

    CTaskAuditor cancelled;
    // Returning false makes Prepare fail without a message, since the user has cancelled.
    cancelled.SetMappingChooser([](const std::vector<std::string>&, std::string&) { return false; });
    EXPECT_NE(Prepare(cancelled), 0);
    EXPECT_TRUE(sink.Texts().empty());
}

TEST_F(TaskAuditorTest, TheTreeAndTheReportFollowTheUnits)
{
    CTaskAuditor auditor;
    ASSERT_EQ(Prepare(auditor), 0);
    auditor.InsertUnit("110000", "100009", "第一分公司");
    // Its parent is in the list, so it hangs below 110000, while 110000 and 130000 name a parent
    // that was not inserted and become roots.
    auditor.InsertUnit("111000", "110000", "");
    auditor.InsertUnit("130000", "100009", "第三分公司");
    // A cycle: neither hangs under the other.
    auditor.InsertUnit("900000", "910000", "甲");
    auditor.InsertUnit("910000", "900000", "乙");
    auditor.SetLogDate("2026-12-18");
    ASSERT_EQ(auditor.Run(sourcePeriod, targetPeriod), 0);

    auto builder = Ostrevin::NewAuditUnitTreeBuilder(auditor, 0);
    ASSERT_TRUE(builder);
    // A kind the function does not know gives a null builder, so callers have to test the result.
    EXPECT_FALSE(Ostrevin::NewAuditUnitTreeBuilder(auditor, 3));
    builder->Build();
    std::list<ITreeNodeBuilder::Node*> roots;
    builder->GetRootNodes(roots);
    std::vector<std::string> codes;
    for (auto* node : roots)
        codes.push_back(node->code);
    EXPECT_EQ(codes, (std::vector<std::string>{"110000", "130000", "900000", "910000"}));
    ASSERT_EQ(builder->GetNode("110000")->children.size(), 1u);
    // The tree puts this text in place of an empty name; the report leaves the name empty, as the
    // last check shows.
    EXPECT_EQ(builder->GetNode("111000")->name, "不存在的单位");

    using Ostrevin::AuditFormat;
    // With false as the last argument the report covers the given unit alone. Each line becomes a
    // run with its own format and keeps its line end.
    const auto runs = Ostrevin::AuditReportRuns(auditor, "110000", false);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, "第一分公司(110000)\r\n");
    EXPECT_EQ(runs[0].format, AuditFormat::UnitLine);
    EXPECT_EQ(runs[1].text, " ==> 表标识(T01)\r\n");
    EXPECT_EQ(runs[1].format, AuditFormat::TableLine);
    EXPECT_EQ(runs[2].text, "   ->源任务: 上年期末资产合计=\"160.000000\" 目标任务: 年初资产合计=\"0.000000\"\r\n");
    EXPECT_EQ(runs[2].format, AuditFormat::Message);
    // A code that is not among the units gives no runs, not even a unit line.
    EXPECT_TRUE(Ostrevin::AuditReportRuns(auditor, "999999", false).empty());
    // Every unit: a unit without differences shows its line only, an
    // unnamed one an empty name.
    const auto all = Ostrevin::AuditReportRuns(auditor, "", true);
    // 110000 and 130000 give three runs each, and 111000, 900000 and 910000 one each: 3 + 1 + 3 +
    // 1 + 1 = 9. The run at index 3 is therefore the unit line of 111000.
    ASSERT_EQ(all.size(), 9u);
    EXPECT_EQ(all[3].text, "(111000)\r\n");
}

}  // namespace
