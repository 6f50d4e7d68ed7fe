#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "client/units/CombineMethod.h"
#include "client/units/DBFMergeJob.h"
#include "client/document/UnitMergeChoices.h"
#include "client/document/tests/UnitsTestSupport.h"
#include "platform/testsupport/TestSupport.h"

using namespace UnitsTest;

namespace {

// The demo database merged into a target database of the same task.
struct MergeFixture {
    OpenDemo demo;
    UnitMergeChoices choices;
    std::string t01Field;  // 货币资金 期末数

    MergeFixture() { t01Field = demo.Table("T01")->GetCellDBFieldName(1, 2); }

    bool Merge(const std::string& source, const std::string& target, CountingProgress* progress = nullptr)
    {
        DBFMergeJob job((demo.demo.dir / source).string(), (demo.demo.dir / target).string(), &demo.doc, &choices);
        job.m_pTaskTime = demo.doc.GetCurTaskTime();
        job.m_vecTableIDs = {"T01", "T03"};
        return job.CombineDatabases(progress);
    }
    void Decide(const std::string& unit, int decision, const std::string& newCode = "")
    {
        choices.m_mapUnits[unit] = LoadUnitRecord{"", decision, newCode};
    }
    void TableMethod(const char* id, int method)
    {
        CTable* table = demo.Table(id);
        choices.m_mapTableLoadMethod[MakeTableKey(table->GetTableName(), table->GetTableID())] = method;
    }
    std::map<std::string, std::map<std::string, std::string>> Rows(const char* db, const char* id)
    {
        return ReadRecords(demo.PeriodFolder(db), id);
    }
    std::map<std::string, std::map<std::string, std::string>> Float(const char* db)
    {
        return ReadRecords(demo.PeriodFolder(db), FloatSetName(demo.Table("T03")));
    }
};

}  // namespace

TEST(DatabaseMerge, NewUnitsArriveWholeWithFloatRowsNumberedFromOne)
{
    MergeFixture f;
    CountingProgress progress;
    RecordingMessageSink sink;
    ASSERT_TRUE(f.Merge("演示数据", "合并库", &progress));
    EXPECT_TRUE(sink.Texts().empty());
    EXPECT_EQ(4, progress.steps);  // cover, attachments, T01, T03
    EXPECT_EQ((std::vector<std::string>{"100009", "110000", "120000", "130000"}),
              Keys(ReadRecords(f.demo.Root("合并库"), "FM")));
    EXPECT_EQ(ReadRecords(f.demo.Root(), "FM"), ReadRecords(f.demo.Root("合并库"), "FM"));
    EXPECT_EQ(f.Rows("演示数据", "T01"), f.Rows("合并库", "T01"));
    const auto rows = f.Float("合并库");
    EXPECT_EQ((std::vector<std::string>{"110000000000001", "110000000000002"}), Keys(rows));
    EXPECT_EQ("000000002", rows.at("110000000000002").at("P_FLOAT"));
    EXPECT_EQ("职工乙", rows.at("110000000000002").at("XM"));
    // T02 is not listed: the new database has it empty.
    EXPECT_TRUE(f.Rows("合并库", "T02").empty());
}

TEST(DatabaseMerge, ExistingUnitsFollowTheirDecisionAndTheTableMethod)
{
    struct Case {
        const char* what;
        int decision, t01Method, t03Method;
        const char* cash;                       // 110000's 货币资金 期末数 afterwards
        std::vector<std::string> staffKeys;     // 110000's float rows afterwards
    };
    // Source 100, target 7 after the edits below; the target has one float
    // row more (000000003) than the source.
    const std::vector<Case> cases = {
        {"merge adds the numbers, float rows continue", 1, kLoadMerge, kLoadMerge, "107",
         {"110000000000001", "110000000000002", "110000000000003", "110000000000004", "110000000000005"}},
        {"override replaces, float rows renumbered", 1, kLoadOverride, kLoadOverride, "100",
         {"110000000000001", "110000000000002"}},
        {"ignore leaves the table", 1, kLoadIgnore, kLoadIgnore, "7",
         {"110000000000001", "110000000000002", "110000000000003"}},
        {"not taken in", 0, kLoadMerge, kLoadMerge, "7",
         {"110000000000001", "110000000000002", "110000000000003"}},
    };
    for (const Case& c : cases) {
        MergeFixture f;
        f.demo.CopyDatabase("目标");
        ASSERT_TRUE(SetField(f.demo.PeriodFolder("目标"), "T01", "110000", f.t01Field.c_str(), 7.0));
        ASSERT_TRUE(SetField(f.demo.Root("目标"), "FM", "110000", "DWMC", "目标名称"));
        {
            MnDatabase rows;
            ASSERT_TRUE(rows.Open(f.demo.PeriodFolder("目标").string().c_str(), FloatSetName(f.demo.Table("T03")).c_str()));
            ASSERT_TRUE(rows.AddRecord("", "110000"));
            rows.SetKeyFields("110000000000003");
            ASSERT_TRUE(rows.Update());
            ASSERT_TRUE(rows.Close());
        }
        for (const char* unit : {"100009", "110000", "120000", "130000"})
            f.Decide(unit, c.decision);
        f.TableMethod("FM", kLoadIgnore);
        f.TableMethod("T01", c.t01Method);
        f.TableMethod("T03", c.t03Method);
        ASSERT_TRUE(SetField(f.demo.PeriodFolder(), "T01", "110000", f.t01Field.c_str(), 100.0));
        ASSERT_TRUE(f.Merge("演示数据", "目标")) << c.what;
        const auto t01 = f.Rows("目标", "T01");
        EXPECT_EQ(c.cash, t01.at("110000").at(f.t01Field)) << c.what;
        std::vector<std::string> staff;
        for (const std::string& key : Keys(f.Float("目标")))
            if (key.rfind("110000", 0) == 0)
                staff.push_back(key);
        EXPECT_EQ(c.staffKeys, staff) << c.what;
        // The cover's text is the target's, whatever the numbers did.
        EXPECT_EQ("目标名称", ReadRecords(f.demo.Root("目标"), "FM").at("110000").at("DWMC")) << c.what;
    }
}

TEST(DatabaseMerge, AUnitUnderItsTemporaryKeyGetsItsOwnCoverRecordAndRows)
{
    MergeFixture f;
    f.demo.CopyDatabase("目标");
    for (const char* unit : {"100009", "120000", "130000"})
        f.Decide(unit, 0);
    f.Decide("110000", 2, "##0010");
    ASSERT_TRUE(f.Merge("演示数据", "目标"));
    const auto cover = ReadRecords(f.demo.Root("目标"), "FM");
    ASSERT_EQ(1u, cover.count("##0010"));
    EXPECT_EQ("##001", cover.at("##0010").at("DWDM"));
    EXPECT_EQ("第一分公司", cover.at("##0010").at("DWMC"));
    EXPECT_EQ(1u, f.Rows("目标", "T01").count("##0010"));
    const auto rows = f.Float("目标");
    EXPECT_EQ(1u, rows.count("##0010000000001"));
    EXPECT_EQ(1u, rows.count("##0010000000002"));
    EXPECT_EQ(2u + 2u, rows.size());
}

TEST(DatabaseMerge, FloatRowCodesTheDictionaryDoesNotKnowAreBlanked)
{
    MergeFixture f;
    ASSERT_TRUE(SetField(f.demo.PeriodFolder(), FloatSetName(f.demo.Table("T03")), "110000000000001", "XB", "3"));
    ASSERT_TRUE(f.Merge("演示数据", "合并库"));
    const auto rows = f.Float("合并库");
    EXPECT_EQ("", rows.at("110000000000001").at("XB"));
    EXPECT_EQ("2", rows.at("110000000000002").at("XB"));
}

TEST(DatabaseMerge, ADatabaseSpeltTwoWaysIsItselfAndOnlyStepsTheProgress)
{
    MergeFixture f;
    const auto before = f.Rows("演示数据", "T01");
    fs::create_directories(f.demo.demo.dir / "a");
    for (const char* spelling : {"演示数据", "a/../演示数据"}) {
        CountingProgress progress;
        ASSERT_TRUE(f.Merge("演示数据", spelling, &progress));
        EXPECT_EQ(2, progress.steps) << spelling;
    }
    EXPECT_EQ(before, f.Rows("演示数据", "T01"));
    EXPECT_EQ(2u, f.Float("演示数据").size());
}

TEST(DatabaseMerge, AMissingSourceCoverEndsSilentlyAndAnUnmakeableTargetSaysSo)
{
    MergeFixture f;
    RecordingMessageSink sink;
    EXPECT_FALSE(f.Merge("没有", "合并库"));
    EXPECT_TRUE(sink.Texts().empty());
    EXPECT_FALSE(fs::exists(f.demo.Root("合并库")));
    // A file where the target's folder would be.
    std::ofstream(f.demo.Root("文件")) << "x";
    EXPECT_FALSE(f.Merge("演示数据", "文件"));
    EXPECT_EQ((std::vector<std::string>{"合并数据出错"}), sink.Texts());
}

TEST(DatabaseMerge, AttachmentsTravelAsTheirUnitIsDecided)
{
    MergeFixture f;
    f.demo.CopyDatabase("目标");
    const fs::path from = f.demo.PeriodFolder() / "附件";
    const fs::path into = f.demo.PeriodFolder("目标") / "附件";
    for (const char* unit : {"110000", "120000", "130000"}) {
        fs::create_directories(from / unit);
        std::ofstream(from / unit / "说明.txt") << "source " << unit;
    }
    fs::create_directories(into / "130000");
    std::ofstream(into / "130000" / "说明.txt") << "target";
    fs::remove_all(into / "110000");
    fs::remove_all(into / "120000");
    f.Decide("110000", 0);
    f.Decide("120000", 2, "##0010");
    f.Decide("130000", 1);
    ASSERT_TRUE(f.Merge("演示数据", "目标"));
    EXPECT_FALSE(fs::exists(into / "110000"));
    EXPECT_FALSE(fs::exists(into / "120000"));
    std::string text;
    std::ifstream(into / "##0010" / "说明.txt") >> text;
    EXPECT_EQ("source", text);
    std::getline(std::ifstream(into / "130000" / "说明.txt"), text);
    EXPECT_EQ("target", text);
}

TEST(DatabaseMerge, FloatRowsContinueOnlyAfterNineDigitNumbersAndNeverPastThem)
{
    struct Case {
        std::vector<std::string> targetKeys;  // 110000's rows in the target before the merge
        std::vector<std::string> added;       // what the merge adds
    };
    const std::vector<Case> cases = {
        // A key that does not end in nine digits counts as no number.
        {{"110000ABCDEFGHI", "110000000000004"}, {"110000000000005", "110000000000006"}},
        // Past 999999999 a row has no number: nothing is written.
        {{"110000999999999"}, {}},
    };
    for (const Case& c : cases) {
        MergeFixture f;
        f.demo.CopyDatabase("目标");
        const fs::path folder = f.demo.PeriodFolder("目标");
        const std::string rows = FloatSetName(f.demo.Table("T03"));
        {
            MnDatabase table;
            ASSERT_TRUE(table.Open(folder.string().c_str(), rows.c_str()));
            ASSERT_TRUE(table.DeleteAll("110000"));
            for (const std::string& key : c.targetKeys) {
                ASSERT_TRUE(table.AddRecord("", "110000"));
                table.SetKeyFields(key);
                ASSERT_TRUE(table.Update()) << key;
            }
            ASSERT_TRUE(table.Close());
        }
        for (const char* unit : {"100009", "110000", "120000", "130000"})
            f.Decide(unit, 1);
        f.TableMethod("T03", kLoadMerge);
        f.TableMethod("FM", kLoadIgnore);
        f.TableMethod("T01", kLoadIgnore);
        ASSERT_TRUE(f.Merge("演示数据", "目标"));
        std::vector<std::string> expected = c.targetKeys;
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        std::sort(expected.begin(), expected.end());
        std::vector<std::string> keys;
        for (const std::string& key : Keys(ReadRecords(folder, rows)))
            if (key.rfind("110000", 0) == 0)
                keys.push_back(key);
        EXPECT_EQ(expected, keys);
    }
}

TEST(DatabaseMerge, AnAttachmentThatCannotBeCopiedWholeFailsTheMergeAndLeavesNoPart)
{
    MergeFixture f;
    f.demo.CopyDatabase("目标");
    const fs::path from = f.demo.PeriodFolder() / "附件" / "110000";
    const fs::path into = f.demo.PeriodFolder("目标") / "附件" / "110000";
    fs::create_directories(from);
    fs::remove_all(into);
    const std::string big(1024 * 1024, 'a');
    std::ofstream(from / "大.bin", std::ios::binary) << big;

    // The copy runs in a child whose files may not grow past 256 KiB.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{256 * 1024, 256 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        RecordingMessageSink sink;
        const bool merged = f.Merge("演示数据", "目标");
        const std::string expected = "拷贝附件" + (into / "大.bin").string() + "失败!\n" + std::strerror(EFBIG);
        ::_exit(!merged && sink.Texts() == std::vector<std::string>{expected} ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the failure was not reported with its file";
    // No part of the file, and nothing that a later merge would take for it.
    const auto names = [](const fs::path& folder) {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder))
            found.insert(entry.path().filename().string());
        return found;
    };
    for (const std::string& name : names(into))
        EXPECT_TRUE(name != "大.bin" && name[0] != '.') << name;

    // What a copy killed before its rename leaves goes with the next copy.
    std::ofstream(into / ".大.bin.Ab12Cd") << "part";
    RecordingMessageSink sink;
    ASSERT_TRUE(f.Merge("演示数据", "目标"));
    EXPECT_TRUE(sink.Texts().empty());
    std::ifstream copied(into / "大.bin", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), big);
    EXPECT_EQ(names(into), names(from));
}

// A receipt that the disk stops midway: the target's rows end as writes one
// at a time that met the same full disk leave them, byte for byte, and its
// index agrees with them. The rows are some megabytes, more than one block
// of the merge's writes, so the disk refuses a block with rows after it.
TEST(DatabaseMerge, ADiskThatFillsUpMidwayLeavesTheTargetAsWritesOneAtATime)
{
    constexpr int kRows = 70000;
    MergeFixture f;
    for (const char* copy : {"来源", "目标", "参照"})
        f.demo.CopyDatabase(copy);
    const std::string rows = FloatSetName(f.demo.Table("T03"));
    const std::string source = f.demo.PeriodFolder("来源").string();
    {
        MnDatabase table;
        ASSERT_TRUE(table.Open(source.c_str(), rows.c_str()));
        ASSERT_TRUE(table.DeleteAll("110000"));
        ASSERT_TRUE(table.Close());
    }
    ASSERT_TRUE(AppendStaffRows(source, rows, "110000", 1, kRows));
    const auto dbfOf = [&](const char* db) {
        for (const auto& entry : fs::directory_iterator(f.demo.PeriodFolder(db)))
            if (entry.path().filename().string().rfind(rows, 0) == 0 && entry.path().extension() == ".dbf")
                return entry.path();
        ADD_FAILURE() << "no file of " << rows << " in " << db;
        return fs::path();
    };
    const std::uintmax_t before = fs::file_size(dbfOf("目标"));
    const std::uintmax_t sourceBytes = fs::file_size(dbfOf("来源"));
    ASSERT_GT(sourceBytes, before + (std::uintmax_t{3} << 20));

    // Both ways run in a child whose files may not grow past the old size and
    // about half the new rows.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlim_t bytes = before + (sourceBytes - before) / 2 + 777;
        rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        RecordingMessageSink sink;
        (void)f.Merge("来源", "目标");
        MnDatabase from, into;
        if (!from.Open(source.c_str(), rows.c_str()) ||
            !into.Open(f.demo.PeriodFolder("参照").string().c_str(), rows.c_str()))
            ::_exit(2);
        CombineState state;
        state.unit = "110000";
        state.highestRow = 2;  // the demo's two rows of the unit
        state.fieldMap = MapFieldsByName(from, into);
        FloatDBFMergeCombineMethod append;
        for (bool more = from.MoveFirst(); more && !from.IsEOF(); more = from.MoveNext())
            (void)append.Combine(from, into, f.choices, state);
        ::_exit(from.Close() && into.Close() ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    EXPECT_EQ(ZkTest::ReadFile(dbfOf("参照").string()), ZkTest::ReadFile(dbfOf("目标").string()));
    MnDatabase merged;
    ASSERT_TRUE(merged.Open(f.demo.PeriodFolder("目标").string().c_str(), rows.c_str()));
    EXPECT_TRUE(merged.GetLastError().empty()) << "the index disagrees with the rows: " << merged.GetLastError();
    int walked = 0, last = 0;
    for (bool more = merged.MoveFirst(); more && !merged.IsEOF(); more = merged.MoveNext()) {
        ++walked;
        const std::string key = merged.Key();
        const int number = std::stoi(key.substr(6));
        if (number > 2) {
            EXPECT_EQ(number, last + 1) << key;
            std::string name;
            EXPECT_TRUE(merged.GetFieldValue(merged.GetFieldIndex("XM"), name));
            EXPECT_EQ("职工" + std::to_string(number - 2), name) << key;
        }
        last = number;
    }
    EXPECT_GT(walked, 2 + kRows / 4);
    EXPECT_LT(walked, 2 + kRows);
    ASSERT_TRUE(merged.Close());
}
