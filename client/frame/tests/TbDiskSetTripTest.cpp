// The TB data file written onto a set of small disks and read back: the
// pieces of the disks, joined in the order of their lists, are the file
// the export wrote, and every unit's record of it, descrambled, holds the
// unit's code, name and figures as the database stores them. The system
// writes TB files for a TB installation and has no reader of its own; the
// test reads the format as the export's descriptors lay it out.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/exchange/tb/RqAndTb.h"
#include "client/exchange/tb/TbFormat.h"
#include "client/exchange/tb/tests/TbBytes.h"
#include "client/exchange/tb/tests/TbTestSupport.h"
#include "client/frame/tests/TripCompare.h"
#include "dbf/Database.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "report/tasktime/TaskTime.h"

namespace fs = std::filesystem;

namespace {

// The numeric fields of the unit's record in the table, in field order.
std::vector<double> StoredFigures(const fs::path& folder, const char* table, const std::string& unit)
{
    std::vector<double> figures;
    MnDatabase dbf;
    if (!dbf.Open(folder.string().c_str(), table))
        return figures;
    for (bool more = dbf.MoveFirst(); more && !dbf.IsEOF(); more = dbf.MoveNext()) {
        std::string key;
        (void)dbf.GetFieldValue(1, key);
        if (key != unit)
            continue;
        for (int i = 2; i < dbf.GetFieldCount(); ++i) {
            DBASE_FIELD field;
            double value = 0;
            if (!dbf.GetFieldInfo(i, field)) {
                ADD_FAILURE() << table << " field " << i << " has no description";
                continue;
            }
            const bool number = field.type == 'B' || field.type == 'N' || field.type == 'F';
            if (number && !dbf.GetFieldValue(i, value))
                ADD_FAILURE() << table << " unit " << unit << " field " << field.Name() << " does not read";
            else if (number)
                figures.push_back(value);
        }
    }
    (void)dbf.Close();
    return figures;
}

}  // namespace

TEST(TbDiskSetTrip, TheDisksOfASmallSetHoldTheFileAndItsRecordsTheUnitsFigures)
{
    TbTest::TbDemo demo;
    TbTest::FloppySet floppy(demo, "tbconfig.properties", 12);
    TbTest::FakeDrive drive(floppy.root, floppy.disks, 100);
    RqAndTb::s_pDiskDrive = &drive;
    RqAndTb converter(&demo.doc);
    const bool done = converter.ExportTB();
    drive.Eject();
    RqAndTb::s_pDiskDrive = nullptr;
    ASSERT_TRUE(done) << RoundTrip::Lines(demo.messages.Texts());
    const std::string name = demo.DataFileName();

    // Each disk's list names its piece and ends in "2" while a disk follows.
    std::string joined;
    bool last = false;
    for (std::size_t d = 0; d < floppy.disks.size() && !last; ++d) {
        const std::string list = ZkTest::ReadFile(floppy.disks[d] + "/" + Format("tf3data.%03zu", d + 1));
        ASSERT_FALSE(list.empty()) << "disk " << d + 1;
        last = list.ends_with("\r\n0\r\n");
        joined += ZkTest::ReadFile(floppy.disks[d] + "/" + name);
    }
    ASSERT_TRUE(last) << "the last disk's list ends the set";
    const std::string written = ZkTest::ReadFile(demo.doc.GetTempDir() + "/" + name);
    ASSERT_EQ(joined.size(), written.size());
    EXPECT_TRUE(joined == written) << "the pieces joined are the file";

    // Header: records, record length, fields, data offset; the third field
    // descriptor gives where the figures start.
    const std::size_t records = TbTest::Le(joined, 13, 2), length = TbTest::Le(joined, 17, 2),
                      offset = TbTest::Le(joined, 21, 2);
    const std::size_t figuresAt = TbTest::Le(joined, 96 + 64 + 16, 2) - 1;
    ASSERT_EQ(joined.size(), offset + records * length);
    const fs::path period = demo.folder.dir / "演示数据" / demo.doc.GetCurTaskTime()->toString();
    const std::int32_t key = demo.Key();
    const std::string year = demo.Year();
    demo.doc.OnCloseDocument();  // the database's tables are held while it is open
    std::vector<std::string> differences;
    for (std::size_t r = 0; r < records; ++r) {
        std::string record = joined.substr(offset + r * length, length);
        ScrambleRecord(record, key, year, TbTest::TestConstants(), true);
        const std::string code = record.substr(0, 6).c_str();
        const std::string unit = code + "0";
        std::vector<double> stored = StoredFigures(period, "T01", unit);
        const std::vector<double> income = StoredFigures(period, "T02", unit);
        stored.insert(stored.end(), income.begin(), income.end());
        const std::vector<double> carried = TbTest::Doubles(record, figuresAt, (length - figuresAt) / 8);
        if (stored != carried)
            differences.push_back("unit " + unit + ": the figures differ from the database's");
        std::string unitName;
        {
            MnDatabase cover;
            if (cover.Open((demo.folder.dir / "演示数据").string().c_str(), "FM")) {
                for (bool more = cover.MoveFirst(); more && !cover.IsEOF(); more = cover.MoveNext()) {
                    std::string key;
                    (void)cover.GetFieldValue(1, key);
                    if (key == unit)
                        (void)cover.GetFieldValue(cover.GetFieldOrderFromName("DWMC"), unitName);
                }
                (void)cover.Close();
            }
        }
        const std::string carriedName = Text::GbkToUtf8(record.substr(6, figuresAt - 6).c_str());
        if (carriedName != unitName)
            differences.push_back("unit " + unit + " field DWMC: sent \"" + unitName + "\", arrived \"" + carriedName +
                                  "\"");
    }
    EXPECT_EQ(records, 3u);
    EXPECT_TRUE(differences.empty()) << RoundTrip::Lines(differences);
}
