/*
 * Runs command 40357, which opens the document named by the task's "docfile" setting. Files are
 * laid out in and around the demo task folder, and RecordedDesktop takes the place of the desktop
 * opener to catch the path that would be opened. The first test goes through accepted and refused
 * names; the second covers a text file for which no program is registered, which appears in a Qt
 * window instead. DesktopPrograms decides which of the two ways a text file takes, so it is set up
 * before the command runs.
 */
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QPlainTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include "client/document/tests/TaskCommandsSupport.h"
#include "common/config/Config.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Text.h"
#include "report/ui/DesktopOpen.h"
#include "platform/ui/qt/tests/DesktopProgramSupport.h"

namespace fs = std::filesystem;
using DocTest::CommandTask;

namespace {

// Records what would have been opened through the desktop.
struct RecordedDesktop {
    std::vector<std::string> opened;
    Report::DesktopOpener previous;
    RecordedDesktop()
    {
        // The opener captures this object, so it must be taken out again before the object dies;
        // the destructor puts the previous one back.
        previous = Report::SetDesktopOpener([this](const std::string& target) {
            opened.push_back(target);
            // Reports success, so the command behaves as if the desktop had opened the file.
            return true;
        });
    }
    ~RecordedDesktop() { (void)Report::SetDesktopOpener(previous); }
};

}  // namespace

TEST(TaskFillingGuide, OpensOnlyADocumentInsideTheTaskFolder)
{
    CommandTask task;
    // The desktop opens text files (and every other type through the
    // recorded opener).
    ZkTest::TempDir desktopHome;
    UiQtTest::DesktopPrograms programs(desktopHome.path.string());
    // Without this registration the Guide.TXT row would not reach the recorder but open in the
    // client's own window, as in the next test.
    programs.Register("text/plain");
    task.doc.SetMode(1);
    ZkTest::WriteFile(task.demo.File("说明.pdf"), "%PDF-1.4\n");
    fs::create_directories(task.demo.File("doc"));
    ZkTest::WriteFile(task.demo.File("doc/Guide.TXT"), "guide\n");
    ZkTest::WriteFile(task.demo.File("a.sh"), "#!/bin/sh\n");
    // The name alone would pass as a document; the execute permission set on the next line is what
    // gets it refused.
    ZkTest::WriteFile(task.demo.File("run.pdf"), "x");
    ::chmod(task.demo.File("run.pdf").c_str(), 0755);
    ZkTest::TempDir outside;
    ZkTest::WriteFile(outside / "x.pdf", "x");
    // The link lies inside the folder and has an accepted name, so only following it to its target
    // shows that it leads elsewhere.
    fs::create_symlink(outside / "x.pdf", task.demo.File("link.pdf"));

    // Each row is one value of the setting and the file expected to open. The accepted rows show
    // that a backslash separates folders and that case is ignored: doc\guide.txt finds
    // doc/Guide.TXT.
    const struct {
        const char* docfile;
        const char* opened;  // inside the task folder; null: refused
    } rows[] = {
        {"说明.pdf", "说明.pdf"},
        {"doc\\guide.txt", "doc/Guide.TXT"},  // Windows separators and case
        {"../x.pdf", nullptr},
        {"..\\a.doc", nullptr},
        {"/etc/passwd", nullptr},
        {"a.sh", nullptr},       // no document type
        {"run.pdf", nullptr},    // executable
        {"link.pdf", nullptr},   // leads out of the folder
        {"doc/./guide.txt", nullptr},
        {"missing.pdf", nullptr},
        {"doc", nullptr},
        {"", nullptr},
    };
    for (const auto& row : rows) {
        // A new recorder for each row, so the size checked below counts this row's openings only.
        RecordedDesktop desktop;
        task.doc.GetConfig()->SetString("docfile", row.docfile);
        // Both the state and the command are checked: running a refused document must open nothing
        // even though the item was already disabled.
        const bool enabled = task.Update(40357).enabled;
        ASSERT_TRUE(task.Run(40357));
        if (row.opened) {
            EXPECT_TRUE(enabled) << row.docfile;
            ASSERT_EQ(desktop.opened.size(), 1u) << row.docfile;
            // Compared as paths, element by element, so a doubled separator makes no difference.
            EXPECT_EQ(fs::path(desktop.opened[0]), fs::path(task.demo.File(row.opened)));
        } else {
            EXPECT_FALSE(enabled) << row.docfile;
            EXPECT_TRUE(desktop.opened.empty()) << row.docfile;
        }
    }
    // Refusals are silent, with no message for any row.
    EXPECT_TRUE(task.sink.Texts().empty());
}

// A text guide on a desktop without a program for text: the client shows it
// in a window of its own, where the desktop would have opened nothing.
TEST(TaskFillingGuide, ATextGuideWithoutAnOpenerShowsInAWindowOfOurs)
{
    CommandTask task;
    task.doc.SetMode(1);
    ZkTest::TempDir desktopHome;
    UiQtTest::DesktopPrograms programs(desktopHome.path.string());
    // Written in GBK with CRLF line ends; the window must show it decoded and with plain line
    // feeds.
    ZkTest::WriteFile(task.demo.File("guide.txt"), Text::Utf8ToGbk("第一行：填报说明\r\n第二行\r\n"));
    task.doc.GetConfig()->SetString("docfile", "guide.txt");
    RecordedDesktop desktop;
    ASSERT_TRUE(task.Run(40357));
    EXPECT_TRUE(desktop.opened.empty());
    QWidget* shown = nullptr;
    // The command returns no window, so it is looked up by object name among the visible top-level
    // widgets.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QStringLiteral("FillingGuide") && widget->isVisible())
            shown = widget;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("填报说明"));
    auto* text = shown->findChild<QPlainTextEdit*>(QStringLiteral("guide"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("第一行：填报说明\n第二行\n"));
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(task.host.panes[0], "已打开填报说明");
    EXPECT_TRUE(task.sink.Texts().empty());
    shown->close();
    // No event loop runs in the test, so a deletion that closing the window may have deferred is
    // carried out here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
