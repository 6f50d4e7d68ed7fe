/*
 * Checks how CDataConverter reads its settings, mapping table and dictionaries, without loading
 * data. The fixture writes a properties file and small DBF tables into a temporary folder; each
 * test then calls LoadSettings or ReadMappingFile on fresh converters and looks at the getters,
 * the return code and the messages caught by the sink. One mapping serves both as the good file
 * and as the raw material for the damaged ones.
 */
#include "plugins/template/DataConverter.h"

#include <gtest/gtest.h>

#include "platform/testsupport/TestSupport.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "TemplateFixtures.h"

using ZvTemplate::CDataConverter;

namespace {

// Covers the forms a row can take: lower-case names and markers, a BEGIN or END row that itself
// carries data (A1 stands on SYS_FIELD_BEGIN), a formula that cannot compile ('abc), a second fix
// table, and a row outside any section (LOST). The expectations in the first test depend on these
// rows, so a change here must be followed there.
const std::vector<std::vector<std::string>> kMapping{
    {"SYS_FMID", "fm", "fm", "", "", ""},
    {"SYS_MAINCODE", "P_MAINCODE", "P_MAINCODE", "", "", ""},
    {"SYS_TABLE_BEGIN", "FM", "FM", "", "", ""},
    {"SYS_FIELD_BEGIN", "", "", "", "", ""},
    {"", "DWMC", "DWMC", "单位名称", "", ""},
    {"", "BAD", "'abc", "", "", ""},
    {"SYS_FIELD_END", "", "", "", "", ""},
    {"SYS_TABLE_END", "", "", "", "", ""},
    {"sys_table_begin", "T01", "T01", "", "P_MAINCODE", ""},
    {"SYS_FIELD_BEGIN", "A1", "B1", "", "1", ""},
    {"", "A2", "B2", "", "", ""},
    {"SYS_FIELD_END", "", "", "", "", ""},
    {"SYS_FIX_BEGIN", "T01", "001", "1", "", ""},
    {"SYS_FIX_END", "T02", "002", "2", "", ""},
    {"SYS_KEY_BEGIN", "T01", "P_MAINCODE", "DWDM", "", ""},
    {"SYS_KEY_END", "", "", "", "", ""},
    {"", "LOST", "1", "", "", ""},
    {"SYS_TABLE_END", "", "", "", "", ""},
    {"SYS_TABLE_BEGIN", "T03", "T03", "", "", ""},  // never ended: dropped
};

class DataConverterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The trailing separator is required: the same folder without it is refused in
        // RefusedFilesAndNames.
        folder = dir.path.string() + "/";
        // Each conversion name has its own purpose: one good set, one climbing out of the folder,
        // three with unacceptable log names, and others pointing at an empty, an incomplete and a
        // five-column table. The last one expands a 6000-character value twice, giving a log name
        // of 12000 characters. The text is stored as GBK.
        ZkTest::WriteFile(dir / "ZVDataConvert.properties",
                          Text::Utf8ToGbk("转入.referfilename=map\r\n转入.logfilename=日志.txt\r\n"
                                          "转入.refertaskname=a,b\r\n上跳.referfilename=..\\\\m\r\n"
                                          "日志1.referfilename=map\r\n日志1.logfilename=../x.txt\r\n"
                                          "日志2.referfilename=map\r\n日志2.logfilename=/tmp/x.txt\r\n"
                                          "日志3.referfilename=map\r\n日志3.logfilename=a/b.txt\r\n"
                                          "无表.referfilename=empty\r\n缺码.referfilename=nomain\r\n"
                                          "五列.referfilename=five\r\n"
                                          "长.b=" + std::string(6000, 'x') +
                                          "\r\n长.referfilename=map\r\n长.logfilename=${长.b}${长.b}\r\n"));
        ASSERT_TRUE(TemplateTest::MakeMappingDbf(dir / "map.dbf", kMapping));
        ASSERT_TRUE(TemplateTest::MakeMappingDbf(dir / "five.dbf", kMapping, 5));
        ASSERT_TRUE(TemplateTest::MakeMappingDbf(dir / "empty.dbf", {}));
        ASSERT_TRUE(TemplateTest::MakeMappingDbf(dir / "nomain.dbf", {{"SYS_FMID", "FM", "FM", "", "", ""}}));
        using TemplateTest::FieldSpec;
        std::vector<FieldSpec> dict{{"ID", 'C', 10, 0}, {"X", 'C', 10, 0}, {"NAME", 'C', 20, 0}};
        // IDs 1 and 2 share one dictionary name, so their entries must merge into one dictionary
        // of two. The map.dat row with ID 9 has no row in map.dic and must not show up.
        ASSERT_TRUE(TemplateTest::MakePlainDbf(dir / "map.dic", dict, {{"1", "", "单位名称"}, {"2", "", "单位名称"}}));
        ASSERT_TRUE(TemplateTest::MakePlainDbf(dir / "map.dat", dict,
                                               {{"1", "三分公司", "第三分公司"}, {"2", "四", "第四"}, {"9", "x", "y"}}));
    }
    ZkTest::TempDir dir;
    std::string folder;
    RecordingMessageSink sink;
};

TEST_F(DataConverterTest, ReadsTablesFieldsFixesKeysAndDictionaries)
{
    CDataConverter converter;
    ASSERT_EQ(converter.LoadSettings(folder, "task", "转入"), 0);
    EXPECT_TRUE(sink.Texts().empty());
    // The mapping writes "fm" in lower case; the getter gives it in upper case.
    EXPECT_EQ(converter.GetTargetCoverTable(), "FM");
    EXPECT_EQ(converter.GetSourceCoverTable(), "FM");
    EXPECT_EQ(converter.GetMainCodeMapping().m_targetField, "P_MAINCODE");
    EXPECT_EQ(converter.GetLogPath(), dir.path.string() + "/日志.txt");
    EXPECT_EQ(converter.GetReferTasks(), (std::vector<std::string>{"a", "b"}));
    const auto& tables = converter.GetTableMappings();
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0]->m_targetTable, "FM");
    ASSERT_EQ(tables[0]->m_fields.size(), 1u);  // the faulty expression is dropped
    EXPECT_EQ(tables[0]->m_fields[0]->m_translateDict, "单位名称");
    const auto& t01 = *tables[1];
    ASSERT_EQ(t01.m_fields.size(), 2u);
    EXPECT_EQ(t01.m_fields[0]->m_targetField, "A1");
    // The mode comes from the fifth column of the SYS_FIELD_BEGIN row, which shows that the marker
    // row's own cells are read as a field.
    EXPECT_EQ(t01.m_fields[0]->m_mode, 1);
    EXPECT_EQ(t01.m_fixTable, "T01");
    EXPECT_EQ(t01.m_fixCodes.size(), 1u);  // the second fixed table is refused
    EXPECT_EQ(t01.m_key.m_keyFields, (std::vector<std::string>{"P_MAINCODE"}));
    EXPECT_EQ(t01.m_key.m_sourceKeys.at("T01").at("P_MAINCODE"), "DWDM");
    const auto& dicts = converter.GetTranslateDicts();
    ASSERT_EQ(dicts.count("单位名称"), 1u);
    EXPECT_EQ(dicts.at("单位名称").at("三分公司"), "第三分公司");
    EXPECT_EQ(dicts.at("单位名称").at("四"), "第四");
    EXPECT_EQ(dicts.at("单位名称").size(), 2u);
}

TEST_F(DataConverterTest, RefusedFilesAndNames)
{
    struct Case {
        const char* conversion;
        int result;
        const char* message;
    };
    // A table without rows and a conversion without settings both count as success and stay
    // silent; the other cases return 1 with exactly one message naming the conversion.
    const Case cases[] = {
        {"五列", 1, "读五列配置文件失败"}, {"缺码", 1, "读缺码配置文件失败"}, {"上跳", 1, "读上跳配置文件失败"},
        {"无表", 0, nullptr},         {"未配", 0, nullptr},        {"长", 1, "读长配置文件失败"},
    };
    for (const Case& c : cases) {
        // The sink outlives the cases, so messages of the previous one would otherwise be counted
        // again.
        sink.Clear();
        CDataConverter converter;
        EXPECT_EQ(converter.LoadSettings(folder, "task", c.conversion), c.result) << c.conversion;
        if (c.message)
            EXPECT_EQ(sink.Texts(), std::vector<std::string>{c.message});
        else
            EXPECT_TRUE(sink.Texts().empty()) << c.conversion;
    }
    // A log name containing a path, whether upward, absolute or into a subfolder, does not fail
    // the load; it only leaves the log path empty.
    for (const char* conversion : {"日志1", "日志2", "日志3"}) {
        CDataConverter converter;
        EXPECT_EQ(converter.LoadSettings(folder, "task", conversion), 0);
        EXPECT_EQ(converter.GetLogPath(), "") << conversion;
    }
    CDataConverter converter;
    EXPECT_EQ(converter.LoadSettings(dir.path.string(), "task", "转入"), 1);  // no trailing separator
    EXPECT_EQ(converter.ReadMappingFile(folder, "task", "../map"), 1);
}

// Has no expectations on the result, since a damaged file may be read or refused; the test passes
// when each call returns. The cuts start with an empty file.
TEST_F(DataConverterTest, DamagedMappingFilesNeverCrash)
{
    std::string bytes = ZkTest::ReadFile(dir / "map.dbf");
    for (std::size_t cut = 0; cut < bytes.size(); cut += 7) {
        ZkTest::WriteFile(dir / "cut.dbf", bytes.substr(0, cut));
        CDataConverter converter;
        converter.ReadMappingFile(folder, "task", "cut");
    }
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::string flipped = bytes;
        // As i grows by 3, i % 8 runs through 0, 3, 6, 1, 4, 7, 2, 5, so each bit position gets
        // flipped somewhere in the file.
        flipped[i] ^= static_cast<char>(1u << (i % 8));
        ZkTest::WriteFile(dir / "flip.dbf", flipped);
        CDataConverter converter;
        converter.ReadMappingFile(folder, "task", "flip");
    }
}

}  // namespace
