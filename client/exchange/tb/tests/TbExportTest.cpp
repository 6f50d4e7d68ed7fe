/*
 * Runs the TB export of a demo task from end to end and checks the bytes, messages and folders it
 * leaves. ExportTBByUnit takes its field map from tbfh.properties and ExportTB from
 * tbfhconfig.properties; both build the data file in the temporary folder and then copy it to the
 * output folder or, when the settings name a floppy, over the disks of a fake drive.
 * CheckDemoDataFile takes the file apart and undoes the scramble of the first record. The drive is
 * reached through a static pointer, which has to be cleared before the local drive object goes
 * away.
 */
#include "client/exchange/tb/RqAndTb.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "client/exchange/tb/TbFormat.h"
#include "client/exchange/tb/tests/TbBytes.h"
#include "client/exchange/tb/tests/TbTestSupport.h"
#include "dbf/Database.h"
#include "platform/text/Text.h"
#include "report/database/FhDBFDatabase.h"

namespace fs = std::filesystem;
using TbTest::Doubles;
using TbTest::Le;
using TbTest::TbDemo;
using TbTest::TestConstants;

namespace {

// The demo's data file: header, the 13 descriptors and the three branches'
// records, 110000's descrambled.
void CheckDemoDataFile(const TbDemo& demo, const std::string& bytes, bool config)
{
    // A record has 6 bytes of code, 41 of name and 11 doubles of 8 bytes, 135 in all. With 96 +
    // 416 bytes of header and descriptors and 3 records the file has 917 bytes.
    ASSERT_EQ(bytes.size(), 96u + 32 * 13 + 3 * 135);
    EXPECT_EQ(Le(bytes, 13, 2), 3u);
    EXPECT_EQ(Le(bytes, 17, 2), 135u);
    EXPECT_EQ(Le(bytes, 19, 2), 13u);
    EXPECT_EQ(Le(bytes, 21, 2), 96u + 32 * 13);
    EXPECT_EQ(bytes[23], config ? 3 : 0);
    // The key is a signed number in the header while Le gives an unsigned one, hence the cast.
    EXPECT_EQ(Le(bytes, 72, 4), static_cast<std::uint32_t>(demo.Key()));
    // Two of the 13 fields, code and name, are header fields; the other 11 are values.
    EXPECT_EQ(Le(bytes, 88, 2), 2u);
    std::vector<std::string> names;
    // Going through c_str() cuts the name at its first zero byte, so a short name compares without
    // its fill.
    for (int f = 0; f < 13; ++f)
        names.push_back(bytes.substr(96 + 32 * f, 4).c_str());
    EXPECT_EQ(names, (std::vector<std::string>{config ? "DM" : "Z1", config ? "MC" : "Z2", "001", "002", "003",
                                               "004", "005", "006", "007", "008", "009", "010", "011"}));
    const std::size_t z2 = 96 + 32, first = 96 + 64;
    // Start and end in a descriptor count from 1 and include both ends. The code of length 5 takes
    // bytes 1 to 6 with its zero byte, the name 7 to 47, and the first value 48 to 55: 8 bytes,
    // although its length says 12.
    EXPECT_EQ(Le(bytes, 96 + 12, 2), 5u);
    EXPECT_EQ(Le(bytes, 96 + 16, 2), 1u);
    EXPECT_EQ(Le(bytes, 96 + 18, 2), 6u);
    EXPECT_EQ(Le(bytes, z2 + 10, 2), 0x0100u);
    EXPECT_EQ(Le(bytes, z2 + 16, 2), 7u);
    EXPECT_EQ(Le(bytes, z2 + 18, 2), 47u);
    EXPECT_EQ(Le(bytes, first + 10, 2), 0x0600u);
    EXPECT_EQ(Le(bytes, first + 12, 2), 12u);
    EXPECT_EQ(Le(bytes, first + 16, 2), 48u);
    EXPECT_EQ(Le(bytes, first + 18, 2), 55u);

    // The walk depends on the record length, so exactly 135 bytes must be cut out before it can be
    // undone.
    std::string record = bytes.substr(96 + 32 * 13, 135);
    ScrambleRecord(record, demo.Key(), demo.Year(), TestConstants(), true);
    // The size is passed because the literal holds a zero byte that belongs to the comparison.
    EXPECT_EQ(record.substr(0, 6), std::string("11000\0", 6));
    const std::string name = Text::Utf8ToGbk("第一分公司");
    EXPECT_EQ(record.substr(6, name.size()), name);
    // The five characters of the name take 10 GBK bytes, so 31 zero bytes follow up to offset 47.
    EXPECT_EQ(record.substr(6 + name.size(), 47 - 6 - name.size()), std::string(47 - 6 - name.size(), '\0'));
    EXPECT_EQ(Doubles(record, 47, 11), (std::vector<double>{0, 100, 0, 50, 0, 30, 0, 180, 200, 150, 50}));
}

}  // namespace

TEST(TbExport, ThePerUnitExportWritesOneScrambledRecordPerUnitIntoTheFolder)
{
    TbDemo demo;
    RqAndTb converter(&demo.doc);
    ASSERT_TRUE(converter.ExportTBByUnit());
    const std::string name = demo.DataFileName();
    EXPECT_EQ(demo.messages.Texts(), std::vector<std::string>{"上报" + name + "成功"});
    EXPECT_EQ(demo.Files(demo.out.path.string()), std::vector<std::string>{name});
    CheckDemoDataFile(demo, ZkTest::ReadFile(demo.out.File(name)), false);
    // The task info of the lists.
    EXPECT_EQ(converter.GetTaskInfo().strName, "demo");
    EXPECT_EQ(converter.GetTaskInfo().chPeriodKind, 'Y');
    std::string info;
    converter.GetTaskInfo().Serialize(info);
    EXPECT_EQ(info.size(), 72u);
    // The text begins with a zero byte, so without the given size the expected string would be
    // empty.
    EXPECT_EQ(info.substr(0, 6), std::string("\0demo\0", 6));
}

TEST(TbExport, TheExportOntoFloppyDisksSpreadsTheFileOverFullDisksWithTheirLists)
{
    TbDemo demo;
    TbTest::FloppySet floppy(demo, "tbconfig.properties", 3);
    const std::vector<std::string>& folders = floppy.disks;
    // At 400 bytes a disk, the 917 bytes fall into pieces of 400, 400 and 117. The first disk is
    // already in, so the prompts start with number 2.
    TbTest::FakeDrive drive(floppy.root, folders, 400);
    RqAndTb::s_pDiskDrive = &drive;
    RqAndTb converter(&demo.doc);
    const bool done = converter.ExportTB();
    drive.Eject();
    // Cleared before the assertion, which may leave the test while the static pointer still refers
    // to the local drive.
    RqAndTb::s_pDiskDrive = nullptr;
    ASSERT_TRUE(done);
    const std::string name = demo.DataFileName();
    EXPECT_EQ(demo.messages.Texts(), (std::vector<std::string>{"请插入第2号盘!!!", "请插入第3号盘!!!",
                                                               "上报" + name + "成功"}));
    const std::string header = Text::Utf8ToGbk("demo\r\n\r\nY\r\n" + demo.Year() + "\r\n");
    const std::string gbkName = Text::Utf8ToGbk(name);
    // The task name, period kind and year stand in the first list alone. Its last line is 2 while
    // another disk follows and 0 on the final one.
    const struct {
        const char* list;
        std::size_t size;
        std::string text;
    } expected[] = {{"tf3data.001", 400, header + gbkName + "\r\n2\r\n"},
                    {"tf3data.002", 400, gbkName + "\r\n2\r\n"},
                    {"tf3data.003", 117, gbkName + "\r\n0\r\n"}};
    std::string joined;
    for (std::size_t d = 0; d < 3; ++d) {
        EXPECT_EQ(demo.Files(folders[d]), (std::vector<std::string>{expected[d].list, name})) << d;
        const std::string piece = ZkTest::ReadFile(folders[d] + "/" + name);
        EXPECT_EQ(piece.size(), expected[d].size) << d;
        EXPECT_EQ(ZkTest::ReadFile(folders[d] + "/" + expected[d].list), expected[d].text) << d;
        joined += piece;
    }
    CheckDemoDataFile(demo, joined, true);
    // The pieces in disk order must give exactly the file that was built in the temporary folder,
    // which is still there after the copy.
    EXPECT_EQ(joined, ZkTest::ReadFile(demo.doc.GetTempDir() + "/" + name));
}

TEST(TbExport, CancellingADiskPromptEndsTheCopyWithoutSuccess)
{
    TbDemo demo;
    TbTest::FloppySet floppy(demo, "tbconfig.properties", 1);
    TbTest::FakeDrive drive(floppy.root, floppy.disks, 400);
    RqAndTb::s_pDiskDrive = &drive;
    // The first 400 bytes fit on the one disk, so the cancel answers the prompt for the second.
    demo.messages.Answer(IDCANCEL);
    RqAndTb converter(&demo.doc);
    const bool done = converter.ExportTB();
    RqAndTb::s_pDiskDrive = nullptr;
    EXPECT_FALSE(done);
    // The prompt is the sole message: a cancel adds neither an error nor the success text.
    EXPECT_EQ(demo.messages.Texts(), std::vector<std::string>{"请插入第2号盘!!!"});
}

TEST(TbExport, AFloppyDriveWithoutAnEmptyDiskAsksAgainUntilCancelled)
{
    TbDemo demo;
    TbTest::FloppySet floppy(demo, "tbconfig.properties", 0, "tb.floppy.b");
    const std::string& root = floppy.root;
    TbTest::FakeDrive drive(root, {}, 400);
    // With no disk present, OK makes the export look again and ask a second time, and the cancel
    // then ends it. That gives the same message twice.
    drive.m_present = false;
    RqAndTb::s_pDiskDrive = &drive;
    demo.messages.Answer(IDOK);
    demo.messages.Answer(IDCANCEL);
    RqAndTb converter(&demo.doc);
    EXPECT_FALSE(converter.ExportTB());
    drive.m_present = true;
    // Now a disk is present, but with 100 bytes free it is not taken as empty, which leads to a
    // different prompt.
    drive.m_free = 100;
    demo.messages.Answer(IDCANCEL);
    EXPECT_FALSE(converter.ExportTB());
    RqAndTb::s_pDiskDrive = nullptr;
    EXPECT_EQ(demo.messages.Texts(), (std::vector<std::string>{"没有磁盘存在，请插入软盘！", "没有磁盘存在，请插入软盘！",
                                                               "请插入空软盘再试！"}));
    EXPECT_TRUE(fs::is_empty(root));
}

TEST(TbExport, WithoutScrambleConstantsNoDialogOpensAndNothingIsWritten)
{
    TbDemo demo(false);
    // The runner lambda captures nothing, so the counter it raises has to be static. It is set to
    // zero separately because a static is initialized once, even if the test is repeated.
    static int opened = 0;
    opened = 0;
    // Returns IDOK, so a dialog opened by mistake would let the export go on and the checks below
    // would notice.
    CDlgToTB::s_pRunner = [](CDlgToTB&) { return ++opened, IDOK; };
    RqAndTb converter(&demo.doc);
    EXPECT_FALSE(converter.ExportTB());
    EXPECT_FALSE(converter.ExportTBByUnit());
    EXPECT_EQ(opened, 0);
    const std::string text = "TB文件加密参数未设置，请在global.properties中设置tb.scramble.base、tb.scramble.start、"
                             "tb.scramble.rotation和tb.scramble.step。";
    EXPECT_EQ(demo.messages.Texts(), (std::vector<std::string>{text, text}));
    EXPECT_TRUE(fs::is_empty(demo.out.path));
}

TEST(TbExport, BadFieldMapsAndAMissingPeriodWriteNothing)
{
    // A length must be a number from 1 up to a limit: 254 is accepted further down, 300 is not.
    // Each field of this map needs two keys, Zn and Zn.L, so three keys or none are reported as a
    // wrong key count. Two keys without Z1.L pass the count and fail on the length. The last map
    // is well formed but names a field the table lacks.
    const struct {
        const char* map;
        std::vector<std::string> messages;
    } cases[] = {
        {"Z1=DWDM\nZ1.L=0\n", {"配置文件tbfh.properties有误：Z1.L"}},
        {"Z1=DWDM\nZ1.L=-3\n", {"配置文件tbfh.properties有误：Z1.L"}},
        {"Z1=DWDM\nZ1.L=x\n", {"配置文件tbfh.properties有误：Z1.L"}},
        {"Z1=DWDM\nZ1.L=300\n", {"配置文件tbfh.properties有误：Z1.L"}},
        {"Z1=DWDM\nZ2=DWMC\n", {"配置文件tbfh.properties有误：Z1.L"}},
        {"Z1=DWDM\nZ1.L=5\nZ2=DWMC\n", {"配置文件tbfh.properties有误：键数"}},
        {"", {"配置文件tbfh.properties有误：键数"}},
        {"Z1=DWDM\nZ1.L=5\nZ2=NOPE\nZ2.L=4\n", {"配置文件中写入了不存在的字段名:NOPE"}},
    };
    for (const auto& c : cases) {
        // A new demo for each map, so messages and folders show the result of that map alone.
        TbDemo demo;
        ZkTest::WriteFile(demo.folder.File("tbfh.properties"), c.map);
        RqAndTb converter(&demo.doc);
        EXPECT_FALSE(converter.ExportTBByUnit()) << c.map;
        EXPECT_EQ(demo.messages.Texts(), c.messages) << c.map;
        EXPECT_TRUE(fs::is_empty(demo.out.path)) << c.map;
        // The temporary folder is empty too: the map is refused before a data file is begun.
        EXPECT_TRUE(fs::is_empty(demo.doc.GetTempDir())) << c.map;
    }
    // A map with one header field: the code, its zero byte, the values.
    {
        TbDemo demo;
        // In this map Z1 is the name stored in the descriptor, cut from LONGNAME to LONG, and
        // Z1.LN is the table field that is read.
        ZkTest::WriteFile(demo.folder.File("tbfhconfig.properties"), "Z1=LONGNAME\nZ1.L=3\nZ1.LN=DWDM\n");
        RqAndTb converter(&demo.doc);
        ASSERT_TRUE(converter.ExportTB());
        const std::string bytes = ZkTest::ReadFile(demo.out.File(demo.DataFileName()));
        // One header field and 11 values make 12 descriptors. A record has 3 + 1 bytes of code and
        // 88 of values, 92 in all.
        ASSERT_EQ(bytes.size(), 96u + 32 * 12 + 3 * (4 + 88));
        EXPECT_EQ(bytes.substr(96, 8), "LONG" + std::string(4, '\0'));
        std::string record = bytes.substr(96 + 32 * 12, 92);
        ScrambleRecord(record, demo.Key(), demo.Year(), TestConstants(), true);
        // The code 11000 is cut to the length 3, and its zero byte still follows.
        EXPECT_EQ(record.substr(0, 4), std::string("110\0", 4));
        EXPECT_EQ(Doubles(record, 4, 2), (std::vector<double>{0, 100}));
    }
    // A record longer than the format's 16-bit length.
    {
        TbDemo demo;
        std::string map;
        // 258 fields of 254 + 1 bytes take 65790 bytes, and the 88 bytes of values bring the
        // record to 65878, above the 65535 that 16 bits can hold.
        for (int n = 1; n <= 258; ++n)
            map += Format("Z%d=DWDM\nZ%d.L=254\n", n, n);
        ZkTest::WriteFile(demo.folder.File("tbfh.properties"), map);
        RqAndTb converter(&demo.doc);
        EXPECT_FALSE(converter.ExportTBByUnit());
        EXPECT_EQ(demo.messages.Texts(), std::vector<std::string>{"TB文件超出格式的限制：记录长度65878"});
        EXPECT_TRUE(fs::is_empty(demo.doc.GetTempDir()));
    }
    // No folder of the current period.
    {
        TbDemo demo;
        CFhDBFDatabase* database = demo.doc.GetCurrentDatabase();
        // Removes the data folder of the current period, so the export has nothing to read.
        fs::remove_all(database->GetDBPathWithTime(demo.doc.GetCurTaskTime()));
        RqAndTb converter(&demo.doc);
        EXPECT_FALSE(converter.ExportTBByUnit());
        EXPECT_EQ(demo.messages.Texts(), std::vector<std::string>{"当前报表时间没有数据，不能卸出TB数据。"});
        EXPECT_TRUE(fs::is_empty(demo.out.path));
    }
}

TEST(TbExport, AFailedCopyIsReportedAndNoSuccessFollows)
{
    TbDemo demo;
    // A folder of the data file's name stands in the way of the copy.
    fs::create_directories(demo.out.File(demo.DataFileName()) + "/x");
    RqAndTb converter(&demo.doc);
    EXPECT_FALSE(converter.ExportTBByUnit());
    // The data file is finished in the temporary folder before the copy fails, so the message
    // names it there as the source.
    const std::string from = demo.doc.GetTempDir() + "/" + demo.DataFileName();
    const std::string to = demo.out.path.string() + "/" + demo.DataFileName();
    EXPECT_EQ(demo.messages.Texts(), std::vector<std::string>{"拷贝文件" + from + "到" + to + "时出错!"});
}

TEST(TbExport, AnExportAMailAndADiskSetInOneRun)
{
    TbDemo demo;
    // ExportTBByUnit reads its target from tbfconfig.properties, the other exports from
    // tbconfig.properties, so only the first run below goes to the floppy.
    TbTest::FloppySet floppy(demo, "tbfconfig.properties", 1);
    const std::string& root = floppy.root;
    // The whole file fits on one disk of this size, so no prompt comes up.
    TbTest::FakeDrive drive(root, floppy.disks, 1048576);
    RqAndTb::s_pDiskDrive = &drive;
    RqAndTb first(&demo.doc);
    EXPECT_TRUE(first.ExportTBByUnit());
    RqAndTb::s_pDiskDrive = nullptr;
    // One disk: its list carries the header lines and ends with "0".
    EXPECT_EQ(ZkTest::ReadFile(root + "/tf3data.001"),
              Text::Utf8ToGbk("demo\r\n\r\nY\r\n" + demo.Year() + "\r\n" + demo.DataFileName() + "\r\n0\r\n"));
    std::vector<std::string> files;
    RqAndTb second(&demo.doc);
    EXPECT_TRUE(second.CollectMailFiles(files));
    EXPECT_EQ(files.size(), 6u);
    RqAndTb third(&demo.doc);
    EXPECT_TRUE(third.ExportTB());
    // After three runs on one document the temporary folder holds the data file alone; nothing
    // else of the earlier runs is left.
    EXPECT_EQ(demo.Files(demo.doc.GetTempDir()), std::vector<std::string>{demo.DataFileName()});
}

TEST(TbExport, ADiskListThatCannotBeWrittenEndsTheCopy)
{
    TbDemo demo;
    TbTest::FloppySet floppy(demo, "tbconfig.properties", 1);
    // A folder of the list's name stands in its way.
    fs::create_directories(floppy.root + "/tf3data.001/x");
    // There is ample space, so the list is the one thing that can fail here.
    TbTest::FakeDrive drive(floppy.root, floppy.disks, 1048576);
    RqAndTb::s_pDiskDrive = &drive;
    RqAndTb converter(&demo.doc);
    const bool done = converter.ExportTB();
    RqAndTb::s_pDiskDrive = nullptr;
    EXPECT_FALSE(done);
    // The failed list is reported with its full path, and no success message follows.
    EXPECT_EQ(demo.messages.Texts(), std::vector<std::string>{"不能创建文件:" + floppy.root + "/tf3data.001"});
}
