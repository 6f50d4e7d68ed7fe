// The two plug-ins run from 传送 of the demo task as the client runs them:
// the task document's items 61455 and 61457 load the libraries from the
// build's plug-in folder and call their entries; the wizard and the import
// dialog are answered by name, the document's dialogs by its hooks.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QWizard>

#include "client/demo/DemoTask.h"
#include "client/document/TaskPluginDialogs.h"
#include "client/document/tests/TaskCommandsSupport.h"
#include "common/plugin/PluginLibrary.h"
#include "platform/gdi/tests/FontLeakSuppression.h"
#include "report/ui/DesktopOpen.h"
#include "table/Table.h"

namespace {

// Runs the steps on the first visible top-level window of the type and
// title once it shows.
template <class Window>
void WhenShown(const QString& title, std::function<void(Window&)> steps)
{
    // A zero timer fires only once an event loop runs, so this must be queued before the call that
    // blocks in the window's exec; the steps then run inside that exec.
    QTimer::singleShot(0, [title, steps] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<Window*>(widget);
                window && window->isVisible() && (title.isNull() || window->windowTitle() == title)) {
                // The steps run on the first match alone, and the return ends the polling, so they
                // are carried out once for each WhenShown call.
                steps(*window);
                return;
            }
        // The window is not there yet, so another try is queued. Polling this way needs no fixed
        // delay, however long the plug-in takes to build its window.
        WhenShown<Window>(title, steps);
    });
}

// Looks the button up by object name among all descendants and gives null when none has it. The
// numbers used as names are part of what these tests rely on, so renaming a control breaks them.
QAbstractButton* Button(QWidget& window, const char* id) { return window.findChild<QAbstractButton*>(QString::fromLatin1(id)); }

// A demo task whose dialogs answer by themselves. The constructor installs process-wide hooks and
// the destructor takes them out again, so only one MenuTask should live at a time.
struct MenuTask : DocTest::CommandTask {
    // The hook lambdas capture nothing and read their answers from these statics. The units
    // outlive a test, so a test that depends on the choice sets them before it runs its command.
    inline static std::set<std::string> s_units;
    inline static std::string s_folder;
    Report::DesktopOpener previous;
    std::vector<std::string> opened;

    MenuTask()
    {
        doc.SetMode(1);
        ZvPlugin::SetPluginFolder(ZK_PLUGIN_DIR);
        std::string error;
        // Last year's task inside the task folder, so the test's folder
        // holds everything it makes.
        EXPECT_TRUE(QuarneDemo::MakeDemoSourceTaskFolder(demo.File("demo2025"), &error)) << error;
        EXPECT_TRUE(QuarneDemo::MakeDemoImportFolder(demo.File("导入数据"), &error)) << error;
        // The task document finds last year's task through this setting: a relative path with
        // backslashes that names the demo2025 folder made above.
        doc.GetConfig()->SetString("zvconvertdata1.task", ".\\demo2025\\demo2025.kvt");
        s_folder = demo.File("导入数据");
        CTaskPluginDialogs::s_pChooseFolder = [](std::string& folder) {
            folder = s_folder;
            return 1;
        };
        CTaskPluginDialogs::s_pChooseDatabase = [](const std::vector<std::string>&) { return 0; };
        // Stands in for the unit dialog: whatever the document offers, the chosen set becomes
        // s_units and the dialog counts as confirmed.
        CTaskPluginDialogs::s_pChooseUnits = [](CQuorbinDoc&, DbfCore::DfDbaseFile&, const std::string&,
                                                std::set<std::string>& chosen) {
            chosen = s_units;
            return IDOK;
        };
        // Targets are recorded instead of opened on the desktop. The lambda holds this object's
        // address, which is why the destructor must put the previous opener back.
        previous = Report::SetDesktopOpener([this](const std::string& target) {
            opened.push_back(target);
            return true;
        });
    }
    ~MenuTask()
    {
        Report::SetDesktopOpener(previous);
        ZvPlugin::SetPluginFolder({});
        CTaskPluginDialogs::s_pChooseFolder = nullptr;
        CTaskPluginDialogs::s_pChooseDatabase = nullptr;
        CTaskPluginDialogs::s_pChooseUnits = nullptr;
    }
};

TEST(PluginMenu, LastYearsClosingFiguresBecomeTheOpeningFigures)
{
    MenuTask task;
    MenuTask::s_units = {"100009", "110000", "120000", "130000"};
    ASSERT_TRUE(task.Update(61455).enabled);
    // An ASSERT inside the lambda leaves only the lambda, not the test. The flag therefore stays
    // false unless the steps got as far as the finish button.
    bool ran = false;
    WhenShown<QWizard>(QString(), [&](QWizard& wizard) {
        auto* tree = wizard.findChild<QTreeWidget*>(QStringLiteral("1285"));
        QTreeWidgetItem* root = tree->topLevelItemCount() ? tree->topLevelItem(0) : nullptr;
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->childCount(), 1);
        ASSERT_EQ(root->child(0)->childCount(), 1);
        EXPECT_EQ(root->child(0)->child(0)->text(0), QStringLiteral("2025年12月"));
        // Only the period at the third level can be converted; the task above it would be refused
        // by the page.
        tree->setCurrentItem(root->child(0)->child(0));
        // The first click leaves the task page. The second runs the conversion, after which the
        // wizard stays on the log page and offers only the finish button.
        Button(wizard, "12324")->click();
        Button(wizard, "12324")->click();
        // Read before the click below, because that click closes the wizard.
        ran = Button(wizard, "12325")->isEnabled();
        Button(wizard, "12325")->click();
    });
    ASSERT_TRUE(task.Run(61455));
    EXPECT_TRUE(ran);
    // The streamed text is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(task.sink.Texts().empty()) << task.sink.Texts().front();
    // Column 1 of rows 1 to 4; the last figure equals the sum of the others, 90 + 40 + 30 = 160.
    const double opening[] = {90, 40, 30, 160};
    for (int row = 1; row <= 4; ++row)
        EXPECT_EQ(task.Figure("110000", "T01", row, 1), opening[row - 1]) << row;
    // Column 2 of the same row is checked beside the 90 in column 1, so figures written to the
    // wrong column would show.
    EXPECT_EQ(task.Figure("110000", "T01", 1, 2), 100);
    // The document has to show the unit first, since the cell below is read from the table it then
    // holds.
    task.Show("130000");
    EXPECT_EQ(task.doc.FindTable("FM")->GetCellValue(2, 1), "第三分公司");
}

TEST(PluginMenu, TheIncomeStatementComesFromAFolderOfDbfFiles)
{
    MenuTask task;
    MenuTask::s_units = {"110000"};
    ASSERT_TRUE(task.Update(61457).enabled);
    // The title is given here, so another visible dialog would not be taken for the import dialog.
    WhenShown<QDialog>(QStringLiteral("准备导入数据："), [](QDialog& dialog) { Button(dialog, "1")->click(); });
    ASSERT_TRUE(task.Run(61457));
    EXPECT_EQ(task.sink.Texts(), std::vector<std::string>{"数据导入成功!"});
    // Exactly one target was handed to the desktop opener: the import log in the task folder.
    EXPECT_EQ(task.opened, std::vector<std::string>{task.demo.File("导入日志.txt")});
    // The three figures belong together: 210 - 160 = 50.
    EXPECT_EQ(task.Figure("110000", "T02", 1, 1), 210);
    EXPECT_EQ(task.Figure("110000", "T02", 2, 1), 160);
    EXPECT_EQ(task.Figure("110000", "T02", 3, 1), 50);
}

// 审核's audit against last year's task: the wizard audits, the result
// dialog shows both units chosen, and no figure changes.
TEST(PluginMenu, TheAuditShowsWhatLastYearsTaskWouldChange)
{
    MenuTask task;
    // The audit reads its own setting; the constructor fills in only the one for the conversion.
    task.doc.GetConfig()->SetString("zvconvertdata2.task", ".\\demo2025\\demo2025.kvt");
    MenuTask::s_units = {"110000", "130000"};
    ASSERT_TRUE(task.Update(61456).enabled);
    // Starting at -1 tells a result dialog that never showed from one that showed no units.
    int roots = -1;
    WhenShown<QWizard>(QString(), [&](QWizard& wizard) {
        auto* tree = wizard.findChild<QTreeWidget*>(QStringLiteral("1285"));
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        tree->setCurrentItem(tree->topLevelItem(0)->child(0)->child(0));
        Button(wizard, "12324")->click();
        // Queued before the click that starts the audit, so the steps are already waiting when the
        // result dialog appears.
        WhenShown<QDialog>(QStringLiteral("审核结果"), [&](QDialog& dialog) {
            roots = dialog.findChild<QTreeWidget*>(QStringLiteral("1025"))->topLevelItemCount();
            Button(dialog, "1506")->click();
        });
        Button(wizard, "12324")->click();
        Button(wizard, "12325")->click();
    });
    ASSERT_TRUE(task.Run(61456));
    EXPECT_EQ(roots, 2);
    EXPECT_TRUE(task.sink.Texts().empty()) << task.sink.Texts().front();
    // The conversion in the first test turns this same cell into 160. Finding 0 here shows that
    // the audit compared without writing.
    EXPECT_EQ(task.Figure("110000", "T01", 4, 1), 0);
}

// 传送's workbook export: one workbook per unit in the folder given.
TEST(PluginMenu, TheWorkbookExportFillsTheTemplatePerUnit)
{
    MenuTask task;
    ASSERT_TRUE(task.Update(61503).enabled);
    const std::string folder = task.demo.File("上报");
    // The folder starts empty, so a workbook found in it afterwards comes from this export.
    std::filesystem::create_directories(folder);
    WhenShown<QDialog>(QStringLiteral("上报Excel数据"), [&](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("1379"))->setText(QString::fromStdString(folder));
        Button(dialog, "1")->click();
        Button(dialog, "2")->click();
    });
    ASSERT_TRUE(task.Run(61503));
    EXPECT_EQ(task.sink.Texts(), std::vector<std::string>{"导数成功"});
    // The unit's code is part of the file name, which keeps the workbooks of several units apart
    // in one folder.
    EXPECT_TRUE(std::filesystem::exists(folder + "/演示报表_110000.xlsx"));
}

}  // namespace
