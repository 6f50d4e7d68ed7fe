/*
 * Covers task settings kept in a key=value file and the register that picks a period manager for a
 * task type. A DfFhTaskInfo gets its path and contents from init(), answers getters and setters
 * from memory, and reaches the disk again only through save(), so the round-trip tests read back
 * with a second object. Files hold GBK text while the getters return UTF-8, hence the conversions
 * on both sides. The register is one instance for the whole process, so what one test registers is
 * still there for the next.
 */
#include <algorithm>
#include <ctime>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/text/Text.h"
#include "report/task/DfFhTaskInfo.h"
#include "report/tasktime/MonthTaskTime.h"
#include "report/tasktime/OpNewTaskTimeManager.h"
#include "report/tasktime/QuarterTaskTime.h"
#include "report/tasktime/TaskTimeManagerRegister.h"
#include "report/tests/TestSupport.h"
#include "table/Properties.h"

using ReportTest::ReadFile;
using ReportTest::TempDir;
using ReportTest::WriteFile;

namespace {

// tm_year counts from 1900, so 105 means 2005. The year is taken in local time, like the periods
// themselves.
int ThisYear()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm.tm_year + 1900;
}

// Factories as a program registers them; each remembers the settings it was
// given.
template <class Manager>
class RecordingFactory : public OpNewTaskTimeManager {
public:
    // Only the first of the four settings comes from the task, with 1 when the key is absent; the
    // other three are fixed at 1. That is enough to show that the task's own settings reach the
    // manager.
    std::unique_ptr<CTaskTimeManager> create(const IProperties* settings) override
    {
        // Only the address is kept, to compare with the task's properties. It must not be followed
        // once that task is gone, because the factories are static and outlive it.
        m_settings = settings;
        return std::make_unique<Manager>(settings->GetInt("tasktime.daySubmitBegin", 1), 1, 1, 1);
    }
    const IProperties* m_settings = nullptr;
};

}  // namespace

TEST(TaskInfo, EveryKeyHasItsDefault)
{
    TempDir dir;
    DfFhTaskInfo info;
    // The file does not exist. init() still keeps the path, which getFullPath() returns below, and
    // leaves every key at its default.
    info.init((dir / "missing.kvt").c_str());
    EXPECT_EQ(info.getTaskID(), "");
    EXPECT_EQ(info.getName(), "");
    EXPECT_EQ(info.getDescription(), "");
    EXPECT_EQ(info.getTaskType(), "月报");
    EXPECT_EQ(info.getMajorVersion(), 1);
    EXPECT_EQ(info.getMinorVersion(), 0);
    EXPECT_EQ(info.getTaskClass(), 0);
    // The year has no fixed default: a task without task.year belongs to the current year.
    EXPECT_EQ(info.getYear(), ThisYear());
    EXPECT_EQ(info.getFlag(), 0u);
    // The counter hands out its present value and then advances, so a new task starts with 0.
    EXPECT_EQ(info.NextSeqVal(), 0);
    EXPECT_EQ(info.getFullPath(), dir / "missing.kvt");
}

TEST(TaskInfo, ReadsTheTaskInfoFile)
{
    TempDir dir;
    std::string path = dir / "t1.kvt";
    // The name is written with a space on either side and must come back trimmed. The flag is
    // stored as a signed number although the getter returns it unsigned.
    WriteFile(path, Text::Utf8ToGbk("task.id=CQDJ\r\ntask.name= 工业企业月报 \r\ntask.type=季报\r\n"
                                    "task.version.major=3\r\ntask.version.minor=2\r\ntask.flag=-2\r\n"
                                    "task.description=说明\r\ntask.classlevel=4\r\ntask.year=2004\r\n"));
    DfFhTaskInfo info;
    info.init(path.c_str());
    EXPECT_EQ(info.getTaskID(), "CQDJ");
    EXPECT_EQ(info.getName(), "工业企业月报");
    EXPECT_EQ(info.getTaskType(), "季报");
    EXPECT_EQ(info.getMajorVersion(), 3);
    EXPECT_EQ(info.getMinorVersion(), 2);
    // -2 read as 32 unsigned bits is 4294967294, or 0xFFFFFFFE.
    EXPECT_EQ(info.getFlag(), 0xFFFFFFFEu);
    EXPECT_EQ(info.getDescription(), "说明");
    EXPECT_EQ(info.getTaskClass(), 4);
    EXPECT_EQ(info.getYear(), 2004);
}

TEST(TaskInfo, BlankTaskTypeIsMonthly)
{
    TempDir dir;
    // An empty value, spaces, and a tab with a space all count as no type, just like the last
    // line, where the key is missing altogether. The same file is overwritten on each pass, so
    // each pass loads it into a new object.
    for (const char* line : {"task.type=\r\n", "task.type=   \r\n", "task.type=\t \r\n", "other=1\r\n"}) {
        WriteFile(dir / "t.kvt", line);
        DfFhTaskInfo info;
        info.init((dir / "t.kvt").c_str());
        EXPECT_EQ(info.getTaskType(), "月报") << line;
    }
}

TEST(TaskInfo, SettersAreSavedAndUnknownKeysKept)
{
    TempDir dir;
    std::string path = dir / "t1.kvt";
    // local.option has no accessor in this test. It stands for a key put there by hand, which a
    // save must not drop.
    WriteFile(path, "task.id=A\r\nlocal.option=keep me\r\n");
    DfFhTaskInfo info;
    info.init(path.c_str());
    info.setTaskID("B");
    info.setName("名称");
    info.setDescription("desc");
    info.setTaskType("年报");
    info.setMajorVersion(5);
    info.setMinorVersion(12);
    info.setTaskClass(2);
    info.setYear(2006);
    info.setFlag(0xFFFFFFFFu);
    // A set value can be read at once, before anything is saved.
    EXPECT_EQ(info.getMinorVersion(), 12);
    ASSERT_TRUE(info.save());

    // The file is GBK, so it is converted before it is compared with the UTF-8 literals.
    // task.sequence=0 must appear even though the file never had the key and no number was drawn,
    // because save() writes the counter too.
    std::string text = Text::GbkToUtf8(ReadFile(path));
    for (const char* line : {"task.version.minor=12\r\n", "task.flag=-1\r\n", "local.option=keep me\r\n",
                             "task.name=名称\r\n", "task.type=年报\r\n", "task.sequence=0\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    // A fresh object sees only what reached the disk; asking the first one again would merely
    // repeat its memory.
    DfFhTaskInfo again;
    again.init(path.c_str());
    EXPECT_EQ(again.getTaskID(), "B");
    EXPECT_EQ(again.getName(), "名称");
    EXPECT_EQ(again.getDescription(), "desc");
    EXPECT_EQ(again.getTaskType(), "年报");
    EXPECT_EQ(again.getMajorVersion(), 5);
    EXPECT_EQ(again.getMinorVersion(), 12);
    EXPECT_EQ(again.getTaskClass(), 2);
    EXPECT_EQ(again.getYear(), 2006);
    EXPECT_EQ(again.getFlag(), 0xFFFFFFFFu);
}

TEST(TaskInfo, FlagKeepsEveryBit)
{
    TempDir dir;
    std::string path = dir / "t.kvt";
    // The values sit around the sign bit, where a signed text form could lose something:
    // 0x80000000 is written as -2147483648 and 0x7FFFFFFF as 2147483647. The file does not exist
    // on the first pass, so save() also has to create it.
    for (std::uint32_t flag : {0xFFFFFFFFu, 0x80000000u, 0x80000001u, 0x7FFFFFFFu, 1u, 0u}) {
        DfFhTaskInfo info;
        info.init(path.c_str());
        info.setFlag(flag);
        ASSERT_TRUE(info.save());
        DfFhTaskInfo again;
        again.init(path.c_str());
        EXPECT_EQ(again.getFlag(), flag) << std::hex << flag;
    }
}

TEST(TaskInfo, SequenceCounter)
{
    TempDir dir;
    std::string path = dir / "t.kvt";
    WriteFile(path, "task.sequence=7\r\n");
    DfFhTaskInfo info;
    info.init(path.c_str());
    // Starting from 7, two draws return 7 and 8 and leave the counter at 9. Drawing alone does not
    // touch the stored setting, which is why the stream form still shows 7.
    EXPECT_EQ(info.NextSeqVal(), 7);
    EXPECT_EQ(info.NextSeqVal(), 8);

    // The stream form writes the settings as they are, without the counter.
    std::ostringstream stream;
    EXPECT_TRUE(info.save(stream));
    EXPECT_EQ(stream.str(), "task.sequence=7\r\n");

    // Saving to the file stores the advanced counter, so numbers already handed out are not given
    // again after a reload.
    ASSERT_TRUE(info.save());
    EXPECT_EQ(ReadFile(path), "task.sequence=9\r\n");
}

TEST(TaskInfo, SaveWithoutFileWritesNothing)
{
    // Without init() there is no path to write to, and save() reports that by returning false.
    DfFhTaskInfo info;
    info.setName("x");
    EXPECT_FALSE(info.save());

    TempDir dir;
    DfFhTaskInfo lost;
    // save() does not create a missing folder; it fails instead.
    lost.init((dir / "no-such-folder/t.kvt").c_str());
    lost.setName("x");
    EXPECT_FALSE(lost.save());
}

TEST(TaskInfo, PathOfTheTaskFolder)
{
    struct Case {
        const char* full;
        const char* folder;
    };
    // The folder is what stands before the last slash. Without a slash the whole name comes back,
    // and a file directly under the root gives an empty string. Only the path text matters here,
    // so none of these files has to exist.
    for (const Case& c : {Case{"/tasks/t1/t1.kvt", "/tasks/t1"}, Case{"t1.kvt", "t1.kvt"},
                          Case{"rel/t1.kvt", "rel"}, Case{"/t1.kvt", ""}}) {
        DfFhTaskInfo info;
        info.init(c.full);
        EXPECT_EQ(info.getFullPath(), c.full);
        EXPECT_EQ(info.getPath(), c.folder) << c.full;
    }
}

TEST(TaskInfo, CopiesHaveTheirOwnSettings)
{
    DfFhTaskInfo info;
    info.setName("a");
    // Both the copy constructor and the assignment below must duplicate the settings. If they
    // shared one properties object, renaming the copy would rename the original, and RemoveAll()
    // would empty both.
    DfFhTaskInfo copy(info);
    copy.setName("b");
    EXPECT_EQ(info.getName(), "a");
    info = copy;
    EXPECT_EQ(info.getName(), "b");
    info.getProperties()->RemoveAll();
    EXPECT_EQ(info.getName(), "");
    EXPECT_EQ(copy.getName(), "b");
}

TEST(TaskInfo, PeriodManagerComesFromTheFactoryOfTheType)
{
    // The register keeps the bare pointers it is given and outlives this test, so the factories
    // must be static.
    static RecordingFactory<CMonthTaskTimeManager> monthly;
    static RecordingFactory<CQuarterTaskTimeManager> quarterly;
    CTaskTimeManagerRegister* reg = CTaskTimeManagerRegister::getInstance();
    reg->registerDefaultTaskTimeManager("月报", &monthly);
    // Each default registration takes over as the default type, so the later one, 季报, wins. The
    // fallback at the end of this test depends on that order.
    reg->registerDefaultTaskTimeManager("季报", &quarterly);
    EXPECT_EQ(reg->getDefaultType(), "季报");

    TempDir dir;
    WriteFile(dir / "t.kvt", Text::Utf8ToGbk("task.type=月报\r\ntasktime.daySubmitBegin=10\r\n"));
    DfFhTaskInfo info;
    info.init((dir / "t.kvt").c_str());
    std::unique_ptr<CTaskTimeManager> manager = info.getTaskTimeManager();
    ASSERT_NE(dynamic_cast<CMonthTaskTimeManager*>(manager.get()), nullptr);
    // The factory is handed the task's own properties object, not a copy of it.
    EXPECT_EQ(monthly.m_settings, info.getProperties());
    // A month is submitted in the month after it: with daySubmitBegin=10, March 2005 opens for
    // submission on 10 April.
    EXPECT_EQ(manager->getTaskTime("200503")->getSubmitTime().Format("%Y-%m-%d"), "2005-04-10");

    // A type nobody registered gets the default type's factory.
    info.setTaskType("旬报");
    manager = info.getTaskTimeManager();
    EXPECT_NE(dynamic_cast<CQuarterTaskTimeManager*>(manager.get()), nullptr);
}

TEST(TaskTimeManagerRegister, DefaultTypeAndNameOrder)
{
    static RecordingFactory<CMonthTaskTimeManager> a;
    static RecordingFactory<CMonthTaskTimeManager> b;
    CTaskTimeManagerRegister* reg = CTaskTimeManagerRegister::getInstance();
    EXPECT_EQ(reg, CTaskTimeManagerRegister::getInstance());
    // This replaces whatever default an earlier test has left, so the checks below hold whether or
    // not other tests ran first.
    reg->registerDefaultTaskTimeManager("zz-default", &a);
    reg->registerTaskTimeManager("aa-plain", &b);
    EXPECT_EQ(reg->getDefaultType(), "zz-default");  // a plain registration keeps the default
    EXPECT_EQ(reg->getTaskTimeManager("aa-plain"), &b);
    // An unknown type is not an error and does not give null; it gets the factory of the default
    // type.
    EXPECT_EQ(reg->getTaskTimeManager("never registered"), &a);
    reg->registerTaskTimeManager("aa-plain", &a);  // replaces
    EXPECT_EQ(reg->getTaskTimeManager("aa-plain"), &a);

    CTaskTimeManagerRegister::FactoryMap all = reg->getAllTaskTimeManagers();
    // Only a lower bound is certain, because types registered by other tests of this process may
    // be in the map as well.
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all.begin()->first, "aa-plain");
    // The map must be ordered by GBK comparison. Should Chinese type names be present too, their
    // GBK bytes come after ASCII, so aa-plain stays first.
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](const auto& x, const auto& y) {
        return Text::GbkCompare(x.first, y.first) < 0;
    }));
}
