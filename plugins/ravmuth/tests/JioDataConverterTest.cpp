/*
 * Checks the converter that loads keyed task tables into plain DBF tables, by running it on small
 * real files in a temporary folder. The fixture builds the source tables, the empty targets and a
 * validation dictionary anew for each test; a test then writes a mapping with Mapping, runs Load
 * and reads the result back with TargetRows. Load appends to the targets, so a test that needs a
 * clean table has to make the file again. Within Load the mapping check comes before the run, on
 * the same converter.
 */
#include "plugins/ravmuth/JioDataConverter.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dbf/Database.h"
#include "dbf/DbfFieldArray.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageSink.h"
#include "plugins/ravmuth/MnDbfTable.h"
#include "plugins/template/tests/TemplateFixtures.h"

namespace {

namespace fs = std::filesystem;
using TemplateTest::MakeMappingDbf;
using TemplateTest::MakePlainDbf;

// A keyed source table in the task layout: P_DATE, P_MAINCODE (and P_FIX
// when given), then text fields; a row gives the unit, the fix code when
// given, then the text fields.
void SourceTable(const std::string& folder, const char* name, const std::vector<const char*>& extra, bool fix,
                 const std::vector<std::vector<std::string>>& rows)
{
    // The order of the fields matters: the index arithmetic in the row loop below relies on P_DATE
    // being field 0 and P_MAINCODE field 1.
    std::vector<DBASE_FIELD> fields{CDbfFieldArray::MakeField("P_DATE", 'C', 8, 0),
                                    CDbfFieldArray::MakeField("P_MAINCODE", 'C', 6, 0)};
    std::vector<std::string> keys{"P_MAINCODE"};
    if (fix) {
        fields.push_back(CDbfFieldArray::MakeField("P_FIX", 'C', 3, 0));
        keys.push_back("P_FIX");
    }
    for (const char* field : extra)
        fields.push_back(CDbfFieldArray::MakeField(field, 'C', 20, 0));
    MnDatabase db;
    // A failing ASSERT_ leaves only this function, which has to be void for it. The test is marked
    // as failed, but the caller goes on.
    ASSERT_TRUE(db.Create(folder.c_str(), name, fields.data(), static_cast<long>(fields.size()), keys, 1));
    for (const auto& row : rows) {
        ASSERT_TRUE(db.AddRecord("", row[0]));
        // The key is the unit and the fix code run together, as "110000" and "001" give
        // "110000001".
        db.SetKeyFields(fix ? row[0] + row[1] : row[0]);
        // A row has no entry for P_DATE, so row[i] belongs to field i + 1. With a fix code, row[1]
        // goes to field 2 (P_FIX) and row[2] to field 3, the first text field; without one, row[1]
        // is already the first text field.
        for (std::size_t i = 1; i < row.size(); ++i)
            db.SetFieldValue(static_cast<int>(i + 1), row[i]);
        ASSERT_TRUE(db.Update());
    }
    ASSERT_TRUE(db.Close());
}

// Reads a target table back as text, one vector for each record, in field order. A table that does
// not open gives no rows, just as an empty one does, so an expectation of no rows cannot tell the
// two apart.
std::vector<std::vector<std::string>> TargetRows(const std::string& folder, const char* name)
{
    Ravmuth::MnDbfTable table;
    std::vector<std::vector<std::string>> rows;
    if (!table.Open(folder, name))
        return rows;
    // Records count from 1, and the first number that Move refuses ends the loop.
    for (long n = 1; table.Move(n); ++n) {
        std::vector<std::string> row;
        for (int i = 0; i < table.GetFieldCount(); ++i) {
            std::string value;
            table.GetValue(i, value);
            row.push_back(value);
        }
        rows.push_back(row);
    }
    return rows;
}

class JioDataConverterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        task = dir / "task";
        period = dir / "task/db/202611";
        target = dir / "task/out";
        for (const std::string& folder : {period, target})
            fs::create_directories(folder);
        // The three units are the three cases of a parent: 100009 has none, 110000 names 100009,
        // which is in the table, and 120000 names 199999, which is not.
        SourceTable(dir / "task/db", "FM", {"P_PARENT", "SJDM", "DWMC"}, false,
                    {{"100009", "", "", "集团"}, {"110000", "100009", "10000", "一分"}, {"120000", "199999", "10000", "二分"}});
        // The fix codes are written in three forms, "001", "2" and "03", so that the tests can
        // show how leading zeros are compared.
        SourceTable(period, "F1", {"XM"}, true, {{"110000", "001", "甲"}, {"110000", "2", "乙"}, {"110000", "03", "丙"}});
        ASSERT_TRUE(MakePlainDbf(target + "/B01.DBF", {{"DWDM", 'C', 6, 0}, {"DWMC", 'C', 20, 0}, {"SYS_FJD", 'C', 10, 0}}, {}));
        ASSERT_TRUE(MakePlainDbf(target + "/B03_F1.DBF", {{"DWDM", 'C', 6, 0}, {"XM", 'C', 20, 0}}, {}));
        // The vendor task's validation dictionary 姓名 knows 甲 and 丙.
        ASSERT_TRUE(MakePlainDbf(task + "/V.dic", {{"ID", 'C', 4, 0}, {"X", 'C', 4, 0}, {"NAME", 'C', 20, 0}}, {{"1", "", "姓名"}}));
        ASSERT_TRUE(MakePlainDbf(task + "/V.dat", {{"ID", 'C', 4, 0}, {"CODE", 'C', 20, 0}, {"V", 'C', 20, 0}},
                                 {{"1", "甲", ""}, {"1", "丙", ""}}));
    }

    // Writes the mapping table anew: B01 is filled from FM and B03_F1 from F1. Each character of
    // fixCodes becomes one row of the fix block, and checkDict names the validation dictionary of
    // the field XM.
    void Mapping(const std::string& fixCodes, const std::string& checkDict)
    {
        std::vector<std::vector<std::string>> rows{
            {"SYS_FMID", "", "FM", "", "", ""},
            {"SYS_MAINCODE", "P_MAINCODE", "P_MAINCODE", "", "", ""},
            {"SYS_TABLE_BEGIN", "B01", "FM", "", "", ""},
            {"SYS_FIELD_BEGIN", "", "", "", "", ""},
            {"", "DWMC", "DWMC", "", "", "未声明"},
            {"", "SYS_FJD", "SJDM", "", "", ""},
            {"SYS_FIELD_END", "", "", "", "", ""},
            {"SYS_TABLE_END", "", "", "", "", ""},
            {"SYS_TABLE_BEGIN", "B03_F1", "F1", "", "", ""},
            {"SYS_FIELD_BEGIN", "", "", "", "", ""},
            {"", "XM", "XM", "", "", checkDict},
            {"SYS_FIELD_END", "", "", "", "", ""},
            {"SYS_FIX_BEGIN", "", "", "", "", ""},
        };
        // A code is a single character here, so 'z' stands in for the two-character code "03".
        for (char code : fixCodes)
            rows.push_back({"", "B03", std::string(1, code) == "z" ? "03" : std::string(1, code), "1", "", ""});
        rows.push_back({"SYS_FIX_END", "", "", "", "", ""});
        rows.push_back({"SYS_TABLE_END", "", "", "", "", ""});
        fs::remove(task + "/JIO/map.dbf");
        fs::create_directories(task + "/JIO");
        ASSERT_TRUE(MakeMappingDbf(task + "/JIO/map.dbf", rows));
    }

    // Returns -1 when the mapping is refused, else the result of Run. The converter is new on each
    // call, so only the files carry anything from one load to the next.
    int Load()
    {
        Ravmuth::CDataConverter converter;
        // The month is the "11" in the parent codes that the tests expect.
        converter.SetPeriod(11);
        // The mapping is named without its extension; the file on disk is map.dbf.
        if (converter.CheckMappingFile(task + "/", "V", task + "/JIO/map") != 0)
            return -1;
        return converter.Run(period + "/", target);
    }

    ZkTest::TempDir dir;
    std::string task, period, target;
};

TEST_F(JioDataConverterTest, FixedTablesGetTheParentCodeTheVendorExpects)
{
    // Traced through the rows: 100009 has an empty SJDM, so "" + "11" + "9" gives "119"; 120000
    // has "10000", which gives "10000119"; 110000 has its parent in FM and keeps "10000" as it is.
    Mapping("1", "");
    ASSERT_EQ(Load(), 0);
    // No parent, or a parent the cover does not hold: 上级代码, period, "9";
    // a parent present: the row's own expression. An undeclared validation
    // dictionary lets every name through.
    EXPECT_EQ(TargetRows(target, "B01"), (std::vector<std::vector<std::string>>{
                                             {"100009", "集团", "119"},
                                             {"110000", "一分", "10000"},
                                             {"120000", "二分", "10000119"}}));
    ASSERT_EQ(Load(), 0);  // every load appends
    EXPECT_EQ(TargetRows(target, "B01").size(), 6u);
}

TEST_F(JioDataConverterTest, FloatTablesTakeTheirFixCodesAndDropWhatFailsValidation)
{
    // Zeros are dropped from the code of the source row but not from the code in the mapping: the
    // source "03" is found by the mapping's "3" in the last two cases, yet not by the mapping's
    // "03" in the case "z".
    const struct {
        const char* fixCodes;
        const char* checkDict;
        std::vector<std::string> names;
    } cases[] = {
        {"1", "", {"甲"}},               // "001" is code 1
        {"12", "", {"甲", "乙"}},
        {"z", "", {}},                  // a fix row "03" keeps its zero and matches nothing
        {"123", "姓名", {"甲", "丙"}},   // 乙 is not in the vendor task's dictionary
        {"123", "未声明", {"甲", "乙", "丙"}},
    };
    for (const auto& c : cases) {
        // A load appends, so without a new empty table the names of the former cases would be
        // counted again.
        fs::remove(target + "/B03_F1.DBF");
        ASSERT_TRUE(MakePlainDbf(target + "/B03_F1.DBF", {{"DWDM", 'C', 6, 0}, {"XM", 'C', 20, 0}}, {}));
        Mapping(c.fixCodes, c.checkDict);
        ASSERT_EQ(Load(), 0);
        std::vector<std::string> names;
        for (const auto& row : TargetRows(target, "B03_F1")) {
            EXPECT_EQ(row[0], "110000");
            names.push_back(row[1]);
        }
        EXPECT_EQ(names, c.names) << c.fixCodes << " " << c.checkDict;
    }
}

TEST_F(JioDataConverterTest, AMappingFileThatCannotBeReadIsReported)
{
    RecordingMessageSink messages;
    Ravmuth::CDataConverter converter;
    // An empty mapping path is accepted without a message: the list checked below holds only the
    // two failures that follow.
    EXPECT_EQ(converter.CheckMappingFile(task + "/", "V", ""), 0);
    EXPECT_EQ(converter.CheckMappingFile(task + "/", "V", task + "/JIO/none"), 1);
    // This file can be read but has no SYS_MAINCODE row, and it is refused with the same message
    // as a file that does not exist.
    ASSERT_TRUE(MakeMappingDbf(task + "/nomain.dbf", {{"SYS_TABLE_BEGIN", "B01", "FM", "", "", ""}}));
    EXPECT_EQ(converter.CheckMappingFile(task + "/", "V", task + "/nomain"), 1);
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"读" + task + "/JIO/none配置文件失败",
                                                          "读" + task + "/nomain配置文件失败"}));
    // The last mapping was refused and the period folder is empty; Run answers with 1 instead of
    // loading.
    EXPECT_EQ(converter.Run("", target), 1);
}

}  // namespace
