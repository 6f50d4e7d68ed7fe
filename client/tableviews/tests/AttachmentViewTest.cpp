// The attachment view of the data-entry window: the folder of the current
// unit and period, adding files through the file dialog (the folder made
// first, a question before a replacement, any number of files) and deleting
// the selected ones.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "client/tableviews/AttachmentCopy.h"
#include "client/tableviews/AttachmentView.h"
#include "client/tableviews/tests/InputEntrySupport.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Format.h"
#include "platform/ui/FileDialog.h"
#include "report/database/FhDBFDatabase.h"
#include "report/ui/FolderList.h"

namespace {

namespace fs = std::filesystem;
using InputEntryTest::Entry;

// Keeps the order of the list, so comparisons with it check the sorting as well as the names.
std::vector<std::string> ShownAttachmentNames(Quarne::CAttachmentView& view)
{
    std::vector<std::string> names;
    CFolderList* list = view.GetFolderList();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        names.push_back(list->topLevelItem(i)->text(0).toStdString());
    return names;
}

std::string AttachmentBytes(const fs::path& path)
{
    std::string bytes;
    // EXPECT, since gtest's ASSERT macros need a function returning void; a failed read is
    // reported with its path and the test goes on.
    EXPECT_TRUE(AtomicFile::ReadBytes(path.string(), bytes)) << path;
    return bytes;
}

// Makes the parent folders first, so a test can put a file into a unit's folder that does not
// exist yet. A failed ASSERT leaves only this helper, not the calling test.
void WriteAttachmentFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(AtomicFile::SaveBytes(path.string(), bytes));
}

struct AttachmentEntry : Entry {
    Quarne::CAttachmentView& Attachments() { return *frame->GetAttachmentView(); }
    // The attachment folder of a unit in the current period.
    std::string Folder(const char* unit)
    {
        // Asks the document on each call, so the result follows the period that is current at that
        // moment.
        return doc.GetCurrentDatabase()->GetAttachmentFolder(unit, doc.GetCurTaskTime());
    }
    // Files to choose, outside the database.
    fs::path Outside(const std::string& name) { return dir.path / "外部" / name; }
};

TEST(AttachmentView, ShowsTheCurrentUnitsFolderAndFollowsAChangeOfUnit)
{
    AttachmentEntry entry;
    Quarne::CAttachmentView& view = entry.Attachments();
    EXPECT_EQ(view.objectName().toStdString(), "59649");
    entry.Pick("110000");
    ASSERT_EQ(entry.frame->SelectTable(nullptr), 1);
    EXPECT_EQ(view.GetAttachmentFolder(), entry.Folder("110000"));
    EXPECT_NE(view.GetAttachmentFolder().find("/附件/110000/"), std::string::npos);
    EXPECT_EQ(ShownAttachmentNames(view), (std::vector<std::string>{"说明.txt"}));

    // Hint 1 alone shows the new unit's folder; no current unit, none.
    WriteAttachmentFile(fs::path(entry.Folder("120000")) / "报告.doc", "x");
    // No SelectTable follows this time: the change of unit alone has to bring up the new folder.
    // The file was written before the pick so that it is there when the folder is read.
    entry.Pick("120000");
    EXPECT_EQ(ShownAttachmentNames(view), (std::vector<std::string>{"报告.doc"}));
    entry.Pick("");
    EXPECT_TRUE(ShownAttachmentNames(view).empty());
    EXPECT_EQ(view.GetAttachmentFolder(), "");
    // Records requests for a file dialog, so the click below can be shown to have asked for none.
    RecordingFileDialog dialog;
    QTest::mouseClick(view.findChild<QPushButton*>(QStringLiteral("1025")), Qt::LeftButton);
    EXPECT_TRUE(dialog.Requests().empty()) << "no unit: the button does nothing";

    // Other hints leave the list alone.
    entry.Pick("110000");
    fs::remove(fs::path(entry.Folder("110000")) / "说明.txt");
    // The file is already gone from the disk, so a reread would empty the list; the name still
    // being shown proves that hint 3 caused none.
    view.OnUpdate(nullptr, 3, nullptr);
    EXPECT_EQ(ShownAttachmentNames(view), (std::vector<std::string>{"说明.txt"}));
}

// As a path piece, ".." and "../110000" lead out of the attachment folder and "a/b" would nest;
// the backslash is a separator on Windows and an ordinary character elsewhere. Such a key must
// give no folder, no list and no dialog.
TEST(AttachmentView, UnitKeysThatAreNoFolderNameTouchNothing)
{
    AttachmentEntry entry;
    Quarne::CAttachmentView& view = entry.Attachments();
    RecordingFileDialog dialog;
    // ".../<period>/附件/110000/": the folder, "附件" and the period.
    const fs::path attachments = fs::path(entry.Folder("110000")).parent_path().parent_path();
    const fs::path period = attachments.parent_path();
    for (const char* key : {"..", "../110000", "a/b", "x\\y"}) {
        entry.Pick(key);
        EXPECT_EQ(view.GetAttachmentFolder(), "") << key;
        EXPECT_TRUE(ShownAttachmentNames(view).empty()) << key;
        // For a usable unit this call makes the folder even when the dialog is cancelled, so it is
        // the step that would leave traces on the disk.
        view.OnAddFiles();
    }
    EXPECT_TRUE(dialog.Requests().empty());
    // "a" would come from the key "a/b", and "110000" beside the attachments from "../110000".
    EXPECT_FALSE(fs::exists(attachments / "a"));
    EXPECT_FALSE(fs::exists(period / "110000"));
    EXPECT_FALSE(fs::exists(attachments / "x\\y"));
}

TEST(AttachmentView, AddingMakesTheFolderAndAsksBeforeReplacingAFile)
{
    AttachmentEntry entry;
    Quarne::CAttachmentView& view = entry.Attachments();
    RecordingFileDialog dialog;

    // The first "加入附件" of 120000 makes its folder, although cancelled.
    entry.Pick("120000");
    const fs::path folder = entry.Folder("120000");
    // The folder has to be missing here, or finding it after the click would prove nothing.
    ASSERT_FALSE(fs::exists(folder));
    // An empty answer stands for a cancelled dialog: nothing is chosen, so no question about
    // replacing may follow.
    dialog.Answer("");
    QTest::mouseClick(view.findChild<QPushButton*>(QStringLiteral("1025")), Qt::LeftButton);
    ASSERT_EQ(dialog.Requests().size(), 1u);
    EXPECT_TRUE(dialog.Requests()[0].open);
    EXPECT_EQ(dialog.Requests()[0].filter, "所有文件(*.*)|*.*||");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(entry.sink.Texts().empty());

    // "说明.txt" chosen again for 110000: no keeps the old bytes, yes
    // replaces them; other files of the same choice still go in.
    entry.Pick("110000");
    const fs::path kept = fs::path(entry.Folder("110000")) / "说明.txt";
    const std::string old = AttachmentBytes(kept);
    WriteAttachmentFile(entry.Outside("说明.txt"), "新的说明");
    WriteAttachmentFile(entry.Outside("附表.txt"), "附表");
    // The file that will be refused comes first; the second one arriving shows that "no" skips one
    // file and does not end the copying.
    dialog.AnswerFiles({entry.Outside("说明.txt").string(), entry.Outside("附表.txt").string()});
    entry.sink.Answer(IDNO);
    view.OnAddFiles();
    EXPECT_EQ(entry.sink.Texts(), (std::vector<std::string>{"附件说明.txt已经存在，要替换吗?"}));
    // The mask leaves just the button set, so an icon flag in the type does not matter. The third
    // button, cancel, is what ends a copy early.
    EXPECT_EQ(entry.sink.Messages()[0].type & MB_TYPEMASK, MB_YESNOCANCEL);
    EXPECT_EQ(AttachmentBytes(kept), old);
    EXPECT_EQ(AttachmentBytes(kept.parent_path() / "附表.txt"), "附表");
    EXPECT_EQ(ShownAttachmentNames(view), (std::vector<std::string>{"说明.txt", "附表.txt"}));

    // Drops the first question, so that the count of 1 below belongs to the second choice.
    entry.sink.Clear();
    dialog.AnswerFiles({entry.Outside("说明.txt").string()});
    entry.sink.Answer(IDYES);
    view.OnAddFiles();
    EXPECT_EQ(entry.sink.Texts().size(), 1u);
    EXPECT_EQ(AttachmentBytes(kept), "新的说明");
    // Replacing must leave exactly the known names; a helper file left by the copy would show up
    // here as a third one.
    for (const auto& file : fs::directory_iterator(kept.parent_path()))
        EXPECT_TRUE(file.path().filename() == "说明.txt" || file.path().filename() == "附表.txt")
            << "no temporary file stays: " << file.path();
}

// Any number of files with long Chinese names, more than a fixed list of
// paths ever held; a folder among them and the target itself are passed
// over, a file that cannot be copied is named and the others go on, and
// cancel in the question stops the rest.
TEST(AttachmentView, CopiesAnyNumberOfFilesAndPassesOverWhatIsNoFile)
{
    ZkTest::TempDir dir;
    const fs::path target = dir.path / "附件" / "110000";
    fs::create_directories(target);
    std::vector<std::string> files;
    std::size_t pathBytes = 0;
    fs::create_directories(dir.path / "来源");
    // The content of each file is its number, which ties a copy to its source later on.
    for (int i = 0; i < 300; ++i) {
        const fs::path file = dir.path / "来源" / Format("第%04d号职工的工资变动说明材料.txt", i);
        std::ofstream(file, std::ios::binary) << i;
        files.push_back(file.string());
        pathBytes += files.back().size() + 1;
    }
    // Makes sure the input is long enough to mean something: 3048 * 5 is 15240 bytes. In UTF-8 a
    // name has 47 bytes, "/来源/" 8, and 1 is added per path, so 300 files give at least 300 * 56 =
    // 16800 before the temporary folder's own path.
    ASSERT_GT(pathBytes, 3048u * 5);
    fs::create_directories(dir.path / "来源" / "子目录");
    // Placed among the files rather than at the end, so the copies after it show that the loop
    // went on.
    files.insert(files.begin() + 5, (dir.path / "来源" / "子目录").string());
    WriteAttachmentFile(target / "已在.txt", "in place");
    // This source is its own target. It must neither raise the replace question nor be emptied by
    // being copied onto itself.
    files.push_back((target / "已在.txt").string());
    RecordingMessageSink sink;
    const Quarne::AttachmentCopyResult all = Quarne::CopyAttachmentFiles(target.string() + "/", files);
    // Of the 302 paths given, the folder and the file already in place count neither as copied nor
    // as failed.
    EXPECT_EQ(all.copied, 300);
    EXPECT_EQ(all.failed, 0);
    EXPECT_FALSE(all.stopped);
    EXPECT_TRUE(sink.Texts().empty());
    EXPECT_EQ(AttachmentBytes(target / "第0299号职工的工资变动说明材料.txt"), "299");
    EXPECT_EQ(AttachmentBytes(target / "已在.txt"), "in place");
    EXPECT_FALSE(fs::exists(target / "子目录"));

    // A folder in the way of one name, then a cancel at the question.
    const fs::path other = dir.path / "另一个";
    // A folder bearing the file's name blocks that copy, which gives a failure without relying on
    // file permissions.
    fs::create_directories(other / "挡住.txt");
    WriteAttachmentFile(other / "已有.txt", "old");
    WriteAttachmentFile(dir.path / "来源" / "挡住.txt", "a");
    WriteAttachmentFile(dir.path / "来源" / "已有.txt", "b");
    // Answers are used in order: OK closes the failure message, cancel meets the replace question.
    sink.Answer(IDOK);
    sink.Answer(IDCANCEL);
    // The four paths take different ways: the first fails, the second is copied, the third is
    // cancelled at the question and the fourth is never reached. The cancelled one is in neither
    // count.
    const Quarne::AttachmentCopyResult some = Quarne::CopyAttachmentFiles(
        other.string() + "/", {(dir.path / "来源" / "挡住.txt").string(), files[0], (dir.path / "来源" / "已有.txt").string(),
                               files[1]});
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"拷贝附件挡住.txt失败!", "附件已有.txt已经存在，要替换吗?"}));
    EXPECT_EQ(sink.Messages()[0].type & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(some.copied, 1);
    EXPECT_EQ(some.failed, 1);
    EXPECT_TRUE(some.stopped);
    EXPECT_EQ(AttachmentBytes(other / "已有.txt"), "old");
    EXPECT_FALSE(fs::exists(other / fs::path(files[1]).filename())) << "the rest was skipped";
    EXPECT_TRUE(fs::is_directory(other / "挡住.txt"));
}

TEST(AttachmentView, TheButtonBarLiesAlongTheBottomAndDeleteRemovesTheSelection)
{
    AttachmentEntry entry;
    // A view of its own on the same document, beside the one in the frame, so that its size can be
    // chosen freely.
    Quarne::CAttachmentView view(&entry.doc);
    view.resize(400, 300);
    view.show();
    // Lets the pending resize and show events run before the geometry is read.
    QCoreApplication::processEvents();
    // The bar takes the lowest 30 of 300 pixels and the list the 270 above. The buttons are 22
    // high and start at 270 + 4, which leaves 4 below; the second starts 7 after the first ends,
    // at 10 + 80 + 7 = 97.
    EXPECT_EQ(view.GetButtonBar()->geometry(), QRect(0, 270, 400, 30));
    EXPECT_EQ(view.GetFolderList()->geometry(), QRect(0, 0, 400, 270));
    auto* add = view.findChild<QPushButton*>(QStringLiteral("1025"));
    auto* remove = view.findChild<QPushButton*>(QStringLiteral("1026"));
    ASSERT_NE(add, nullptr);
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(add->text().toStdString(), "加入附件");
    EXPECT_EQ(remove->text().toStdString(), "删除");
    EXPECT_EQ(add->geometry(), QRect(10, 274, 80, 22));
    EXPECT_EQ(remove->geometry(), QRect(97, 274, 60, 22));

    entry.Pick("110000");
    const fs::path folder = entry.Folder("110000");
    WriteAttachmentFile(folder / "其他.txt", "x");
    // The file was written after the unit was picked, so the folder is reread before the list is
    // compared.
    view.RefreshFolder();
    ASSERT_EQ(ShownAttachmentNames(view), (std::vector<std::string>{"其他.txt", "说明.txt"}));
    // Row 0 is "其他.txt" by the order just checked; "说明.txt" is not selected and must survive.
    view.GetFolderList()->topLevelItem(0)->setSelected(true);
    entry.sink.Answer(IDYES);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(entry.sink.Texts(), (std::vector<std::string>{"确实要删除所选的1个文件吗?"}));
    EXPECT_FALSE(fs::exists(folder / "其他.txt"));
    EXPECT_EQ(ShownAttachmentNames(view), (std::vector<std::string>{"说明.txt"}));
}

}  // namespace
