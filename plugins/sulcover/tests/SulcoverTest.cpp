/*
 * Loads the sulcover plug-in as a shared library and drives its conversion wizard from the
 * outside. Each wizard test first queues its steps on a zero timer and then calls the entry; the
 * entry blocks in the wizard, whose event loop runs the steps. Afterwards the test compares the
 * entry's result, the figures and bytes in the target folder, and the messages caught by the sink.
 * Steps must be queued before the call, and they must end by closing the wizard, or the entry does
 * not return.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QWizard>

#include "common/plugin/PluginLibrary.h"
#include "common/plugin/ZvPluginAbi.h"
#include "dbf/Database.h"
#include "platform/gdi/tests/FontLeakSuppression.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "plugins/template/ConvertData.h"
#include "plugins/template/tests/DemoPluginFixture.h"

namespace {

// QApplication keeps references to argc and argv, so they are static and outlive this call. One
// application serves all tests of the process, because Qt allows no second instance, and it is
// left to live until the process ends.
void SulcoverTestApp()
{
    static int argc = 1;
    static char name[] = "sulcover_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

// Gives the first visible top-level wizard, or null. The null serves two uses: WhenShown tries
// again on it, and a test can check with it that no window was opened.
QWizard* OpenWizard()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* wizard = qobject_cast<QWizard*>(widget); wizard && wizard->isVisible())
            return wizard;
    return nullptr;
}

// Runs the steps once the wizard shows, from the event loop of its exec.
void WhenShown(std::function<void(QWizard&)> steps)
{
    // Nothing runs until an event loop turns, so this is called ahead of the entry. While no
    // wizard is visible, each try queues the next one.
    QTimer::singleShot(0, [steps] {
        if (QWizard* wizard = OpenWizard())
            steps(*wizard);
        else
            WhenShown(steps);
    });
}

// Both the object name and the widget type must match; otherwise the result is null.
template <class T>
T* Child(QWidget& parent, const char* id)
{
    return parent.findChild<T*>(QString::fromLatin1(id));
}

QAbstractButton* Button(QWizard& wizard, const char* id) { return Child<QAbstractButton>(wizard, id); }

// The item reached by the labels from the top of the tree.
QTreeWidgetItem* Item(QWizard& wizard, std::initializer_list<const char*> labels)
{
    // Walks one level for each label. While item is null the search covers the top level,
    // afterwards the children of the last match.
    auto* tree = Child<QTreeWidget>(wizard, "1285");
    QTreeWidgetItem* item = nullptr;
    for (const char* label : labels) {
        QTreeWidgetItem* next = nullptr;
        const int n = item ? item->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < n && !next; ++i) {
            QTreeWidgetItem* child = item ? item->child(i) : tree->topLevelItem(i);
            // The whole label must be equal, and the first match in tree order wins.
            if (child->text(0) == QString::fromUtf8(label))
                next = child;
        }
        // One missing label ends the walk with null. An empty list of labels gives null as well,
        // since no item is ever set.
        if (!next)
            return nullptr;
        item = next;
    }
    return item;
}

// The ASSERT returns from this helper only. The caller goes on with the old selection, and the
// failure is still recorded for the test.
void Choose(QWizard& wizard, std::initializer_list<const char*> labels)
{
    QTreeWidgetItem* item = Item(wizard, labels);
    ASSERT_NE(item, nullptr);
    Child<QTreeWidget>(wizard, "1285")->setCurrentItem(item);
}

// Opens the library anew for each test and resolves its entry. Tests go through Call or CallDemo,
// so the entry sees the same kind of arguments as from the client.
class SulcoverTest : public TemplateTest::DemoPluginFixture {
protected:
    void SetUp() override
    {
        // The application has to exist before any widget is made, so it comes first.
        SulcoverTestApp();
        DemoPluginFixture::SetUp();
        ASSERT_TRUE(library.Open(ZK_PLUGIN_DIR "/libSulcover.so")) << library.GetError();
        entry = library.Entry<ZvToZVDataFn>(ZV_PLUGIN_ENTRY_NAME(ToZVData));
        ASSERT_NE(entry, nullptr);
    }

    // The entry as the client calls it: GBK texts.
    int Call(const std::string& taskFile, std::vector<std::string> units,
             const std::string& conversion = "上年期末数转入")
    {
        // The converted texts are kept in named locals because the entry receives bare pointers
        // into them, which must stay valid until the wizard has closed.
        const std::string sourceGbk = Text::Utf8ToGbk(source + "/demo2025.kvt");
        const std::string taskGbk = Text::Utf8ToGbk(taskFile);
        const std::string periodGbk = Text::Utf8ToGbk(targetPeriod);
        const std::string nameGbk = Text::Utf8ToGbk(conversion);
        // The pointers refer to the strings in units, which is a copy owned by this call. The
        // vector must not change once they are taken. The codes are plain digits, the same bytes
        // in GBK and UTF-8, so they need no conversion.
        std::vector<const char*> keys;
        for (const std::string& unit : units)
            keys.push_back(unit.c_str());
        return entry(sourceGbk.c_str(), taskGbk.c_str(), periodGbk.c_str(), nameGbk.c_str(), keys.data(),
                     keys.size());
    }
    int CallDemo(std::vector<std::string> units) { return Call(task + "/demo.kvt", std::move(units)); }

    // Through both pages to the run.
    static void RunToTheLog(QWizard& wizard)
    {
        // Task, database and period: the path to a leaf that the task page accepts.
        Choose(wizard, {"demo2025", "演示数据", "2025年12月"});
        Button(wizard, "12324")->click();
        // Proves that the first click really changed the page. Without this check the second click
        // could just repeat the task page's refusal.
        ASSERT_EQ(wizard.currentPage()->objectName(), QStringLiteral("446"));
        // On this page the same button runs the conversion, and the wizard remains here.
        Button(wizard, "12324")->click();
    }

    // Declared before the library, so it is destroyed after it and can take messages for as long
    // as the plug-in is loaded.
    RecordingMessageSink sink;
    ZvPlugin::CPluginLibrary library;
    // Points into the loaded library and is valid only while that stays open.
    ZvToZVDataFn entry = nullptr;
};

TEST_F(SulcoverTest, TheWizardConvertsLastYearsClosingFiguresAndShowsTheLog)
{
    // Set at the end of the steps, so steps that never ran cannot pass for success.
    bool checked = false;
    WhenShown([&](QWizard& wizard) {
        // A fixed size makes the picture's size below predictable.
        wizard.resize(1024, 768);
        EXPECT_EQ(wizard.currentPage()->objectName(), QStringLiteral("107"));
        EXPECT_EQ(wizard.currentPage()->title(), QStringLiteral("任务选择"));
        // The box starts unticked, so clicking straight through does not clear the period.
        EXPECT_FALSE(Child<QCheckBox>(wizard, "1044")->isChecked());
        EXPECT_FALSE(Button(wizard, "12323")->isVisible());
        RunToTheLog(wizard);
        EXPECT_EQ(wizard.currentPage()->title(), QStringLiteral("数据转换"));
        const QString log = Child<QPlainTextEdit>(wizard, "1260")->toPlainText();
        EXPECT_TRUE(log.contains(QStringLiteral("共装入8条数据"))) << log.toStdString();
        // After a run, back, next and cancel are all disabled and only finish is left, which rules
        // out loading the same records twice.
        EXPECT_FALSE(Button(wizard, "12323")->isEnabled());
        EXPECT_FALSE(Button(wizard, "12324")->isEnabled());
        EXPECT_FALSE(Button(wizard, "2")->isEnabled());
        EXPECT_TRUE(Button(wizard, "12325")->isEnabled());
        // Lets pending layout and paint events happen, so the picture shows the page with its log.
        QCoreApplication::processEvents();
        const QImage shot = wizard.grab().toImage();
        EXPECT_EQ(shot.size(), QSize(1024, 768));
        // QImage::save does not create missing folders.
        std::filesystem::create_directories(ZK_SCREENSHOT_DIR);
        (void)shot.save(QStringLiteral(ZK_SCREENSHOT_DIR "/conversion-log.png"));
        checked = true;
        Button(wizard, "12325")->click();
    });
    EXPECT_EQ(CallDemo({"100009", "110000", "120000", "130000"}), 1);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(sink.Texts().empty());
    // A1 takes last year's closing figure, 90, while B1 beside it holds 100.
    EXPECT_EQ(Number(targetPeriod, "T01", "110000", "A1"), 90);
    EXPECT_EQ(Number(targetPeriod, "T01", "110000", "B1"), 100);
    EXPECT_EQ(Text(task + "/演示数据", "FM", "130000", "DWMC"), "第三分公司");
}

TEST_F(SulcoverTest, TheResultTellsWhetherTheTargetChanged)
{
    // The close button after a run: the figures are changed, so 1.
    WhenShown([](QWizard& wizard) {
        // Closing the window is not the finish button, yet the result must still report the
        // change, since the figures are already written.
        RunToTheLog(wizard);
        wizard.close();
    });
    EXPECT_EQ(CallDemo({"110000"}), 1);
    EXPECT_EQ(Number(targetPeriod, "T01", "110000", "A1"), 90);

    // 取消 before a run: nothing changed, every file as it was.
    const std::string before = ZkTest::ReadFile(targetPeriod + "/T01_0.dbf");
    // The steps reach the second page but do not press next there, so only the task page's checks
    // have run.
    WhenShown([](QWizard& wizard) {
        Choose(wizard, {"demo2025", "演示数据", "2025年12月"});
        Button(wizard, "12324")->click();
        Button(wizard, "2")->click();
    });
    EXPECT_EQ(CallDemo({"120000"}), 0);
    // Comparing the whole file also catches changes outside the chosen unit, such as a rewritten
    // header.
    EXPECT_EQ(ZkTest::ReadFile(targetPeriod + "/T01_0.dbf"), before);

    // No separator in the task path: the settings are not read, no window.
    EXPECT_EQ(Call("demo.kvt", {"110000"}), 0);
    // The entry returned without entering an event loop, so no steps were queued for this call.
    EXPECT_EQ(OpenWizard(), nullptr);
    EXPECT_TRUE(sink.Texts().empty());
}

TEST_F(SulcoverTest, TheTaskPageAcceptsOnlyAPeriodThatIsFree)
{
    // Beside the period: a folder that names no period, "time" of a second
    // database, "temp" and a folder without tables.
    std::filesystem::create_directories(source + "/演示数据/备份");
    // This folder looks like a database with a period; it must be missing from the tree all the
    // same.
    std::filesystem::create_directories(source + "/temp/202512");
    // The copy brings its tables along, and renaming its only period to "time" makes a database
    // without periods.
    std::filesystem::copy(source + "/演示数据", source + "/旧库", std::filesystem::copy_options::recursive);
    std::filesystem::rename(source + "/旧库/202512", source + "/旧库/time");
    std::filesystem::create_directories(source + "/空目录/202512");
    MnDatabase held;
    WhenShown([&](QWizard& wizard) {
        auto* tree = Child<QTreeWidget>(wizard, "1285");
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* root = tree->topLevelItem(0);
        ASSERT_EQ(root->childCount(), 2);
        // In GBK byte order: 旧 (BEC9) before 演 (D1DD).
        EXPECT_EQ(root->child(0)->text(0), QStringLiteral("旧库"));
        // "time" is not listed as a period. Its path is kept on the database's own item, which
        // therefore has no children.
        EXPECT_EQ(root->child(0)->childCount(), 0);
        EXPECT_EQ(root->child(1)->text(0), QStringLiteral("演示数据"));
        // Only one child, although 备份 lies beside the period.
        ASSERT_EQ(root->child(1)->childCount(), 1);
        EXPECT_EQ(root->child(1)->child(0)->text(0), QStringLiteral("2025年12月"));

        // Four refused tries follow, each adding one message and staying on the page: nothing
        // selected, the task itself, a database that has a period below it, and a period whose
        // database is held.
        Button(wizard, "12324")->click();
        Choose(wizard, {"demo2025"});
        Button(wizard, "12324")->click();
        Choose(wizard, {"demo2025", "演示数据"});
        Button(wizard, "12324")->click();
        // Holds the cover table in the database folder, not one in the period folder, so this
        // covers the check of the folder above the period.
        ASSERT_TRUE(held.Open((source + "/演示数据").c_str(), "FM"));
        Choose(wizard, {"demo2025", "演示数据", "2025年12月"});
        Button(wizard, "12324")->click();
        EXPECT_EQ(wizard.currentPage()->objectName(), QStringLiteral("107"));
        ASSERT_TRUE(held.Close());
        // A database with only "time" is chosen itself.
        Choose(wizard, {"demo2025", "旧库"});
        // Accepted although it is at the second level: the item has no children and carries the
        // path of its "time" folder.
        Button(wizard, "12324")->click();
        EXPECT_EQ(wizard.currentPage()->objectName(), QStringLiteral("446"));
        Button(wizard, "2")->click();
    });
    EXPECT_EQ(CallDemo({"110000"}), 0);
    ASSERT_EQ(sink.Messages().size(), 4u);
    EXPECT_EQ(sink.Texts()[0], "请选择一个任务");
    EXPECT_EQ(sink.Texts()[1], "该任务有多个数据库，请选择一个数据库");
    EXPECT_EQ(sink.Texts()[2], "该任务有多个数据库，请选择一个数据库");
    EXPECT_EQ(sink.Messages()[3].text, "选中的任务正在打开，请先关闭该任务!");
    EXPECT_EQ(sink.Messages()[3].caption, "打开任务错误");
    EXPECT_EQ(sink.Messages()[3].type, MB_OK | MB_ICONERROR);
}

// A conversion without a log it can write loads nothing, however often
// 下一步 is pressed: no log named, and a log name where a folder stands.
TEST_F(SulcoverTest, WithoutAWritableLogNothingIsLoaded)
{
    {
        // Appending keeps the fixture's settings. Binary mode keeps the GBK bytes and the \r\n as
        // written, and the leading \r\n ends a last line that may lack its own break.
        std::FILE* settings = std::fopen((task + "/ZVDataConvert.properties").c_str(), "ab");
        ASSERT_NE(settings, nullptr);
        const std::string lines = Text::Utf8ToGbk("\r\n无日志.referfilename=demozh\r\n"
                                                  "日志是目录.referfilename=demozh\r\n日志是目录.logfilename=日志\r\n");
        std::fwrite(lines.data(), 1, lines.size(), settings);
        std::fclose(settings);
    }
    // A folder now stands under the very name the second conversion gives for its log.
    std::filesystem::create_directories(task + "/日志");
    const std::string before = ZkTest::ReadFile(targetPeriod + "/T01_0.dbf");
    for (const char* conversion : {"无日志", "日志是目录"}) {
        SCOPED_TRACE(conversion);
        // Each round counts its own messages, so those of the round before must go.
        sink.Clear();
        WhenShown([](QWizard& wizard) {
            RunToTheLog(wizard);
            // RunToTheLog has already pressed next once on this page. This second press makes the
            // two messages expected below.
            Button(wizard, "12324")->click();
            EXPECT_EQ(wizard.currentPage()->objectName(), QStringLiteral("446"));
            // A refused run does not switch the wizard to finish only, so the user can still
            // cancel.
            EXPECT_TRUE(Button(wizard, "2")->isEnabled());
            Button(wizard, "2")->click();
        });
        EXPECT_EQ(Call(task + "/demo.kvt", {"110000"}, conversion), 0);
        EXPECT_EQ(ZkTest::ReadFile(targetPeriod + "/T01_0.dbf"), before);
        ASSERT_EQ(sink.Messages().size(), 2u);
        // rfind with position 0 tests for a prefix; what follows the colon differs between the
        // rounds.
        EXPECT_EQ(sink.Texts()[0].rfind("不能打开文件:", 0), 0u) << sink.Texts()[0];
        EXPECT_EQ(sink.Messages()[0].type, MB_OK | MB_ICONERROR);
    }
}

// Calls the label function directly, so it needs neither the application nor the plug-in.
TEST(PeriodFolderLabel, LabelsOfPeriodFolders)
{
    // "200503" has a nonzero number after its fourth character and becomes a month. "20050" has
    // only 0 there, and "2005" and "data" have nothing there, so all three get the whole-year
    // label.
    const std::pair<const char*, const char*> cases[] = {
        {"200503", "2005年03月"}, {"2005", "2005全年"}, {"20050", "20050全年"}, {"data", "data全年"}};
    for (const auto& [name, label] : cases)
        EXPECT_EQ(ZvTemplate::PeriodFolderLabel(name), label) << name;
}

}  // namespace
