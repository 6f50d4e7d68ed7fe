#pragma once

// The TB tests' task: the demo task opened in data entry from a fresh
// folder, with the demo's TB settings, the test scramble constants in the
// global settings and both TB settings files saving into a folder of the
// test. The conversion dialog answers OK unless a test scripts it.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/document/QuorbinDoc.h"
#include "client/document/tests/TaskDocumentSupport.h"
#include "client/exchange/tb/DlgToTB.h"
#include "client/exchange/tb/TbDiskDrive.h"
#include "client/exchange/tb/tests/TbBytes.h"
#include "client/exchange/tests/ExchangeTestApp.h"
#include "common/config/Config.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "report/tasktime/TaskTime.h"

namespace TbTest {

inline int PressOk(CDlgToTB& dialog)
{
    return dialog.OnOK() ? IDOK : IDCANCEL;
}

struct TbDemo {
    bool app = (ExchangeTestApp(), true);
    DocTest::DemoFolder folder;
    DocTest::RecordingHost host;
    RecordingMessageSink messages;
    CQuorbinDoc doc;
    ZkTest::TempDir out;

    explicit TbDemo(bool constants = true)
    {
        if (constants)
            SetTestConstants(host.settings);
        doc.SetHost(&host);
        EXPECT_TRUE(doc.OnOpenTask(folder.Task()));
        EXPECT_EQ(doc.EnterDataMode(doc.GetMode()), 1);
        for (const char* file : {"tbconfig.properties", "tbfconfig.properties"})
            Set(file, "path", out.path.string());
        messages.Clear();
        CDlgToTB::s_pRunner = &PressOk;
    }
    ~TbDemo() { CDlgToTB::s_pRunner = nullptr; }

    void Set(const char* file, const std::string& key, const std::string& value)
    {
        Config settings;
        settings.Attach(folder.File(file).c_str());
        settings.SetString(key, value.c_str());
        EXPECT_TRUE(settings.Save());
    }
    // The data file's name for the current period of the monthly demo.
    std::string DataFileName() const
    {
        const CTaskTime* time = doc.GetCurTaskTime();
        const char* months[] = {"", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "a", "b"};
        return Format("演示数据.%02d%s", time->getYear() % 100, months[time->getMonth()]);
    }
    std::string Month() const { return Format("%02d", doc.GetCurTaskTime()->getMonth()); }
    std::int32_t Key() const { return 12345600 + '0' + doc.GetCurTaskTime()->getYear() % 10; }
    std::string Year() const { return Format("%04d", doc.GetCurTaskTime()->getYear()); }
    std::vector<std::string> Files(const std::string& dir) const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Disks that are folders: the drive's mount folder holds the disk in the
// drive; each check after the first takes the disk out (its files go to
// the next of the disk folders) and puts an empty one in.
class FakeDrive : public ITbDiskDrive {
public:
    FakeDrive(std::string root, std::vector<std::string> disks, std::uint64_t capacity)
        : m_root(std::move(root)), m_disks(std::move(disks)), m_capacity(capacity)
    {
    }
    bool IsPresent(const std::string& root) override
    {
        EXPECT_EQ(std::filesystem::weakly_canonical(root), std::filesystem::weakly_canonical(m_root));
        if (m_checks++ > 0 && m_present && !m_disks.empty())
            Eject();
        return m_present;
    }
    std::uint64_t FreeBytes(const std::string&) override { return m_free ? m_free : m_capacity + 2048; }
    std::uint64_t Capacity() const override { return m_capacity; }
    // The disk in the drive goes to the next disk folder.
    void Eject()
    {
        ASSERT_LT(m_ejected, m_disks.size());
        for (const auto& entry : std::filesystem::directory_iterator(m_root))
            std::filesystem::rename(entry.path(), std::filesystem::path(m_disks[m_ejected]) / entry.path().filename());
        ++m_ejected;
    }
    bool m_present = true;
    std::uint64_t m_free = 0;

private:
    std::string m_root;
    std::vector<std::string> m_disks;
    std::uint64_t m_capacity;
    int m_checks = 0;
    std::size_t m_ejected = 0;
};

// A floppy drive of the settings and the folders of its disks: the TB
// settings file saves onto the drive.
struct FloppySet {
    ZkTest::TempDir dir;
    std::string root = dir.File("floppy");
    std::vector<std::string> disks;

    FloppySet(TbDemo& demo, const char* settingsFile, int diskCount, const char* drive = "tb.floppy.a")
    {
        std::filesystem::create_directories(root);
        for (int d = 1; d <= diskCount; ++d) {
            disks.push_back(dir.File("disk" + std::to_string(d)));
            std::filesystem::create_directories(disks.back());
        }
        demo.host.settings.SetString(drive, root.c_str());
        demo.Set(settingsFile, "path", root);
    }
};

}  // namespace TbTest
