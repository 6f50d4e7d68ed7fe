/*
 * Runs the DBF import over the demo task's files and checks the target tables, the load log and
 * the counts. A test first changes the source files, the mapping or the settings on disk, then
 * loads the settings, adds units and runs, since the converter takes up the mapping when the
 * settings are loaded. Throughout, Run returning 0 means that the run was carried through, not
 * that each table was loaded; failed tables show in the count and the log.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/testsupport/TestSupport.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "plugins/template/tests/DemoPluginFixture.h"
#include "plugins/template/tests/TemplateFixtures.h"
#include "plugins/wennecot/DbfImportConverter.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Binds the shared demo fixture to this import: Mapping rewrites the file "drlr", which the
// conversion named in Load uses. Call Mapping before Load, or the old rows are the ones in force.
class DbfImportConverterTest : public TemplateTest::DemoPluginFixture {
protected:
    void Mapping(const Rows& rows) { ReplaceMapping("drlr", rows); }
    void Load(Wennecot::CDataConverter& converter, std::initializer_list<const char*> units)
    {
        LoadConversion(converter, "导入利润表DBF", units);
    }
    std::string LogText() const { return Log("导入日志.txt"); }

    // Collects message boxes in place of showing them; an empty list proves that the converter
    // itself said nothing to the user.
    RecordingMessageSink sink;
};

TEST_F(DbfImportConverterTest, TheIncomeFiguresOfLrDbfReachTheIncomeStatement)
{
    // Files made on Windows may carry upper-case names.
    std::filesystem::rename(imports + "/LR.dbf", imports + "/LR.DBF");
    // The mapping's table name now differs from the file name in the case of its extension, so the
    // run succeeds only if the folder is searched without regard to case.
    Wennecot::CDataConverter converter;
    Load(converter, {"110000"});
    ASSERT_EQ(converter.Run(imports, targetPeriod, false), 0);
    // Compared as raw bytes, which pins the GBK encoding, the CR LF line ends and the closing
    // blank lines along with the counts.
    EXPECT_EQ(ZkTest::ReadFile(task + "/导入日志.txt"),
              Text::Utf8ToGbk("*******2026-12-18装入数据**********\r\n"
                              "********T02表共装入1条数据***********\r\n"
                              "********共装入1条数据***********\r\n\r\n\r\n"));
    EXPECT_EQ(Number(targetPeriod, "T02", "110000", "B2"), 210);
    EXPECT_EQ(Number(targetPeriod, "T02", "110000", "B3"), 160);
    EXPECT_EQ(Number(targetPeriod, "T02", "110000", "B4"), 50);
    EXPECT_TRUE(converter.HasChangedTarget());
    EXPECT_TRUE(sink.Texts().empty());
}

TEST_F(DbfImportConverterTest, ASecondFileIsReadAtTheRecordOfTheUnit)
{
    std::filesystem::remove(imports + "/DW.dbf");
    // 110000 is the second record on purpose: a source left on its first record would give "集团"
    // instead of this unit's name.
    ASSERT_TRUE(TemplateTest::MakePlainDbf(imports + "/DW.dbf", {{"DWDM", 'C', 6, 0}, {"DWMC", 'C', 40, 0}},
                                           {{"100009", "集团"}, {"110000", "一分公司（新）"}}));
    std::filesystem::remove(imports + "/LR.dbf");
    // Lower-case field names meet an upper-case mapping here, and the units stand in the opposite
    // order to the one they are chosen in.
    ASSERT_TRUE(TemplateTest::MakePlainDbf(imports + "/LR.dbf", {{"dwdm", 'C', 6, 0}, {"yysr", 'N', 12, 2}},
                                           {{"120000", "7"}, {"110000", "210"}}));
    // LR drives both tables: for each of its records the unit code in DWDM is looked up in DW
    // before "DW.DWMC" is read. For 110000 that finds the new name; YYSR goes to B2 straight from
    // the LR record.
    Mapping({{"SYS_FMID", "FM", "", "", "", ""},
             {"SYS_MAINCODE", "P_MAINCODE", "DWDM", "", "", ""},
             {"SYS_TABLE_BEGIN", "FM", "LR", "", "", ""},
             {"SYS_FIELD_BEGIN", "", "", "", "", ""},
             {"", "DWMC", "DW.DWMC", "", "", ""},
             {"SYS_FIELD_END", "", "", "", "", ""},
             {"SYS_TABLE_END", "", "", "", "", ""},
             {"SYS_TABLE_BEGIN", "T02", "LR", "", "", ""},
             {"SYS_FIELD_BEGIN", "", "", "", "", ""},
             {"", "B2", "YYSR", "", "", ""},
             {"SYS_FIELD_END", "", "", "", "", ""},
             {"SYS_TABLE_END", "", "", "", "", ""}});
    Wennecot::CDataConverter converter;
    Load(converter, {"110000", "120000"});
    ASSERT_EQ(converter.Run(imports, targetPeriod, false), 0);
    EXPECT_EQ(Text(task + "/演示数据", "FM", "110000", "DWMC"), "一分公司（新）");
    // DW.dbf has no record of 120000: it stands past its end, where the
    // formula language reads no field, so the name is not written.
    EXPECT_EQ(Text(task + "/演示数据", "FM", "120000", "DWMC"), "第二分公司");
    EXPECT_EQ(Number(targetPeriod, "T02", "110000", "B2"), 210);
    EXPECT_EQ(Number(targetPeriod, "T02", "120000", "B2"), 7);
    // A unit that the second file does not know is no failure: its name is left as it was, and its
    // figure 7 still arrives.
    EXPECT_EQ(converter.GetFailedCount(), 0);
}

TEST_F(DbfImportConverterTest, AMissingOrOutsideFileFailsItsTableAlone)
{
    // The two names fail by different ways. "LR2" is a plain name without a file in the folder,
    // while "../LR" is turned down as a name before any file is looked for.
    for (const char* name : {"LR2", "../LR"}) {
        SCOPED_TRACE(name);
        Mapping({{"SYS_MAINCODE", "P_MAINCODE", "DWDM", "", "", ""},
                 {"SYS_TABLE_BEGIN", "T02", "LR", "", "", ""},
                 {"SYS_FIELD_BEGIN", "", "", "", "", ""},
                 {"", "B2", "YYSR", "", "", ""},
                 {"SYS_FIELD_END", "", "", "", "", ""},
                 {"SYS_TABLE_END", "", "", "", "", ""},
                 {"SYS_TABLE_BEGIN", "T01", name, "", "", ""},
                 {"SYS_FIELD_BEGIN", "", "", "", "", ""},
                 {"", "A1", "YYSR", "", "", ""},
                 {"SYS_FIELD_END", "", "", "", "", ""},
                 {"SYS_TABLE_END", "", "", "", "", ""}});
        Wennecot::CDataConverter converter;
        Load(converter, {"110000"});
        // The good table comes first in the mapping and the bad one second. The run still returns
        // 0: T02 is written and logged, T01 is counted as the one failure and its A1 stays 0.
        ASSERT_EQ(converter.Run(imports, targetPeriod, false), 0);
        const std::string log = LogText();
        EXPECT_NE(log.find("********T01表装入失败："), std::string::npos) << log;
        EXPECT_NE(log.find("********T02表共装入1条数据***********\r\n"), std::string::npos) << log;
        EXPECT_EQ(converter.GetFailedCount(), 1);
        EXPECT_EQ(Number(targetPeriod, "T02", "110000", "B2"), 210);
        EXPECT_EQ(Number(targetPeriod, "T01", "110000", "A1"), 0);
    }
}

TEST_F(DbfImportConverterTest, DamagedSourceFilesNeverCrash)
{
    const std::string good = ZkTest::ReadFile(imports + "/LR.dbf");
    // Keeps good.size() - 5 below from wrapping round, as the sizes are unsigned.
    ASSERT_GT(good.size(), 40u);
    std::vector<std::string> damaged;
    // The cuts leave an empty file, part of the 32-byte dBASE header, the header alone, the header
    // with 32 bytes of field descriptors, and a file that lacks its last 5 bytes.
    for (std::size_t size : {std::size_t{0}, std::size_t{10}, std::size_t{32}, std::size_t{64}, good.size() - 5})
        damaged.push_back(good.substr(0, size));
    for (std::size_t at = 0; at < good.size(); at += 3) {
        std::string flipped = good;
        // The bit changes with the position: bytes 0, 3, 6 and 9 have bits 0, 3, 6 and 1 flipped.
        // As the step of 3 shares no factor with 8, all eight bits get their turn.
        flipped[at] = static_cast<char>(flipped[at] ^ (1 << (at % 8)));
        damaged.push_back(flipped);
    }
    for (const std::string& bytes : damaged) {
        ZkTest::WriteFile(imports + "/LR.dbf", bytes);
        Wennecot::CDataConverter converter;
        Load(converter, {"110000"});
        // Whether the damaged file opens or not, the run itself must end normally. A fresh
        // converter for each file keeps the counts apart, and with one unit chosen no more than
        // one record may be loaded.
        EXPECT_EQ(converter.Run(imports, targetPeriod, false), 0);
        EXPECT_LE(converter.GetTotalCount(), 1);
    }
}

TEST_F(DbfImportConverterTest, OneOfSeveralMappingFilesIsChosen)
{
    // Two names behind ".referfilename" make the converter ask which to use; the entry "单一" has
    // one name and serves the last part of the test.
    ZkTest::WriteFile(task + "/ZVDataConvert.properties",
                      Text::Utf8ToGbk("导入利润表DBF.referfilename=drlr,demozh\r\n"
                                      "导入利润表DBF.logfilename=导入日志.txt\r\n"
                                      "单一.referfilename=drlr\r\n"));
    std::vector<std::string> offered;
    // Builds a chooser that notes the names it was offered and gives a fixed answer, null standing
    // for a cancel. The answer is captured by value because the parameter is gone once choose
    // returns.
    auto choose = [&](const char* answer) {
        return [&offered, answer](const std::vector<std::string>& names, std::string& chosen) {
            offered = names;
            if (!answer)
                return false;
            chosen = answer;
            return true;
        };
    };
    Wennecot::CDataConverter cancelled;
    cancelled.SetMappingChooser(choose(nullptr));
    // A cancel makes LoadSettings return 1 but raises no message, since the user ended it himself.
    EXPECT_EQ(cancelled.LoadSettings(task + "/", "demo", "导入利润表DBF"), 1);
    EXPECT_EQ(offered, (std::vector<std::string>{"drlr", "demozh"}));
    EXPECT_TRUE(sink.Texts().empty());

    Wennecot::CDataConverter chosen;
    chosen.SetMappingChooser(choose("demozh"));
    ASSERT_EQ(chosen.LoadSettings(task + "/", "demo", "导入利润表DBF"), 0);
    // Two table mappings show that "demozh" was read: "drlr", the first name offered, has only
    // one, as the end of this test confirms.
    EXPECT_EQ(chosen.GetTableMappings().size(), 2u);

    // Emptied so that names offered earlier cannot hide a call. This chooser would cancel if
    // asked, so the 0 from LoadSettings also shows that a single name is taken without asking.
    offered.clear();
    Wennecot::CDataConverter single;
    single.SetMappingChooser(choose(nullptr));
    ASSERT_EQ(single.LoadSettings(task + "/", "demo", "单一"), 0);
    EXPECT_TRUE(offered.empty());
    EXPECT_EQ(single.GetTableMappings().size(), 1u);
}

}  // namespace
