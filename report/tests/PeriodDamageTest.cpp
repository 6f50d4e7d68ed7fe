// Damaged period files, truncated and with flipped bits: opening and reading
// them through the models never crashes, and reading writes nothing.

#include <filesystem>
#include <gtest/gtest.h>
#include <map>

#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "report/model/DBFFloatTableModel.h"
#include "report/tests/PeriodDatabaseSupport.h"

namespace fs = std::filesystem;

namespace {

// Maps each regular file's full path to its bytes, so comparing two snapshots reveals a file that
// was added, removed or changed. Empty folders leave no trace in it.
std::map<std::string, std::string> DamageSnapshot(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().string()] = ReportTest::ReadFile(entry.path().string());
    return files;
}

// Opens the period and reads every cell of every row of T1.
void DamageReadAll(ReportTest::PeriodTask& task)
{
    Properties none;
    // A refused open is an accepted outcome for a damaged period; the cell reads below run when
    // the open succeeds.
    if (!task.db->OpenDatabase(none, task.tables, &task.period))
        return;
    TableDBFDatabase* set = task.db->GetTableDatabase(task.t1.get(), &task.period);
    if (!set)
        return;
    DBFFloatTableModel model;
    model.Init(task.t1.get(), set, nullptr, none);
    task.t1->SetTableModel(&model);
    model.Load("000001");
    for (int r = 0; r < model.GetRowCount(); ++r)
        for (int c = 0; c < task.t1->GetColumnCount(); ++c)
            (void)task.t1->GetCellValue(r, c);
    // The table was given a pointer to a local model, so it is detached before that model goes out
    // of scope.
    task.t1->SetTableModel(nullptr);
}

}  // namespace

TEST(PeriodDamageTest, DamagedFilesAreReadWithoutCrashOrWrite)
{
    ReportTest::PeriodTask clean;
    ASSERT_EQ(clean.db->Create(clean.tables, &clean.period), 1);
    {
        Properties none;
        ASSERT_EQ(clean.db->OpenDatabase(none, clean.tables, &clean.period), 1);
        DBFFloatTableModel model;
        model.Init(clean.t1.get(), clean.db->GetTableDatabase(clean.t1.get(), &clean.period), nullptr, none);
        clean.t1->SetTableModel(&model);
        model.Load("000001");
        model.SetCellValue(0, 0, "固定");
        for (int i = 0; i < 3; ++i) {
            const int row = model.InsertFloatRow(6, 1, 1);
            model.SetCellValue(row, 0, Format("行%d", i).c_str());
            model.SetCellValue(row, 1, "12.5");
        }
        // The model is detached and the database closed before the snapshot below, so the original
        // bytes are read from closed files.
        clean.t1->SetTableModel(nullptr);
        clean.db->CloseDatabase();
    }
    const auto original = DamageSnapshot(clean.Period());

    RecordingMessageSink sink;
    for (const auto& [path, bytes] : original) {
        std::vector<std::string> variants;
        // A 100-byte file is cut to 0, 1, 31, 33, 50 and 99 bytes. For an empty file the last
        // value wraps around to a huge number, and the size check drops it.
        for (std::size_t cut : {std::size_t(0), std::size_t(1), std::size_t(31), std::size_t(33), bytes.size() / 2,
                                bytes.size() - 1})
            if (cut < bytes.size())
                variants.push_back(bytes.substr(0, cut));
        for (int k = 0; k < 12 && !bytes.empty(); ++k) {
            std::string flipped = bytes;
            // The multiplier scatters the positions repeatably: in a 1000-byte file k = 1 flips
            // bit 1 of byte 761, and k = 2 bit 2 of byte 522.
            const std::size_t at = (static_cast<std::size_t>(k) * 2654435761u) % bytes.size();
            flipped[at] = static_cast<char>(flipped[at] ^ (1 << (k % 8)));
            variants.push_back(flipped);
        }
        for (const std::string& damaged : variants) {
            // Each variant gets its own copy of the period, so damage never adds up.
            ReportTest::PeriodTask task;
            fs::copy(clean.dir / "DB", task.dir / "DB", fs::copy_options::recursive);
            const std::string target = task.Period() + "/" + fs::path(path).filename().string();
            ReportTest::WriteFile(target, damaged);
            // Taken after the damage is written, so a difference can come only from opening and
            // reading.
            const auto before = DamageSnapshot(task.Period());
            DamageReadAll(task);
            EXPECT_EQ(DamageSnapshot(task.Period()), before) << path << " " << damaged.size();
            task.db->CloseDatabase();
        }
    }
}
