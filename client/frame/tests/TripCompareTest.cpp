// The trips' comparer itself: two copies of the demo's database that differ
// in one value give exactly that difference, named by table, unit, record
// and field with both values; equal copies give none.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/demo/DemoTask.h"
#include "client/frame/tests/TripCompare.h"
#include "dbf/Database.h"
#include "platform/testsupport/TestSupport.h"

namespace fs = std::filesystem;

namespace {

const std::set<std::string> kUnits{"100009", "110000", "120000", "130000"};

// The demo task twice: what left and what arrived.
struct TwoCopies {
    ZkTest::TempDir dir;
    fs::path sent = dir.path / "sent", arrived = dir.path / "arrived";
    std::vector<std::string> periods;

    TwoCopies()
    {
        std::string error;
        EXPECT_TRUE(QuarneDemo::MakeDemoTaskFolder(sent.string(), &error)) << error;
        fs::copy(sent, arrived, fs::copy_options::recursive);
        std::error_code ec;
        for (fs::directory_iterator it(sent / "演示数据", ec), end; !ec && it != end; it.increment(ec))
            if (it->is_directory() && !RoundTrip::TablesIn(it->path()).empty())
                periods.push_back(it->path().filename().string());
        std::sort(periods.begin(), periods.end());
        EXPECT_FALSE(periods.empty());
    }

    std::vector<std::string> Differences() const
    {
        return RoundTrip::CompareDatabases(sent / "演示数据", arrived / "演示数据", "FM", periods, kUnits);
    }

    // Changes the field of the first record of the unit in the received
    // table (of the current period, or the cover when period is empty).
    void Change(const std::string& period, const std::string& table, const std::string& unit, const std::string& field,
                const std::function<bool(MnDatabase&, int)>& write) const
    {
        MnDatabase dbf;
        ASSERT_TRUE(dbf.Open((arrived / "演示数据" / period).string().c_str(), table.c_str())) << table;
        const int at = dbf.GetFieldOrderFromName(field);
        ASSERT_GE(at, 0) << field;
        bool changed = false;
        for (bool more = dbf.MoveFirst(); more && !dbf.IsEOF() && !changed; more = dbf.MoveNext()) {
            std::string code;
            (void)dbf.GetFieldValue(1, code);
            if (code == unit)
                changed = dbf.Edit() && write(dbf, at) && dbf.Update();
        }
        EXPECT_TRUE(changed) << table << " " << unit << " " << field;
        ASSERT_TRUE(dbf.Close());
    }
};

TEST(TripCompare, EqualCopiesDifferInNothing)
{
    TwoCopies copies;
    const std::vector<std::string> differences = copies.Differences();
    EXPECT_TRUE(differences.empty()) << RoundTrip::Lines(differences);
}

// One value changed by hand in the received copy: exactly one line, the
// value's place and both values.
TEST(TripCompare, OneChangedValueIsExactlyOneDifference)
{
    struct Case {
        const char* what;
        bool cover;
        const char* table;
        const char* unit;
        const char* field;
        std::function<bool(MnDatabase&, int)> write;
        const char* expected;  // after "<period>/"
    };
    const auto number = [](double value) { return [value](MnDatabase& dbf, int at) { return dbf.SetFieldValue(at, value); }; };
    const auto text = [](const char* value) {
        return [value](MnDatabase& dbf, int at) { return dbf.SetFieldValue(at, std::string(value)); };
    };
    // A record's period is kept with it and written into P_DATE at every
    // write.
    const auto period = [](const char* value) {
        return [value](MnDatabase& dbf, int) {
            dbf.Date() = value;
            return true;
        };
    };
    const Case cases[] = {
        {"a figure", false, "T01", "110000", "B1", number(4321.5),
         "T01 unit 110000 record 110000 field B1: sent 100, arrived 4321.5"},
        {"a float row's figure", false, "T03_Float2", "110000", "YGZ", number(5000.01),
         "T03_Float2 unit 110000 record 110000|000000001 field YGZ: sent 5000, arrived 5000.01"},
        {"a text", true, "FM", "120000", "DWMC", text("第二分公司改"),
         "FM unit 120000 record 120000 field DWMC: sent \"第二分公司\", arrived \"第二分公司改\""},
        {"a date", false, "T02", "130000", "P_DATE", period("20250131"),
         "T02 unit 130000 record 130000 field P_DATE: sent \"\", arrived \"20250131\""},
        // A day that does not exist cannot be read as a date.
        {"a date that is none", false, "T02", "130000", "P_DATE", period("20250230"),
         "T02 unit 130000 record 130000 field P_DATE: sent \"\", arrived unreadable 'C' field \"20250230\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwoCopies copies;
        copies.Change(c.cover ? "" : copies.periods.back(), c.table, c.unit, c.field, c.write);
        const std::vector<std::string> differences = copies.Differences();
        EXPECT_EQ(differences.size(), 1u) << RoundTrip::Lines(differences);
        if (differences.size() != 1u)
            continue;
        EXPECT_EQ(differences[0], (c.cover ? "" : copies.periods.back() + "/") + c.expected);
    }
}

}  // namespace
