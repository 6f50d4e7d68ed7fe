// A process killed while it unpacks a unit's attachments loses none of them,
// and the next unpack clears what the killed one left beside the folder.

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <zip.h>

#include "platform/fs/FolderSwap.h"
#include "platform/ui/MessageSink.h"
#include "report/tests/PeriodDatabaseSupport.h"

namespace fs = std::filesystem;

namespace {

void AttachmentKillWriteZip(const std::string& path, const std::string& text)
{
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
    ASSERT_NE(archive, nullptr);
    zip_source_t* source = zip_source_buffer(archive, text.data(), text.size(), 0);
    ASSERT_GE(zip_file_add(archive, "a.txt", source, 0), 0);
    ASSERT_EQ(zip_close(archive), 0);
}

void AttachmentKillNow() { ::raise(SIGKILL); }

// The names beside the unit's folder.
std::set<std::string> AttachmentKillNames(const std::string& unitFolder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(unitFolder).parent_path().parent_path()))
        names.insert(entry.path().filename().string());
    return names;
}

}  // namespace

TEST(AttachmentKillTest, AKillBetweenTheRenamesLosesNothing)
{
    struct Case {
        bool exchange;
        const char* after;  // what the unit's folder holds after the kill
    };
    for (const Case& c : {Case{false, "old"}, Case{true, "new"}}) {
        ReportTest::PeriodTask task;
        ASSERT_EQ(task.db->Create(task.tables, &task.period), 1);
        RecordingMessageSink sink;
        const std::string oldZip = task.dir / "old.zip";
        const std::string newZip = task.dir / "new.zip";
        AttachmentKillWriteZip(oldZip, "old");
        AttachmentKillWriteZip(newZip, "new");
        ASSERT_EQ(task.db->SetUnitAttachment("000001", &task.period, oldZip.c_str()), 1);
        const std::string folder = task.db->GetAttachmentFolder("000001", &task.period);

        EXPECT_EXIT(
            {
                FolderSwap::SetTestHook(AttachmentKillNow, c.exchange);
                (void)task.db->SetUnitAttachment("000001", &task.period, newZip.c_str());
            },
            ::testing::KilledBySignal(SIGKILL), "");

        // Reading puts the old folder back when only it is left.
        const std::string packed = task.db->GetUnitAttachment("000001", &task.period);
        ASSERT_FALSE(packed.empty()) << c.exchange;
        fs::remove(packed);
        EXPECT_EQ(ReportTest::ReadFile(folder + "a.txt"), c.after) << c.exchange;

        // So does unpacking, which then replaces the folder.
        if (!c.exchange) {
            EXPECT_EXIT(
                {
                    FolderSwap::SetTestHook(AttachmentKillNow, false);
                    (void)task.db->SetUnitAttachment("000001", &task.period, newZip.c_str());
                },
                ::testing::KilledBySignal(SIGKILL), "");
        }
        EXPECT_GT(AttachmentKillNames(folder).size(), 1u) << c.exchange;  // the killed unpack's new folder
        ASSERT_EQ(task.db->SetUnitAttachment("000001", &task.period, newZip.c_str()), 1) << c.exchange;
        EXPECT_EQ(ReportTest::ReadFile(folder + "a.txt"), "new") << c.exchange;
        // The next unpack leaves nothing of the killed ones beside the folder.
        EXPECT_EQ(AttachmentKillNames(folder), (std::set<std::string>{"000001"})) << c.exchange;
    }
}
