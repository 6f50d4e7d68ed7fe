/*
 * Writes the demo conversion files to a temporary folder and checks what the converter reads from
 * them: cover tables, log path, field mappings and the translation dictionary. It then replaces
 * one mapping file with a five-field one to see the load refused with its message. The steps share
 * one folder and one message sink, so their order matters.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "client/demo/DemoTask.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageSink.h"
#include "plugins/template/DataConverter.h"
#include "dbf/DbaseFile.h"

using ZvTemplate::CDataConverter;

TEST(DemoMappingTest, TheDemoConversionReadsAsThePluginsReadIt)
{
    ZkTest::TempDir dir;
    std::string error;
    ASSERT_TRUE(QuarneDemo::MakeDemoConversionFiles(dir.path.string(), &error)) << error;
    // The sink is never handed to the converter, yet it collects its messages, so it must exist
    // before the first load.
    RecordingMessageSink sink;
    const std::string folder = dir.path.string() + "/";

    CDataConverter converter;
    ASSERT_EQ(converter.LoadSettings(folder, "演示报表", "上年期末数转入"), 0);
    EXPECT_TRUE(sink.Texts().empty());
    EXPECT_EQ(converter.GetTargetCoverTable(), "FM");
    EXPECT_EQ(converter.GetSourceCoverTable(), "FM");
    EXPECT_EQ(converter.GetLogPath(), dir.path.string() + "/转换日志.txt");
    const auto& tables = converter.GetTableMappings();
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0]->m_targetTable, "FM");
    EXPECT_EQ(tables[1]->m_targetTable, "T01");
    ASSERT_EQ(tables[1]->m_fields.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(tables[1]->m_fields[i]->m_targetField, "A" + std::to_string(i + 1));
    EXPECT_EQ(converter.GetTranslateDicts().at("单位名称").at("三分公司"), "第三分公司");

    // A new converter for the second conversion keeps the first one's mappings out of the counts.
    CDataConverter income;
    ASSERT_EQ(income.LoadSettings(folder, "演示报表", "导入利润表DBF"), 0);
    ASSERT_EQ(income.GetTableMappings().size(), 1u);
    EXPECT_EQ(income.GetTableMappings()[0]->m_sourceTable, "LR");
    EXPECT_EQ(income.GetTableMappings()[0]->m_fields.size(), 3u);

    // A mapping file of five fields is refused with the conversion's message.
    {
        DfDbaseFile five(dir / "demozh.dbf");
        five.AddField("KIND", 'C', 20, 0);
        for (const char* name : {"A", "B", "C", "D"})
            five.AddField(name, 'C', 20, 0);
        // The demo file is removed first so that the five-field table takes its place under the
        // same name.
        std::filesystem::remove(dir / "demozh.dbf");
        ASSERT_EQ(five.Save(0x03), 1);
    }
    CDataConverter refused;
    EXPECT_EQ(refused.LoadSettings(folder, "演示报表", "上年期末数转入"), 1);
    // The earlier loads reported nothing, so this one message must be the sink's whole content.
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"读上年期末数转入配置文件失败"});

    // Files already there are kept.
    ASSERT_TRUE(QuarneDemo::MakeDemoConversionFiles(dir.path.string(), &error)) << error;
    // The second call succeeds but leaves the five-field file alone, so loading is still refused.
    CDataConverter still;
    EXPECT_EQ(still.LoadSettings(folder, "演示报表", "上年期末数转入"), 1);
}
