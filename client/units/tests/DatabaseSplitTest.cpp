#include <fstream>

#include <gtest/gtest.h>

#include "client/units/DatabaseSplit.h"
#include "client/document/tests/UnitsTestSupport.h"

using namespace UnitsTest;

namespace {

std::set<std::string> UnitsOf(const std::map<std::string, std::map<std::string, std::string>>& records)
{
    std::set<std::string> units;
    for (const auto& [key, fields] : records)
        units.insert(fields.at("P_MAINCODE"));
    return units;
}

}  // namespace

TEST(DatabaseSplit, ChosenUnitsAndTablesOfEveryPeriodGoToTheNewDatabase)
{
    OpenDemo demo;
    fs::create_directories(demo.Root() / "abc");
    std::vector<std::string> periods;
    for (const auto& entry : fs::directory_iterator(demo.Root()))
        if (entry.is_directory() && entry.path().filename() != "abc")
            periods.push_back(entry.path().filename().string());
    ASSERT_EQ(2u, periods.size());  // the demo's current and previous periods
    const fs::path attachment = demo.PeriodFolder() / "附件" / "110000";
    fs::create_directories(attachment);
    std::ofstream(attachment / "说明.txt") << "说明";

    DatabaseSplitRequest request;
    CFhDBFDatabase source(demo.demo.dir.string().c_str(), "演示数据");
    request.source = &source;
    request.taskFolder = demo.demo.dir.string();
    request.newName = "分离库";
    request.allTables = demo.doc.GetTables();
    request.chosenTables = {demo.Table("T01"), demo.Table("T03")};
    request.units = {"110000", "120000"};
    request.periods = demo.doc.GetTaskTimeManager();
    CountingProgress progress;
    EXPECT_EQ(3, CountSplitFolders(source));
    EXPECT_EQ(0, SplitDatabase(request, &progress));
    EXPECT_EQ(6, progress.steps);

    const std::set<std::string> chosen = {"110000", "120000"};
    for (const std::string& period : periods) {
        const fs::path folder = demo.Root("分离库") / period;
        EXPECT_EQ(chosen, UnitsOf(ReadRecords(folder, "T01"))) << period;
        EXPECT_TRUE(ReadRecords(folder, "T02").empty()) << period;
    }
    EXPECT_EQ(2u, ReadRecords(demo.PeriodFolder("分离库"), FloatSetName(demo.Table("T03"))).size());
    EXPECT_TRUE(fs::exists(demo.PeriodFolder("分离库") / "附件" / "110000" / "说明.txt"));
    EXPECT_FALSE(fs::exists(demo.Root("分离库") / "abc"));
}

TEST(DatabaseSplit, APeriodWhoseTablesCannotBeMadeIsCounted)
{
    OpenDemo demo;
    // A file where the new database's period folder would be.
    fs::create_directories(demo.Root("分离库"));
    std::ofstream(demo.Root("分离库") / demo.Period()) << "x";
    DatabaseSplitRequest request;
    CFhDBFDatabase source(demo.demo.dir.string().c_str(), "演示数据");
    request.source = &source;
    request.taskFolder = demo.demo.dir.string();
    request.newName = "分离库";
    request.allTables = demo.doc.GetTables();
    request.chosenTables = {demo.Table("T01")};
    request.units = {"110000"};
    request.periods = demo.doc.GetTaskTimeManager();
    EXPECT_EQ(1, SplitDatabase(request, nullptr));
}
