/*
 * Checks the registrations made at program start and the managers that come out of them. ManagerOf
 * takes the full way, from a settings text through a task info file to the manager, and serves the
 * tests of kind and window dates. The last test calls the factories directly with a property set
 * that records its reads. No test registers anything itself; they rely on the static factories
 * linked into the program.
 */
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/tasktime/TaskTimeManagerFactories.h"
#include "platform/text/Text.h"
#include "report/task/DfFhTaskInfo.h"
#include "report/tasktime/DailyTaskTime.h"
#include "report/tasktime/MonthTaskTime.h"
#include "report/tasktime/OnceTaskTime.h"
#include "report/tasktime/QuarterTaskTime.h"
#include "report/tasktime/TaskTimeManagerRegister.h"
#include "report/tasktime/YearTaskTime.h"
#include "table/IProperties.h"
#include "table/Properties.h"
#include "platform/testsupport/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// An initialiser at namespace scope runs before main starts the tests, so the local times they
// format are in one known zone on every machine.
[[maybe_unused]] const bool kShanghai = [] {
    ::setenv("TZ", "Asia/Shanghai", 1);
    ::tzset();
    return true;
}();

std::string Day(const CTime& t)
{
    return t.Format("%Y-%m-%d %H:%M");
}

// The manager the client gives a task with these settings.
std::unique_ptr<CTaskTimeManager> ManagerOf(const std::string& settings)
{
    ZkTest::TempDir dir;
    // Task files are GBK, so the UTF-8 literals of this source are converted before they are
    // written.
    ZkTest::WriteFile(dir / "t.kvt", Text::Utf8ToGbk(settings));
    DfFhTaskInfo info;
    info.init((dir / "t.kvt").c_str());
    // The info object and the folder end with this call; the caller owns the manager and uses it
    // after both are gone.
    return info.getTaskTimeManager();
}

// Reads every key and counts the reads, to show which factory reads what.
class CountingProperties : public Properties {
public:
    int GetInt(const std::string& key, int def) const override
    {
        // The key is noted before the lookup, so a key that is absent is recorded too.
        m_keys.push_back(key);
        return Properties::GetInt(key, def);
    }
    // Mutable because GetInt is const and still has to record.
    mutable std::vector<std::string> m_keys;
};

}  // namespace

TEST(ClientTaskTimes, RegisteredAtStartUp)
{
    CTaskTimeManagerRegister* reg = CTaskTimeManagerRegister::getInstance();
    EXPECT_EQ(reg->getDefaultType(), "季报");
    std::vector<std::string> names;
    for (const auto& [name, factory] : reg->getAllTaskTimeManagers()) {
        names.push_back(name);
        EXPECT_NE(factory, nullptr);
    }
    // GBK order of the names.
    EXPECT_EQ(names, (std::vector<std::string>{"季报", "年报", "日报", "一次性任务", "月报"}));
    EXPECT_NE(dynamic_cast<OpNewMonthTaskTimeManager*>(reg->getTaskTimeManager("月报")), nullptr);
    // "旬报" is not registered, so the register answers with the factory of the default type instead
    // of null.
    EXPECT_NE(dynamic_cast<OpNewQuarterTaskTimeManager*>(reg->getTaskTimeManager("旬报")), nullptr);
}

TEST(ClientTaskTimes, TaskTypeSelectsTheKind)
{
    struct Case {
        const char* settings;
        // A reference, because type_info objects cannot be copied; typeid results live until the
        // program ends.
        const std::type_info& kind;
    };
    const Case cases[] = {
        {"task.type=日报\r\n", typeid(CDailyTaskTimeManager)},
        {"task.type=月报\r\n", typeid(CMonthTaskTimeManager)},
        {"", typeid(CMonthTaskTimeManager)},  // no type is "月报"
        {"task.type= \r\n", typeid(CMonthTaskTimeManager)},
        {"task.type=季报\r\n", typeid(CQuarterTaskTimeManager)},
        {"task.type=年报\r\n", typeid(CYearTaskTimeManager)},
        {"task.type=一次性任务\r\n", typeid(COnceTaskTimeManager)},
        {"task.type=周报\r\n", typeid(CQuarterTaskTimeManager)},  // none of the five: the default
    };
    for (const Case& c : cases) {
        std::unique_ptr<CTaskTimeManager> manager = ManagerOf(c.settings);
        ASSERT_NE(manager, nullptr) << c.settings;
        // Dereferencing the pointer gives the dynamic type, so the exact class is compared and a
        // derived one would not pass.
        EXPECT_EQ(typeid(*manager), c.kind) << c.settings;
    }
}

TEST(ClientTaskTimes, WindowsFollowTheSettings)
{
    auto monthly = ManagerOf("task.type=月报\r\ntasktime.daySubmitBegin=10\r\ntasktime.daySubmitEnd=20\r\n"
                             "tasktime.dayAttentionBegin=5\r\ntasktime.dayAttentionEnd=25\r\n");
    // The windows of a month lie in the month after it: March 2005 with submission begin 10 opens
    // on 10 April.
    auto march = monthly->getTaskTime("200503");
    EXPECT_EQ(Day(march->getSubmitTime()), "2005-04-10 00:00");
    EXPECT_EQ(Day(march->getSubmitEndTime()), "2005-04-20 00:00");
    EXPECT_EQ(Day(march->getAttentionTime()), "2005-04-05 00:00");
    EXPECT_EQ(Day(march->getAttentionEndTime()), "2005-04-25 00:00");

    // No keys: every window opens and closes on day 1.
    auto plain = ManagerOf("task.type=月报\r\n")->getTaskTime("200503");
    EXPECT_EQ(Day(plain->getSubmitTime()), "2005-04-01 00:00");
    EXPECT_EQ(Day(plain->getAttentionEndTime()), "2005-04-01 00:00");

    // The day key is set to 30 as a decoy: the daily kind must ignore it and open at hour 8 of the
    // day itself.
    auto daily = ManagerOf("task.type=日报\r\ntasktime.hourSubmitBegin=8\r\ntasktime.hourSubmitEnd=17\r\n"
                           "tasktime.daySubmitBegin=30\r\n")
                     ->getTaskTime("20050305");
    EXPECT_EQ(Day(daily->getSubmitTime()), "2005-03-05 08:00");
    EXPECT_EQ(Day(daily->getSubmitEndTime()), "2005-03-05 17:00");
    // The attention keys are absent, so the default 1 applies and gives one o'clock.
    EXPECT_EQ(Day(daily->getAttentionTime()), "2005-03-05 01:00");

    // "20054" is the fourth quarter of 2005, so its windows fall in January 2006, the first month
    // after it.
    auto quarter = ManagerOf("task.type=季报\r\ntasktime.daySubmitBegin=10\r\ntasktime.daySubmitEnd=20\r\n")
                       ->getTaskTime("20054");
    EXPECT_EQ(Day(quarter->getSubmitTime()), "2006-01-10 00:00");
    EXPECT_EQ(Day(quarter->getSubmitEndTime()), "2006-01-20 00:00");

    auto year = ManagerOf("task.type=年报\r\ntasktime.daySubmitBegin=31\r\ntasktime.hourSubmitBegin=5\r\n")
                    ->getTaskTime("2005");
    // For the yearly kind the window lies in the year itself, and day 31 gives 1 February, not 31
    // January. The hour key has no effect, so the time stays 00:00.
    EXPECT_EQ(Day(year->getSubmitTime()), "2005-02-01 00:00");
}

TEST(ClientTaskTimes, FactoriesReadTheirOwnKeys)
{
    struct Case {
        const char* type;
        std::vector<std::string> keys;
    };
    const std::vector<std::string> hours{"tasktime.hourSubmitBegin", "tasktime.hourSubmitEnd",
                                         "tasktime.hourAttentionBegin", "tasktime.hourAttentionEnd"};
    const std::vector<std::string> days{"tasktime.daySubmitBegin", "tasktime.daySubmitEnd",
                                        "tasktime.dayAttentionBegin", "tasktime.dayAttentionEnd"};
    const Case cases[] = {{"日报", hours}, {"月报", days}, {"季报", days}, {"年报", days}, {"一次性任务", {}}};
    for (const Case& c : cases) {
        CountingProperties settings;
        // Going to the factory directly bypasses the task info file, so the recorded reads are
        // those of create alone.
        auto manager = CTaskTimeManagerRegister::getInstance()->getTaskTimeManager(c.type)->create(&settings);
        ASSERT_NE(manager, nullptr) << c.type;
        // Comparing whole vectors checks the order as well, and fails on a key read twice or one
        // that belongs to another kind.
        EXPECT_EQ(settings.m_keys, c.keys) << c.type;
    }
}
