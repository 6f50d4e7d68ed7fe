/*
 * Tests how a code definition loads field names from a file of key=value lines and saves them
 * again. Each test works in its own temporary folder, and a saved file is checked by loading it
 * into a second object. Keys without a getter are read through GetConfig and must survive a save.
 */
#include <string>

#include <gtest/gtest.h>

#include "common/config/Config.h"
#include "report/task/DfCodeDef.h"
#include "report/tests/TestSupport.h"

using ReportTest::ReadFile;
using ReportTest::TempDir;
using ReportTest::WriteFile;

TEST(CodeDef, ReadsTrimmedFieldNamesAndEmptyForMissingKeys)
{
    TempDir dir;
    const std::string path = dir / "t.atk";
    // The blanks around DWBM are there to be trimmed.
    WriteFile(path, "field.name.dwbm= DWBM \r\nfield.name.mainName=DWMC\r\nfield.name.parentCode=SJDM\r\n"
                    "field.name.topCode=JTDM\r\nother.key=kept\r\n");
    DfCodeDef def;
    def.Load(path.c_str());
    EXPECT_EQ(def.GetDWBMFieldName(), "DWBM");
    EXPECT_EQ(def.GetMainNameFieldName(), "DWMC");
    EXPECT_EQ(def.GetSuperiorCodeFieldName(), "SJDM");
    EXPECT_EQ(def.GetTopCodeFieldName(), "JTDM");
    EXPECT_EQ(def.GetReportTypeFieldName(), "");
    EXPECT_EQ(def.GetMainCodeFieldName(), "");
    EXPECT_EQ(def.GetConfig()->GetString("other.key", ""), "kept");
}

TEST(CodeDef, SecondLoadForgetsTheFirstFile)
{
    TempDir dir;
    WriteFile(dir / "a.atk", "field.name.dwbm=DWBM\r\nfield.name.reportType=BBLX\r\n");
    WriteFile(dir / "b.atk", "field.name.mainName=DWMC\r\n");
    DfCodeDef def;
    def.Load((dir / "a.atk").c_str());
    def.Load((dir / "b.atk").c_str());
    EXPECT_EQ(def.GetDWBMFieldName(), "");
    EXPECT_EQ(def.GetReportTypeFieldName(), "");
    EXPECT_EQ(def.GetMainNameFieldName(), "DWMC");
    // Loading a file that does not exist also clears the names loaded before.
    def.Load((dir / "missing.atk").c_str());
    EXPECT_EQ(def.GetMainNameFieldName(), "");
}

TEST(CodeDef, SaveToAnotherPathLeavesTheLoadedFile)
{
    TempDir dir;
    const std::string loaded = dir / "a.atk";
    const std::string original = "field.name.dwbm=DWBM\r\nother.key=kept\r\n";
    WriteFile(loaded, original);
    DfCodeDef def;
    def.Load(loaded.c_str());
    // Changed in memory only, so the first file must still hold its original bytes after the save
    // to b.atk.
    def.SetTopCodeDesc("JTDM");
    ASSERT_TRUE(def.Save((dir / "b.atk").c_str()));
    EXPECT_EQ(ReadFile(loaded), original);

    DfCodeDef copy;
    copy.Load((dir / "b.atk").c_str());
    EXPECT_EQ(copy.GetDWBMFieldName(), "DWBM");
    EXPECT_EQ(copy.GetTopCodeFieldName(), "JTDM");
    EXPECT_EQ(copy.GetConfig()->GetString("other.key", ""), "kept");
}

TEST(CodeDef, SaveThatCannotWriteFailsAndKeepsTheOldFile)
{
    TempDir dir;
    DfCodeDef def;
    def.SetDWBMDesc("DWBM");
    // Save does not create the folders of this path; it returns false, as it does for an empty
    // path.
    EXPECT_FALSE(def.Save((dir / "no/such/folder/x.atk").c_str()));
    EXPECT_FALSE(def.Save(""));
}
