// The folder list, the folder tree, the path utility and the link: what
// they show of a folder and how they open files, all through the desktop.

#include <filesystem>

#include <QLocale>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/types/Time.h"
#include "platform/ui/MessageSink.h"
#include "report/tests/TestSupport.h"
#include "report/ui/CJShell.h"
#include "report/ui/DesktopOpen.h"
#include "report/ui/FoldTreeCtrl.h"
#include "report/ui/FolderList.h"
#include "report/ui/HyperLink.h"

namespace {

// Puts itself in place of the desktop opener while it lives, records each target it is asked to
// open and gives the same answer to all of them. The opener found before is restored at the end,
// so two of these in one scope unwind correctly: the later one goes first and puts the earlier one
// back.
struct Opened {
    Opened(bool result = true)
    {
        // The opener keeps a pointer to this object, so the object must stay where it is until its
        // destructor has run.
        previous = Report::SetDesktopOpener([this, result](const std::string& target) {
            targets.push_back(target);
            return result;
        });
    }
    ~Opened() { Report::SetDesktopOpener(previous); }
    std::vector<std::string> targets;
    Report::DesktopOpener previous;
};

// Column 0 of the direct children of the parent, or of the top level when it is null, in the order
// shown; deeper levels need a call of their own.
QStringList Texts(QTreeWidget& tree, QTreeWidgetItem* parent = nullptr)
{
    QStringList texts;
    const int count = parent ? parent->childCount() : tree.topLevelItemCount();
    for (int i = 0; i < count; ++i)
        texts << (parent ? parent->child(i) : tree.topLevelItem(i))->text(0);
    return texts;
}

TEST(ShellControls, SizesTimesAndThePartsOfAPath)
{
    // The size counts in thousands of bytes and rounds down, but a file that is not empty shows at
    // least 1KB: 1999 gives 1KB, 2000 gives 2KB, and only 0 gives 0KB.
    for (const auto& [bytes, text] : std::vector<std::pair<long long, std::string>>{
             {0, "0KB"}, {1, "1KB"}, {999, "1KB"}, {1000, "1KB"}, {1999, "1KB"}, {2000, "2KB"},
             {3'000'000'000LL, "3000000KB"}})  // past 2 GB still a size
        EXPECT_EQ(CFolderList::FormatFileSize(bytes), text) << bytes;
    const CTime time(2006, 3, 15, 9, 5, 0);
    // In the program's locale, Chinese unless the system has another.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    EXPECT_EQ(CFolderList::FormatLastWriteTime(&time), "2006-03-15 09:05");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(CFolderList::FormatLastWriteTime(&time), "3/15/2006 09:05");
    // The default locale holds for the whole process, so it is set back before later tests run.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(CFolderList::FormatLastWriteTime(nullptr), "");

    CCJShell shell("/data/查询/report.old.txt");
    EXPECT_EQ(shell.GetFileName(), "report.old.txt");
    // Only the last dot starts the extension, so the title keeps the earlier one.
    EXPECT_EQ(shell.GetFileTitle(), "report.old");
    EXPECT_EQ(shell.GetFileExt(), ".txt");
    EXPECT_EQ(shell.GetRoot(), "/data/查询/");
    EXPECT_EQ(shell.GetFileDrive(), "");
    // The name given here also becomes the one the next call without an argument works on, which
    // is why the extension below is empty and no longer ".txt".
    EXPECT_EQ(shell.GetFileName("plain"), "plain");
    EXPECT_EQ(shell.GetFileExt(), "");
    EXPECT_EQ(shell.GetFileSize("2000"), "2KB");
    std::string value;
    EXPECT_EQ(shell.GetRegKey(".htm", value), 2);

    // Opening goes to the desktop with the path as it is, never a command.
    Opened opened;
    EXPECT_EQ(shell.ShellExec("/tmp/a b;rm -rf x.txt"), 33);
    EXPECT_EQ(opened.targets, std::vector<std::string>{"/tmp/a b;rm -rf x.txt"});
    // Installed over the opener above; its refusal turns the result from 33 into 31.
    Opened refused(false);
    EXPECT_EQ(shell.ShellExec("/tmp/x.unknown"), 31);
}

TEST(ShellControls, TheListShowsTheFilesOfItsFolder)
{
    ReportTest::TempDir dir;
    ReportTest::WriteFile(dir / "a.txt", std::string(999, 'x'));
    ReportTest::WriteFile(dir / "b.txt", std::string(2000, 'x'));
    ReportTest::WriteFile(dir / ".hidden", "");
    std::filesystem::create_directory(dir.path / "sub");
    CFolderList list;
    list.ShowFolder((dir.path.string() + "/").c_str());
    // Hidden files are listed here, unlike in the tree, while the folder "sub" is not.
    EXPECT_EQ(Texts(list), (QStringList{".hidden", "a.txt", "b.txt"}));
    EXPECT_EQ(list.topLevelItem(1)->text(1), QStringLiteral("1KB"));
    EXPECT_EQ(list.topLevelItem(2)->text(1), QStringLiteral("2KB"));
    EXPECT_EQ(list.topLevelItem(0)->text(1), QStringLiteral("0KB"));
    EXPECT_FALSE(list.topLevelItem(1)->text(2).isEmpty());  // the type name
    EXPECT_EQ(list.headerItem()->text(3), QStringLiteral("修改日期"));
    list.SortList(1, false);
    EXPECT_EQ(Texts(list), (QStringList{"b.txt", "a.txt", ".hidden"}));

    // Two of the files are deleted after one question.
    list.topLevelItem(0)->setSelected(true);
    list.topLevelItem(1)->setSelected(true);
    std::list<std::string> selected;
    list.GetSelFiles(selected);
    EXPECT_EQ(selected, (std::list<std::string>{dir / "b.txt", dir / "a.txt"}));
    RecordingMessageSink messages;
    // The answer is queued before the call, since the question is asked and answered inside it.
    messages.Answer(IDYES);
    list.DoDeleteSelFiles();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"确实要删除所选的2个文件吗?"});
    EXPECT_EQ(Texts(list), QStringList{".hidden"});

    // A double click opens the file under the mouse.
    Opened opened;
    // The list is shown first so that its rows have a place on the screen; the row's rectangle is
    // in viewport coordinates, so the click goes to the viewport and not to the list.
    list.show();
    const QRect row = list.visualItemRect(list.topLevelItem(0));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(opened.targets, std::vector<std::string>{dir / ".hidden"});

    list.ShowFolder(nullptr);
    EXPECT_EQ(list.topLevelItemCount(), 0);
}

TEST(ShellControls, TheTreeLeavesOutHiddenEntriesAndSourceControlFiles)
{
    ReportTest::TempDir dir;
    std::filesystem::create_directories(dir.path / "模板.v1/深");
    std::filesystem::create_directories(dir.path / ".git");
    ReportTest::WriteFile(dir / "x.scc", "");
    // The two names differ only in case, and just one "x" is expected below, so the rule for
    // leaving out these files is case-sensitive.
    ReportTest::WriteFile(dir / "x.SCC", "");
    ReportTest::WriteFile(dir / ".hidden", "");
    ReportTest::WriteFile(dir / "结果.xml", "");
    ReportTest::WriteFile(dir / "模板.v1/深/a.b.txt", "");
    // The link leads back to the root, so a tree that followed it would never finish reading.
    std::filesystem::create_directory_symlink(dir.path, dir.path / "模板.v1/loop");
    CFoldTreeCtrl tree;
    ASSERT_TRUE(tree.Init(dir.path.c_str()));
    // Labels lose their last extension, folders too: "模板.v1" shows as "模板".
    EXPECT_EQ(Texts(tree), (QStringList{"模板", "x", "结果"}));
    QTreeWidgetItem* folder = tree.FindFold("模板", nullptr);
    ASSERT_NE(folder, nullptr);
    // Both searches look at the kind of entry as well as its label, so a folder is not found as a
    // file, nor a file as a folder.
    EXPECT_EQ(tree.FindFile("模板", nullptr), nullptr);
    EXPECT_EQ(tree.FindFold("结果", nullptr), nullptr);
    // The folder with a dot in its name is read by its full path; the link
    // back to the root is shown but not followed.
    EXPECT_EQ(Texts(tree, folder), (QStringList{"loop", "深"}));
    QTreeWidgetItem* deep = tree.FindFold("深", folder);
    ASSERT_NE(deep, nullptr);
    QTreeWidgetItem* file = tree.FindFile("a.b", deep);
    ASSERT_NE(file, nullptr);
    // The path carries ".v1" and ".txt", which the labels do not show, so it cannot be had by
    // joining labels.
    EXPECT_EQ(CFoldTreeCtrl::GetFilePath(file), dir / "模板.v1/深/a.b.txt");
    EXPECT_EQ(CFoldTreeCtrl::IsFolder(deep), 1);
    EXPECT_EQ(tree.FindFold("loop", folder)->childCount(), 0);
    tree.Reset();
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

TEST(ShellControls, ALinkOpensItsUrlOrSaysWhyNot)
{
    CHyperLink link;
    link.SetURL("nosuch:xyz");
    // Called by hand after the URL is set, because this step takes the URL as the text when the
    // link has none.
    link.PreSubclassWindow();
    EXPECT_EQ(link.text(), QStringLiteral("nosuch:xyz"));  // an empty text shows the URL
    EXPECT_EQ(link.GetTextColour(), 0xEE0000u);            // RGB(0, 0, 238)
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
    {
        // The inner scope removes the refusing opener and the message sink before the accepting
        // opener is installed.
        Opened refused(false);
        RecordingMessageSink messages;
        link.OnClicked();
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Unable to open hyperlink:\n\nThere is no application "
                                                             "associated\nwith the given filename extension."});
        EXPECT_EQ(messages.Messages()[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
        // Only an opening that worked marks the link as visited, which also changes its colour.
        EXPECT_FALSE(link.GetVisited());
    }
    Opened opened;
    link.show();
    QTest::mouseClick(&link, Qt::LeftButton);
    EXPECT_EQ(opened.targets, std::vector<std::string>{"nosuch:xyz"});
    EXPECT_TRUE(link.GetVisited());
    // Red sits in the lowest byte, so 85, 26, 139 reads backwards as 8B, 1A, 55.
    EXPECT_EQ(link.GetTextColour(), 0x8B1A55u);  // RGB(85, 26, 139)
}

}  // namespace
