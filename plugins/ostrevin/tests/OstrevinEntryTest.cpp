/*
 * Drives the plug-in through its exported entry as a client would: the library is opened at run
 * time, the entry is called with GBK texts, and the wizard and dialogs it opens are operated by
 * steps queued on Qt's event loop. The call blocks while its windows are open, so a test queues
 * its steps first and calls afterwards; steps for a window opened from another window are queued
 * inside the outer steps. The outcome is read from the return value, the messages the sink
 * recorded and the files on disk.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QWizard>

#include "common/plugin/PluginLibrary.h"
#include "common/plugin/ZvPluginAbi.h"
#include "platform/gdi/tests/FontLeakSuppression.h"
#include "platform/printui/tests/QtPrintDialogScript.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Text.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"
#include "plugins/template/tests/DemoPluginFixture.h"

namespace {

// Makes the application object on first use; later tests in the process find it through instance()
// and share it.
void OstrevinTestApp()
{
    // Static because QApplication keeps a reference to argc and uses argv for its whole life,
    // which outlasts this call.
    static int argc = 1;
    static char name[] = "ostrevin_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

// Gives the first visible top-level window of type T, or null. A null name accepts any window of
// that type. Subclasses match too, and a QWizard is a QDialog, so looking for a dialog while the
// wizard is open needs the name.
template <class T>
T* Shown(const char* name = nullptr)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(widget);
            found && found->isVisible() && (!name || found->objectName() == QLatin1String(name)))
            return found;
    return nullptr;
}

// Runs the steps once the window shows, from the event loop of its exec.
template <class T>
void WhenShown(const char* name, std::function<void(T&)> steps)
{
    // Each try is a zero-delay timer that queues the next one until the window is visible. The
    // closure copies steps but keeps name as a pointer, so callers pass literals; variables that
    // steps holds by reference must live until the steps have run.
    QTimer::singleShot(0, [name, steps] {
        if (T* window = Shown<T>(name))
            steps(*window);
        else
            WhenShown<T>(name, steps);
    });
}

// Searches the whole widget tree below parent by object name; null when nothing of type T carries
// that name.
template <class T>
T* Child(QWidget& parent, const char* id)
{
    return parent.findChild<T*>(QString::fromLatin1(id));
}

// click() returns after the button's handlers have run, including a modal dialog they open, and
// does nothing on a disabled button. The assertion leaves this helper alone, so the caller's steps
// go on after a failure.
void Click(QWidget& parent, const char* id)
{
    QAbstractButton* button = Child<QAbstractButton>(parent, id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

// Selects the first child of the first database under the single root. A failed assertion returns
// before the selection is made.
void ChoosePeriod(QWizard& wizard)
{
    auto* tree = Child<QTreeWidget>(wizard, "1285");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* database = tree->topLevelItem(0)->child(0);
    ASSERT_NE(database, nullptr);
    ASSERT_EQ(database->text(0), QStringLiteral("演示数据"));
    tree->setCurrentItem(database->child(0));
}

class OstrevinEntryTest : public TemplateTest::DemoPluginFixture {
protected:
    // A fatal failure here keeps the test body from running, so the tests use entry without
    // checking it. The library is a member, which keeps it open while entry points into it.
    void SetUp() override
    {
        OstrevinTestApp();
        DemoPluginFixture::SetUp();
        ASSERT_TRUE(library.Open(ZK_PLUGIN_DIR "/libOstrevin.so")) << library.GetError();
        entry = library.Entry<ZvToZVDataFn>(ZV_PLUGIN_ENTRY_NAME(ToZVData));
        ASSERT_NE(entry, nullptr);
    }

    // The entry as the client calls it: GBK texts, three per unit.
    int Call(const std::vector<std::string>& units, const std::string& taskFile = "")
    {
        const std::string sourceGbk = Text::Utf8ToGbk(source + "/demo2025.kvt");
        const std::string taskGbk = Text::Utf8ToGbk(taskFile.empty() ? task + "/demo.kvt" : taskFile);
        const std::string periodGbk = Text::Utf8ToGbk(targetPeriod);
        const std::string nameGbk = Text::Utf8ToGbk("与上年任务核对");
        std::vector<std::string> texts;
        for (const std::string& unit : units)
            texts.push_back(Text::Utf8ToGbk(unit));
        // Pointers are taken once texts has its final size: growing the vector may move the
        // strings, and short ones carry their characters inside the object.
        std::vector<const char*> pointers;
        for (const std::string& text : texts)
            pointers.push_back(text.c_str());
        // The last argument counts texts, not units: two units give 6.
        return entry(sourceGbk.c_str(), taskGbk.c_str(), periodGbk.c_str(), nameGbk.c_str(), pointers.data(),
                     pointers.size());
    }

    RecordingMessageSink sink;
    ZvPlugin::CPluginLibrary library;
    ZvToZVDataFn entry = nullptr;
};

// The whole road: the wizard audits, the result dialog shows the units
// chosen, its report, its export and its print; 完成 gives 1.
TEST_F(OstrevinEntryTest, TheWizardAuditsAndShowsTheResults)
{
    PrintUiTest::QtPrintDialogScript print;
    RecordingFileDialog files;
    const std::string rtf = dir.path / "结果 导出.rtf";
    bool shown = false;
    // Queued now, run from inside Call below, once the wizard's event loop turns.
    WhenShown<QWizard>(nullptr, [&](QWizard& wizard) {
        EXPECT_EQ(wizard.currentPage()->title(), QStringLiteral("任务审核"));
        EXPECT_FALSE(Child<QCheckBox>(wizard, "1044")->isVisible());
        ChoosePeriod(wizard);
        Click(wizard, "12324");
        ASSERT_EQ(wizard.currentPage()->objectName(), QStringLiteral("446"));
        EXPECT_EQ(wizard.currentPage()->title(), QStringLiteral("任务审核"));
        // Must be queued before the second click on 12324: that click runs the audit and returns
        // after the result dialog has closed, so shown can be checked right behind it.
        WhenShown<QDialog>("450", [&](QDialog& dialog) {
            shown = true;
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("审核结果"));
            EXPECT_TRUE(dialog.windowState() & Qt::WindowMaximized);
            for (const char* id : {"1507", "1342", "1502"}) {
                EXPECT_TRUE(Child<QCheckBox>(dialog, id)->isChecked()) << id;
                EXPECT_FALSE(Child<QCheckBox>(dialog, id)->isEnabled()) << id;
            }
            EXPECT_FALSE(Child<QCheckBox>(dialog, "1562")->isChecked());
            auto* tree = Child<QTreeWidget>(dialog, "1025");
            ASSERT_NE(tree, nullptr);
            // Their parent 演示集团 was not chosen: both are roots.
            ASSERT_EQ(tree->topLevelItemCount(), 2);
            EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("第一分公司"));
            EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("第三分公司"));
            tree->setCurrentItem(tree->topLevelItem(0));
            auto* report = Child<QTextEdit>(dialog, "report");
            ASSERT_NE(report, nullptr);
            EXPECT_EQ(report->toPlainText(),
                      QStringLiteral("第一分公司(110000)\n ==> 表标识(T01)\n"
                                     "   ->源任务: 上年期末资产合计=\"160.000000\" 目标任务: 年初资产合计=\"0.000000\"\n"));
            // The blocks follow the lines of the report: unit, table, difference. Two steps on
            // from the first therefore reach the difference line.
            QTextBlock unitLine = report->document()->begin();
            const QTextCharFormat unitFormat = unitLine.begin().fragment().charFormat();
            EXPECT_TRUE(unitFormat.fontWeight() >= QFont::Bold);
            // 235 / 20.0 is 11.75 points; an integer division would ask for 11.
            EXPECT_DOUBLE_EQ(unitFormat.fontPointSize(), 235 / 20.0);
            const QTextCharFormat difference = unitLine.next().next().begin().fragment().charFormat();
            EXPECT_EQ(difference.foreground().color(), QColor(0, 128, 128));
            EXPECT_FALSE(difference.fontWeight() >= QFont::Bold);

            // Every unit, then back to the one selected.
            Child<QCheckBox>(dialog, "1508")->click();
            EXPECT_TRUE(report->toPlainText().contains(QStringLiteral("第三分公司(130000)")));
            Child<QCheckBox>(dialog, "1508")->click();
            EXPECT_FALSE(report->toPlainText().contains(QStringLiteral("第三分公司(130000)")));

            // The answer has to be waiting before the click, because the file dialog is asked
            // within it.
            files.Answer(rtf);
            Click(dialog, "1504");
            ASSERT_EQ(files.Requests().size(), 1u);
            EXPECT_EQ(files.Requests()[0].filter, "rtf文件(*.rtf)|*.rtf|所有文件(*.*)|*.*||");
            const std::string written = ZkTest::ReadFile(rtf);
            // rfind with position 0 tests the beginning of the file without searching further.
            EXPECT_EQ(written.rfind("{\\rtf1", 0), 0u);
            // RTF writes a character outside ASCII as its decimal code with a fallback: 第 is
            // U+7B2C, which is 31532.
            EXPECT_NE(written.find("\\u31532?"), std::string::npos);
            const std::string missing = (dir.path / "无此目录" / "结果.rtf").string();
            files.Answer(missing);
            Click(dialog, "1504");
            // This failed export is the one message the sink holds at the end of the test.
            EXPECT_EQ(sink.Texts().back(), "不能打开文件:" + missing);
            EXPECT_FALSE(std::filesystem::exists(dir.path / "无此目录"));

            print.AnswerNext();
            Click(dialog, "1505");
            EXPECT_EQ(print.Seen(), 1);
            const std::string pdf = print.Home() + "/审核结果.pdf";
            const std::string text = (dir.path / "report.txt").string();
            ASSERT_TRUE(std::filesystem::exists(pdf));
            ASSERT_EQ(std::system(("pdftotext '" + pdf + "' '" + text + "'").c_str()), 0);
            // The font's map reads "一" back as the radical "⼀"; the rest of
            // the unit line as written.
            EXPECT_NE(ZkTest::ReadFile(text).find("分公司(110000)"), std::string::npos) << ZkTest::ReadFile(text);

            // The dialog opens maximized, so it is put back to normal before the resize; the
            // pending events are then handled so that the layout has the new size when it is
            // grabbed.
            dialog.showNormal();
            dialog.resize(1024, 768);
            QCoreApplication::processEvents();
            const QImage shot = dialog.grab().toImage();
            EXPECT_EQ(shot.size(), QSize(1024, 768));
            // The difference line is drawn in its colour.
            bool teal = false;
            // Scans from a quarter of the width, x = 256 here, and stops at the first exact match.
            // Smoothed glyph edges are blends and do not count, so one fully covered pixel is what
            // it needs.
            for (int y = 0; y < shot.height() && !teal; ++y)
                for (int x = shot.width() / 4; x < shot.width() && !teal; ++x)
                    teal = shot.pixelColor(x, y) == QColor(0, 128, 128);
            EXPECT_TRUE(teal);
            std::filesystem::create_directories(ZK_SCREENSHOT_DIR);
            (void)shot.save(QStringLiteral(ZK_SCREENSHOT_DIR "/audit-results.png"));
            // Closes the result dialog, which lets the wizard's pending click return.
            Click(dialog, "1506");
        });
        Click(wizard, "12324");
        EXPECT_TRUE(shown);
        EXPECT_TRUE(Child<QPlainTextEdit>(wizard, "1260")->toPlainText().contains(QStringLiteral("正在审核资产负债表表")));
        EXPECT_TRUE(Child<QAbstractButton>(wizard, "12325")->isEnabled());
        EXPECT_FALSE(Child<QAbstractButton>(wizard, "2")->isEnabled());
        Click(wizard, "12325");
    });
    // The table's bytes before the audit, compared with those after it to show that the target is
    // left as it was.
    const std::string before = ZkTest::ReadFile(targetPeriod + "/T01_0.dbf");
    EXPECT_EQ(Call({"110000", "100009", "第一分公司", "130000", "100009", "第三分公司"}), 1);
    EXPECT_TRUE(shown);
    EXPECT_EQ(ZkTest::ReadFile(targetPeriod + "/T01_0.dbf"), before);
    EXPECT_EQ(sink.Texts().size(), 1u);
}

// A list that is no list of triples, a task path without a folder: 0 and
// nothing shown.
TEST_F(OstrevinEntryTest, BadArgumentsShowNothing)
{
    // Four texts cannot be split into threes. No steps are queued in this test, since neither call
    // may open a window.
    EXPECT_EQ(Call({"110000", "100009", "第一分公司", "130000"}), 0);
    EXPECT_EQ(Call({"110000", "100009", "第一分公司"}, "demo.kvt"), 0);
    EXPECT_EQ(Shown<QWizard>(), nullptr);
    EXPECT_TRUE(sink.Texts().empty());
}

// The log cannot be read (its name is empty): the page says so, stays, and
// no result dialog opens; 取消 gives 0.
TEST_F(OstrevinEntryTest, ALogThatCannotBeReadKeepsThePage)
{
    const std::string settings = task + "/ZVDataConvert.properties";
    std::string text = Text::GbkToUtf8(ZkTest::ReadFile(settings));
    // The settings are searched as UTF-8 to match the literal, then written back in GBK. The
    // length is in bytes, so it is taken from the string and not counted in characters.
    text.replace(text.find("logfilename=核对日志.txt"), std::string("logfilename=核对日志.txt").size(), "logfilename=");
    ZkTest::WriteFile(settings, Text::Utf8ToGbk(text));
    WhenShown<QWizard>(nullptr, [&](QWizard& wizard) {
        ChoosePeriod(wizard);
        Click(wizard, "12324");
        // The first click turns to the audit page, this one runs the audit there.
        Click(wizard, "12324");
        EXPECT_EQ(Shown<QDialog>("450"), nullptr);
        EXPECT_TRUE(Child<QAbstractButton>(wizard, "2")->isEnabled());
        Click(wizard, "2");
    });
    // An empty unit list audits nothing and is no error.
    EXPECT_EQ(Call({}), 0);
    ASSERT_EQ(sink.Texts().size(), 1u);
    EXPECT_EQ(sink.Texts()[0], "打开文件失败!");
}

// Several mapping files: "请选择一项" offers them in order; OK needs a
// selection, 取消 ends the call before the wizard.
TEST_F(OstrevinEntryTest, SeveralMappingFilesAreChosenFromTheList)
{
    const std::string settings = task + "/ZVDataConvert.properties";
    std::string text = Text::GbkToUtf8(ZkTest::ReadFile(settings));
    // 18 is the length of "referfilename=hdzh". The doubled comma must not produce an empty choice
    // in the list.
    text.replace(text.find("referfilename=hdzh"), 18, "referfilename=demozh,,hdzh");
    ZkTest::WriteFile(settings, Text::Utf8ToGbk(text));
    QStringList offered;
    bool wizard = false;
    WhenShown<QDialog>("2001", [&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("请选择一项"));
        auto* list = Child<QListWidget>(dialog, "2004");
        for (int i = 0; i < list->count(); ++i)
            offered << list->item(i)->text();
        Click(dialog, "1");  // nothing selected: stays
        EXPECT_TRUE(dialog.isVisible());
        list->setCurrentRow(1);
        // These steps run after the dialog's own steps have ended, so they may refer to variables
        // of the test but not to locals of the enclosing lambda.
        WhenShown<QWizard>(nullptr, [&](QWizard& shown) {
            wizard = true;
            Click(shown, "2");
        });
        Click(dialog, "1");
    });
    EXPECT_EQ(Call({"110000", "100009", "第一分公司"}), 0);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("demozh"), QStringLiteral("hdzh")}));
    EXPECT_TRUE(wizard);

    // Reset so that the second call shows by itself that cancelling the list opens no wizard.
    wizard = false;
    WhenShown<QDialog>("2001", [&](QDialog& dialog) { Click(dialog, "2"); });
    EXPECT_EQ(Call({"110000", "100009", "第一分公司"}), 0);
    EXPECT_FALSE(wizard);
    EXPECT_TRUE(sink.Texts().empty());
}

}  // namespace
