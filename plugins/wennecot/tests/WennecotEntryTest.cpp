/*
 * Loads the plugin's shared library and calls its ToZVData entry as a host would, with GBK strings
 * and an array of unit keys. The entry blocks in modal dialogs, so a test first queues the clicks
 * on the event loop and then makes the call. Message boxes are read back from a recording sink and
 * opened files from a replaced desktop opener. The result is checked on the return value, the
 * target table's cells and the log file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QTimer>

#include "common/plugin/PluginLibrary.h"
#include "common/plugin/ZvPluginAbi.h"
#include "platform/gdi/tests/FontLeakSuppression.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "plugins/template/tests/DemoPluginFixture.h"
#include "plugins/template/tests/TemplateFixtures.h"
#include "report/ui/DesktopOpen.h"

namespace {

// QApplication keeps references to argc and argv, so these are static. The instance is made once
// per process and shared by the tests that follow.
void WennecotTestApp()
{
    static int argc = 1;
    static char name[] = "wennecot_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

// Only a visible dialog with exactly this title counts: a closed one can stay among the top level
// widgets until it is deleted. Gives nullptr if there is none.
QDialog* OpenDialog(const QString& title)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible() && dialog->windowTitle() == title)
            return dialog;
    return nullptr;
}

// Runs the steps once the dialog of that title shows.
void WhenShown(const QString& title, std::function<void(QDialog&)> steps)
{
    // A zero timer fires from whichever event loop runs next, including the nested one of a modal
    // dialog. It queues itself again until the dialog is there, so it must be set before the
    // blocking call. Title and steps are captured by copy, as this function has returned by then.
    QTimer::singleShot(0, [title, steps] {
        if (QDialog* dialog = OpenDialog(title))
            steps(*dialog);
        else
            WhenShown(title, steps);
    });
}

// Looks the button up by object name. In these dialogs "1" confirms and "2" cancels. The result is
// null for an unknown name, and callers use it unchecked.
QAbstractButton* Button(QDialog& dialog, const char* id)
{
    return dialog.findChild<QAbstractButton*>(QString::fromLatin1(id));
}

const QString kImport = QStringLiteral("准备导入数据：");

class WennecotEntryTest : public TemplateTest::DemoPluginFixture {
protected:
    void SetUp() override
    {
        WennecotTestApp();
        DemoPluginFixture::SetUp();
        ASSERT_TRUE(library.Open(ZK_PLUGIN_DIR "/libWennecot.so")) << library.GetError();
        entry = library.Entry<ZvToZVDataFn>(ZV_PLUGIN_ENTRY_NAME(ToZVData));
        ASSERT_NE(entry, nullptr);
        // The replacement captures this fixture, so TearDown has to put the previous opener back
        // before the fixture is destroyed.
        previous = Report::SetDesktopOpener([this](const std::string& target) {
            opened.push_back(target);
            return true;
        });
    }
    void TearDown() override { Report::SetDesktopOpener(previous); }

    // Runs the entry with the fixture's import folder, task and target period, and returns its
    // result: 1 after data was imported, 0 when the target stayed as it was.
    int Call(std::vector<std::string> units = {"110000"})
    {
        const std::string sourceGbk = Text::Utf8ToGbk(imports);
        const std::string taskGbk = Text::Utf8ToGbk(task + "/demo.kvt");
        const std::string periodGbk = Text::Utf8ToGbk(targetPeriod);
        const std::string nameGbk = Text::Utf8ToGbk("导入利润表DBF");
        // Holds pointers into units, and the GBK strings are locals too: all of them stay valid
        // until the entry returns.
        std::vector<const char*> keys;
        for (const std::string& unit : units)
            keys.push_back(unit.c_str());
        return entry(sourceGbk.c_str(), taskGbk.c_str(), periodGbk.c_str(), nameGbk.c_str(), keys.data(),
                     keys.size());
    }

    // GoogleTest builds a new fixture for each test, so the sink and the opened list start empty
    // every time.
    RecordingMessageSink sink;
    ZvPlugin::CPluginLibrary library;
    ZvToZVDataFn entry = nullptr;
    Report::DesktopOpener previous;
    std::vector<std::string> opened;
};

TEST_F(WennecotEntryTest, TheImportFillsTheIncomeStatementAndOpensTheLog)
{
    WhenShown(kImport, [](QDialog& dialog) { Button(dialog, "1")->click(); });
    EXPECT_EQ(Call(), 1);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"数据导入成功!"});
    EXPECT_EQ(sink.Messages()[0].type, MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(opened, std::vector<std::string>{task + "/导入日志.txt"});
    EXPECT_EQ(Number(targetPeriod, "T02", "110000", "B2"), 210);
    EXPECT_EQ(Number(targetPeriod, "T02", "110000", "B4"), 50);
    // The log is stored in GBK and is converted before it is compared with the UTF-8 literals
    // here.
    const std::string log = Text::GbkToUtf8(ZkTest::ReadFile(task + "/导入日志.txt"));
    EXPECT_NE(log.find("********T02表共装入1条数据***********\r\n"), std::string::npos) << log;
}

TEST_F(WennecotEntryTest, CancelledOrUnchangedCallsGiveNothing)
{
    // Taken before both calls, so the comparison at the end covers the cancelled one as well as
    // the one without figures.
    const std::string before = ZkTest::ReadFile(targetPeriod + "/T02_0.dbf");
    WhenShown(kImport, [](QDialog& dialog) { Button(dialog, "2")->click(); });
    EXPECT_EQ(Call(), 0);
    EXPECT_TRUE(sink.Texts().empty());
    EXPECT_TRUE(opened.empty());

    // A unit without figures in LR.dbf: the import ran and changed nothing.
    WhenShown(kImport, [](QDialog& dialog) { Button(dialog, "1")->click(); });
    // The return value and the message are separate: the import reports success, yet 0 tells the
    // caller that no data changed.
    EXPECT_EQ(Call({"120000"}), 0);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"数据导入成功!"});
    EXPECT_EQ(ZkTest::ReadFile(targetPeriod + "/T02_0.dbf"), before);
}

TEST_F(WennecotEntryTest, SeveralMappingFilesAreOfferedSorted)
{
    ZkTest::WriteFile(task + "/ZVDataConvert.properties",
                      Text::Utf8ToGbk("导入利润表DBF.referfilename=drlr,demozh\r\n"
                                      "导入利润表DBF.logfilename=导入日志.txt\r\n"));
    QStringList offered;
    // Capturing by reference is fine here, as the steps run inside Call() while offered is still
    // alive.
    WhenShown(QStringLiteral("Dialog"), [&](QDialog& dialog) {
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("2005"));
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i)
            offered << list->item(i)->text();
        // 确定 with nothing selected does nothing.
        Button(dialog, "1")->click();
        EXPECT_TRUE(dialog.isVisible());
        Button(dialog, "2")->click();
    });
    EXPECT_EQ(Call(), 0);
    // The property names drlr before demozh, the list shows demozh first: the order is sorted, not
    // the configured one.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("demozh"), QStringLiteral("drlr")}));
    EXPECT_TRUE(sink.Texts().empty());
    // Cancelling the choice of mapping ends the call before the import dialog comes up.
    EXPECT_EQ(OpenDialog(kImport), nullptr);
}

TEST_F(WennecotEntryTest, ATableThatFailsIsReportedAndTheRestImported)
{
    // The new mapping has two table blocks: T02 filled from LR, which works, then LR2 from LR2,
    // which fails.
    std::filesystem::remove(task + "/drlr.dbf");
    ASSERT_TRUE(TemplateTest::MakeMappingDbf(task + "/drlr.dbf", {{"SYS_MAINCODE", "P_MAINCODE", "DWDM", "", "", ""},
                                                                  {"SYS_TABLE_BEGIN", "T02", "LR", "", "", ""},
                                                                  {"SYS_FIELD_BEGIN", "", "", "", "", ""},
                                                                  {"", "B2", "YYSR", "", "", ""},
                                                                  {"SYS_FIELD_END", "", "", "", "", ""},
                                                                  {"SYS_TABLE_END", "", "", "", "", ""},
                                                                  {"SYS_TABLE_BEGIN", "LR2", "LR2", "", "", ""},
                                                                  {"SYS_FIELD_BEGIN", "", "", "", "", ""},
                                                                  {"", "B2", "YYSR", "", "", ""},
                                                                  {"SYS_FIELD_END", "", "", "", "", ""},
                                                                  {"SYS_TABLE_END", "", "", "", "", ""}}));
    WhenShown(kImport, [](QDialog& dialog) { Button(dialog, "1")->click(); });
    // Still 1, because T02 was filled; the failure shows in the warning and the log.
    EXPECT_EQ(Call(), 1);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"部分数据未能导入，请查看日志!"});
    EXPECT_EQ(sink.Messages()[0].type, MB_OK | MB_ICONWARNING);
    const std::string log = Text::GbkToUtf8(ZkTest::ReadFile(task + "/导入日志.txt"));
    EXPECT_NE(log.find("********LR2表装入失败："), std::string::npos) << log;
    // The text spans two lines, which proves that the count of 0 directly follows the failure line
    // of the same table.
    EXPECT_NE(log.find("***********\r\n********LR2表共装入0条数据"), std::string::npos) << log;
    EXPECT_EQ(Number(targetPeriod, "T02", "110000", "B2"), 210);
}

TEST_F(WennecotEntryTest, AFailedRunIsNoSuccessAndNoLogIsOpenedThatWasNotWritten)
{
    // No log name: the run writes no log, so none is opened; an empty
    // folder string makes the run fail.
    ZkTest::WriteFile(task + "/ZVDataConvert.properties",
                      Text::Utf8ToGbk("导入利润表DBF.referfilename=drlr\r\n导入利润表DBF.logfilename=a/b.txt\r\n"));
    WhenShown(kImport, [](QDialog& dialog) { Button(dialog, "1")->click(); });
    const std::string taskGbk = Text::Utf8ToGbk(task + "/demo.kvt");
    const std::string periodGbk = Text::Utf8ToGbk(targetPeriod);
    const std::string nameGbk = Text::Utf8ToGbk("导入利润表DBF");
    const char* units[] = {"110000"};
    // Calls the entry directly, since Call() always passes the fixture's import folder.
    EXPECT_EQ(entry("", taskGbk.c_str(), periodGbk.c_str(), nameGbk.c_str(), units, 1), 0);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"数据导入失败!"});
    EXPECT_EQ(sink.Messages()[0].type, MB_OK | MB_ICONERROR);
    EXPECT_TRUE(opened.empty());
    // The log name a/b.txt points into a folder, and the run must not leave that folder behind.
    EXPECT_FALSE(std::filesystem::exists(task + "/a"));
}

}  // namespace
