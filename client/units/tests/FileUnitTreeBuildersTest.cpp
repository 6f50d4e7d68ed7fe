// The trees of units read from a DBF file and from a received unit-data
// file.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "client/document/tests/TaskDocumentSupport.h"
#include "client/units/UnitTreeBuilderFromFile.h"
#include "client/units/UnitTreeBuilder_LoadDBF.h"
#include "dbf/DbaseFile.h"
#include "platform/ui/MessageSink.h"
#include "table/Properties.h"

namespace {

struct TempDir {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("zk-unitfiles-" + std::to_string(::getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempDir() { std::filesystem::create_directories(dir); }
    ~TempDir() { std::filesystem::remove_all(dir); }
    std::string Path(const char* name) const { return (dir / name).string(); }
};

struct DbfRow {
    const char* id;
    const char* name;
    const char* parent;
    const char* fallback;
};

std::string MakeUnitDbf(const TempDir& temp, const std::vector<DbfRow>& rows)
{
    const std::string path = temp.Path("U.dbf");
    {
        DfDbaseFile maker(path);
        maker.AddField("ID", 'C', 10, 0);
        maker.AddField("MC", 'C', 20, 0);
        maker.AddField("SJ", 'C', 10, 0);
        maker.AddField("P_PARENT", 'C', 10, 0);
        EXPECT_EQ(maker.Save(0x30), 1);
    }
    DfDbaseFile file;
    EXPECT_EQ(file.OpenDBF(path), 1);
    for (const DbfRow& row : rows) {
        EXPECT_EQ(file.AddByBuffer(), 1);
        (void)file.SetFieldValue(0, row.id);
        (void)file.SetFieldValue(1, row.name);
        (void)file.SetFieldValue(2, row.parent);
        (void)file.SetFieldValue(3, row.fallback);
        EXPECT_EQ(file.Update(), 1);
    }
    (void)file.CloseDBF();
    return path;
}

TEST(UnitTreeBuilderLoadDBFTest, ParentsOfNineCharactersAndTheFallbackField)
{
    DocTest::EnsureApplication();
    TempDir temp;
    const std::string path = MakeUnitDbf(temp, {{"100009", "集团", "", ""},
                                                {"110000", "一", "10000", "X"},         // 5: as it is
                                                {"120000", "二", "123456789", ""},     // 9: "…9"
                                                {"130000", "三", "1234567890", ""},    // 10: kept
                                                {"140000", "四", "", "100009"},        // empty: P_PARENT
                                                {"140000", "重复", "", ""}});
    Properties settings;
    settings.SetString("tmp.UnitIDField", "ID");
    settings.SetString("tmp.UnitNameField", "MC");
    settings.SetString("tmp.UnitParentField", "SJ");
    DfDbaseFile file;
    ASSERT_EQ(file.OpenDBF(path), 1);
    CUnitTreeBuilder_LoadDBF builder(&settings, "tmp");
    builder.SetDBFFile(&file);
    builder.Build();
    ASSERT_EQ(5, builder.GetNodeCount());
    EXPECT_EQ("10000", builder.GetNode("110000")->parentCode);
    EXPECT_EQ("1234567899", builder.GetNode("120000")->parentCode);
    EXPECT_EQ("1234567890", builder.GetNode("130000")->parentCode);
    EXPECT_EQ("100009", builder.GetNode("140000")->parentCode);
    EXPECT_EQ("四", builder.GetNode("140000")->name);  // the first record of a key stays
    std::list<ITreeNodeBuilder::Node*> roots;
    builder.GetRootNodes(roots);
    ASSERT_EQ(4u, roots.size());  // parents outside the file make roots
    EXPECT_EQ("100009", roots.front()->code);
    ASSERT_EQ(1u, roots.front()->children.size());
    EXPECT_EQ(0, builder.GetBuilderType());

    // Settings that name no field of the file make no nodes.
    Properties other;
    other.SetString("tmp.UnitIDField", "DWDM");
    other.SetString("tmp.UnitNameField", "MC");
    CUnitTreeBuilder_LoadDBF missing(&other, "tmp");
    missing.SetDBFFile(&file);
    missing.Build();
    EXPECT_EQ(0, missing.GetNodeCount());
}

std::string UnitXml(const std::string& task, int units)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><taskModel ID=\"" + task +
                      "\"><taskTime taskTime=\"2026-01\"/>"
                      "<unit ID=\"100009\"><table ID=\"FM\"><cell field=\"DWMC\" value=\"集团\"/></table></unit>"
                      "<unit ID=\"110000\"><table ID=\"FM\"><cell field=\"DWMC\" value=\"一\"/>"
                      "<cell field=\"SJDM\" value=\"10000\"/></table>"
                      "<table ID=\"T01\"><cell field=\"DWMC\" value=\"不是封面\"/></table></unit>"
                      "<unit ID=\"120000\"><table ID=\"FM\"><cell field=\"DWMC\" value=\"二\"/>"
                      "<cell field=\"MR\" value=\"defaultparent\"/></table></unit>";
    for (int n = 0; n < units; ++n)
        xml += "<unit ID=\"" + std::to_string(200000 + n) + "\"><table ID=\"FM\"><cell field=\"SJDM\" value=\"10000\"/></table></unit>";
    return xml + "<taskTime taskTime=\"2026-02\"/></taskModel>";
}

Properties ReceiveSettings()
{
    Properties settings;
    settings.SetString("fmid", "FM");
    settings.SetString("taskid", "T1");
    settings.SetString("unitname", "DWMC");
    settings.SetString("parentid", "SJDM");
    settings.SetString("defaultparent", "MR");
    return settings;
}

TEST(UnitTreeBuilderFromFileTest, ReadsUnitsOfTheCoverAndTheLastPeriod)
{
    DocTest::EnsureApplication();
    TempDir temp;
    std::ofstream(temp.Path("r.xml"), std::ios::binary) << UnitXml("T1", 50000);
    RecordingMessageSink sink;
    CUnitTreeBuilderFromFile builder(temp.Path("r.xml"), ReceiveSettings());
    builder.Build();
    EXPECT_TRUE(builder.IsTaskMatched());
    EXPECT_EQ("2026-02", builder.GetTaskTime());
    EXPECT_EQ("一", builder.GetNode("110000")->name);
    EXPECT_EQ("100009", builder.GetNode("110000")->parentCode);
    EXPECT_EQ("defaultparent", builder.GetNode("120000")->parentCode);
    std::vector<ITreeNodeBuilder::Node*> all;
    builder.GetAllNodes(all);
    EXPECT_EQ(50003u, all.size());
    EXPECT_EQ(50001u, builder.GetNode("100009")->children.size());
    EXPECT_EQ(7, builder.GetBuilderType());
    EXPECT_TRUE(sink.Texts().empty());
}

TEST(UnitTreeBuilderFromFileTest, AnotherTaskOrADamagedFileStops)
{
    DocTest::EnsureApplication();
    TempDir temp;
    std::ofstream(temp.Path("other.xml"), std::ios::binary) << UnitXml("T2", 0);
    RecordingMessageSink sink;
    CUnitTreeBuilderFromFile other(temp.Path("other.xml"), ReceiveSettings());
    other.Build();
    EXPECT_FALSE(other.IsTaskMatched());
    EXPECT_EQ((std::vector<std::string>{"所接收的数据与本任务标识不一致, 接收数据失败!"}), sink.Texts());
    EXPECT_EQ(MB_ICONERROR, sink.Messages().front().type & MB_ICONMASK);

    // Cut anywhere: never a crash.
    const std::string bytes = UnitXml("T1", 2);
    for (std::size_t cut = 0; cut < bytes.size(); cut += 7) {
        std::ofstream(temp.Path("cut.xml"), std::ios::binary | std::ios::trunc) << bytes.substr(0, cut);
        CUnitTreeBuilderFromFile cutBuilder(temp.Path("cut.xml"), ReceiveSettings());
        cutBuilder.Build();
        if (cut < 60 || cut >= 87) {  // the first taskTime element ends at 87
            EXPECT_EQ(cutBuilder.GetTaskTime().empty(), cut < 60) << cut;
        }
    }
    CUnitTreeBuilderFromFile none(temp.Path("missing.xml"), ReceiveSettings());
    none.Build();
    EXPECT_FALSE(none.GetLastError().empty());
    std::list<ITreeNodeBuilder::Node*> roots;
    none.GetRootNodes(roots);
    EXPECT_TRUE(roots.empty());
}

}  // namespace
