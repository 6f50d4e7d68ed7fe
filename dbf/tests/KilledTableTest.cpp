// A keyed table whose process was killed after changing records and before
// Close: the saved index lacks what changed since, and opening the table
// rebuilds it, so that every live record is found by its key once.

#include "dbf/Database.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "DbfTestSupport.h"
#include "dbf/DbfFieldArray.h"

namespace {

// Both builds: the date in field 0 and the unit in field 1, the unit alone
// is the key.
std::vector<DBASE_FIELD> KilledTableFields()
{
    return {CDbfFieldArray::MakeField("P_DATE", 'C', 8, 0), CDbfFieldArray::MakeField("P_MAINCODE", 'C', 6, 0),
            CDbfFieldArray::MakeField("VAL", 'B', 8, 0)};
}

std::string KilledTableUnit(int n)
{
    char unit[8];
    std::snprintf(unit, sizeof unit, "U%05d", n);
    return unit;
}

bool KilledTableAdd(MnDatabase& table, int n)
{
    table.AddRecord("20240131", KilledTableUnit(n));
    table.SetKeyFields(KilledTableUnit(n));
    table.SetFieldValue(2, static_cast<double>(n));
    return table.Update();
}

// Runs work on the table in a child process and kills the child with
// SIGKILL once the work is done, before it closes the table.
void KilledTableRunAndKill(const std::string& folder, const std::function<bool(MnDatabase&)>& work)
{
    int done[2];
    ASSERT_EQ(::pipe(done), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(done[0]);
        MnDatabase table;
        char ok = table.Open(folder.c_str(), "K", nullptr) && work(table) ? 'y' : 'n';
        if (::write(done[1], &ok, 1) != 1)
            ::_exit(2);
        for (;;)
            ::pause();
    }
    ::close(done[1]);
    char ok = 0;
    ASSERT_EQ(::read(done[0], &ok, 1), 1);
    ::close(done[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_EQ(ok, 'y') << "the child's work failed";
}

struct KilledTableCase {
    const char* name;
    int closedUnits;  // units 1..n added and closed normally first
    std::function<bool(MnDatabase&)> work;
    std::vector<int> present;
    std::vector<int> absent;
};

TEST(KilledTableTest, OpenRebuildsTheIndexOfAKilledProcess)
{
    std::vector<int> all(5000);
    for (int i = 0; i < 5000; ++i)
        all[i] = i + 1;
    const std::vector<KilledTableCase> cases = {
        {"5,000 records added", 0,
         [](MnDatabase& table) {
             for (int n = 1; n <= 5000; ++n)
                 if (!KilledTableAdd(table, n))
                     return false;
             return true;
         },
         all, {}},
        {"records deleted and added", 10,
         [](MnDatabase& table) {
             for (int n : {2, 5, 10})
                 if (!table.Delete(KilledTableUnit(n)))
                     return false;
             return KilledTableAdd(table, 11) && KilledTableAdd(table, 12) && KilledTableAdd(table, 13);
         },
         {1, 3, 4, 6, 7, 8, 9, 11, 12, 13}, {2, 5, 10}},
    };
    for (const KilledTableCase& c : cases) {
        SCOPED_TRACE(c.name);
        DbfTest::TempFolder folder;
        const std::string path = folder.File("");
        {
            MnDatabase table;
            auto fields = KilledTableFields();
            ASSERT_TRUE(table.Create(path.c_str(), "K", fields.data(), static_cast<long>(fields.size()),
                                     {"P_MAINCODE"}, 1))
                << table.GetLastError();
            for (int n = 1; n <= c.closedUnits; ++n)
                ASSERT_TRUE(KilledTableAdd(table, n));
            ASSERT_TRUE(table.Close());
        }
        KilledTableRunAndKill(path, c.work);

        MnDatabase table;
        ASSERT_TRUE(table.Open(path.c_str(), "K", nullptr)) << table.GetLastError();
        EXPECT_NE(table.GetLastError().find("已重建索引"), std::string::npos) << table.GetLastError();
        EXPECT_EQ(table.GetUnitCount(), static_cast<int>(c.present.size()));
        for (int n : c.present) {
            ASSERT_TRUE(table.Find(KilledTableUnit(n).c_str())) << n;
            double value = 0;
            table.GetFieldValue(2, value);
            ASSERT_EQ(value, n);
        }
        for (int n : c.absent)
            EXPECT_FALSE(table.Find(KilledTableUnit(n).c_str())) << n;
        int live = 0;
        for (bool more = table.MoveFirst(); more; more = table.MoveNext())
            ++live;
        EXPECT_EQ(live, static_cast<int>(c.present.size())) << "nothing shown twice";
        // A new unit goes in after the rebuild, and a deleted one can come back.
        ASSERT_TRUE(KilledTableAdd(table, 6000));
        for (int n : c.absent)
            EXPECT_TRUE(KilledTableAdd(table, n)) << n;
        ASSERT_TRUE(table.Close());

        // The rebuilt index was saved: the next open has nothing to mend.
        ASSERT_TRUE(table.Open(path.c_str(), "K", nullptr));
        EXPECT_EQ(table.GetLastError(), "");
        EXPECT_EQ(table.GetUnitCount(), static_cast<int>(c.present.size() + c.absent.size() + 1));
    }
}

}  // namespace
