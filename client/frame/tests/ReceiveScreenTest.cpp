/*
 * Sends units out of one database as package files and loads them into another by driving the
 * modal wizards that the menu commands open. Each dialog's handler is registered with WhenModal
 * before the router command runs, because Execute returns only once the dialog has closed. The
 * handlers write what they saw into the test's local variables, which are checked afterwards. The
 * steps build on each other: the packages must exist and the target database must be current
 * before anything is received.
 */
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "client/document/QuorbinDoc.h"
#include "client/frame/MainFrame.h"
#include "client/frame/tests/DemoScreen.h"
#include "client/units/dbmaint/tests/DbMaintTestSupport.h"
#include "client/units/dialogs/PageSelUnits.h"
#include "client/units/views/SelUnitListView.h"
#include "client/units/views/SortUnitList.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/CommandRouter.h"
#include "platform/ui/qt/WizardSheet.h"
#include "report/database/FhDBFDatabase.h"



namespace {

void ReceiveScreenSave(QWidget* window, const char* name)
{
    // QImage::save does not create folders, so the directory is made first; one that already
    // exists is no error. The result of the save is dropped, so a picture that cannot be written
    // does not fail the test.
    std::filesystem::create_directories(ZK_SCREENSHOT_DIR);
    (void)window->grab().toImage().save(QString::fromUtf8(ZK_SCREENSHOT_DIR "/") + QString::fromUtf8(name));
}

// Drives the five pages of "上报数据" for the units into the file at path;
// the title of the third page is kept.
void ReceiveScreenUpload(const std::set<std::string>& units, const std::string& path, bool audit,
                         std::string& thirdTitle, std::string& result)
{
    // The handler runs after this function has returned, during the caller's Execute. Units and
    // path are therefore copied, since callers pass temporaries, while thirdTitle and result are
    // references and must outlive that command.
    DbMaintTest::WhenModal([=, &thirdTitle, &result](QWidget* window) {
        auto* wizard = dynamic_cast<CWizardSheet*>(window);
        ASSERT_NE(wizard, nullptr);
        auto* page = dynamic_cast<CPageSelUnits*>(wizard->currentPage());
        ASSERT_NE(page, nullptr);
        // The selection is set on the page directly and must be in place before the first click
        // moves on.
        page->m_setSelUnits = units;
        DbMaintTest::Click(wizard, "12324");
        DbMaintTest::Click(wizard, "12324");  // every table
        // Two clicks have led from page 1 to page 3, so this is the title with "5步骤之3" in it.
        thirdTitle = wizard->windowTitle().toStdString();
        DbMaintTest::Type(wizard->currentPage(), "1187", path.c_str());
        // Only the package with 110000 is pictured, so the second upload does not overwrite the
        // file.
        if (units.count("110000"))
            ReceiveScreenSave(wizard, "upload-step3.png");
        DbMaintTest::Click(wizard, "12324");
        // currentPage() is asked again after each move, because the controls belong to the page
        // now showing.
        DbMaintTest::Find<QCheckBox>(wizard->currentPage(), "1265")->setChecked(audit);
        DbMaintTest::Click(wizard, "12324");
        DbMaintTest::Click(wizard, "12324");  // writes the package
        result = DbMaintTest::Find<QLabel>(wizard->currentPage(), "1270")->text().toStdString();
        DbMaintTest::Click(wizard, "12325");
    });
}

}  // namespace

using ReceiveScreen = DemoScreenTest;

// The demo's round trip through the menus: 上报数据 writes "a.fdt" (110000,
// 120000) and "b.fap" (130000) from 演示数据, 数据库管理 makes 汇总库
// current, and 接收数据 loads both packages into it; pane 216 then lists
// the three units.
TEST_F(ReceiveScreen, PackagesOfTheDemoArriveInTheSummaryDatabase)
{
    const std::string out = home.Path() + "/out";
    std::filesystem::create_directories(out);
    std::string title, result;
    ReceiveScreenUpload({"110000", "120000"}, out + "/a.fdt", true, title, result);
    ASSERT_TRUE(frame->GetRouter().Execute(33647, CommandSource::User));
    EXPECT_EQ(title, "上报数据 - 5步骤之3 - 上报方式");
    EXPECT_EQ(result, "上报文件完成。");
    // 130000 fails its audit (利润总额 −30): sent without the audit.
    ReceiveScreenUpload({"130000"}, out + "/b.fap", false, title, result);
    ASSERT_TRUE(frame->GetRouter().Execute(33647, CommandSource::User));
    EXPECT_EQ(result, "上报文件完成。");
    ASSERT_TRUE(std::filesystem::exists(out + "/a.fdt"));
    ASSERT_TRUE(std::filesystem::exists(out + "/b.fap"));

    DbMaintTest::WhenModal([](QWidget* window) {
        auto* list = DbMaintTest::Find<QTreeWidget>(window, "1041");
        ASSERT_NE(list, nullptr);
        // The count is checked before row 1, the second database, is read and selected.
        ASSERT_EQ(list->topLevelItemCount(), 2);
        ASSERT_EQ(list->topLevelItem(1)->text(1).toStdString(), "汇总库");
        list->setCurrentItem(list->topLevelItem(1));
        DbMaintTest::Click(window, "1");
    });
    ASSERT_TRUE(frame->GetRouter().Execute(33653, CommandSource::User));
    ASSERT_NE(doc->GetCurrentDatabase(), nullptr);
    ASSERT_EQ(doc->GetCurrentDatabase()->GetDBName(), "汇总库");

    RecordingFileDialog files;
    // Both paths are queued before the command runs, because the wizard needs them while Execute
    // is still in progress.
    files.AnswerFiles({out + "/a.fdt", out + "/b.fap"});
    std::string loaded, loadTitle;
    // -1 means that the handler never ran. It sets 0 and then counts, so one leftover progress
    // window gives 1, and only a handler that ran and found none gives the expected 0.
    int progressBehind = -1;
    DbMaintTest::WhenModal([&loaded, &loadTitle, &progressBehind](QWidget* window) {
        auto* wizard = dynamic_cast<CWizardSheet*>(window);
        ASSERT_NE(wizard, nullptr);
        // The check of the existing units ("正在检查现存数据...") has ended
        // before the wizard: no progress window behind it.
        progressBehind = 0;
        // topLevelWidgets() includes hidden windows, so a progress window that was merely hidden
        // would count too.
        for (QWidget* top : QApplication::topLevelWidgets())
            progressBehind += top->objectName() == QStringLiteral("104") ? 1 : 0;
        DbMaintTest::Click(wizard->currentPage(), "1160");
        DbMaintTest::Click(wizard, "12324");
        EXPECT_EQ(wizard->currentPage()->objectName().toStdString(), "选择表");
        DbMaintTest::Click(wizard, "12324");
        // Read one page after 选择表, to catch a caption kept from that page.
        loadTitle = wizard->windowTitle().toStdString();
        DbMaintTest::Click(wizard, "12324");  // loads
        // The label is read straight after the click, so the load has to finish within it.
        loaded = DbMaintTest::Find<QLabel>(wizard->currentPage(), "1163")->text().toStdString();
        auto* bar = DbMaintTest::Find<QProgressBar>(wizard->currentPage(), "1301");
        EXPECT_EQ(bar->value(), bar->maximum());
        ReceiveScreenSave(wizard, "receive-loaded.png");
        DbMaintTest::Click(wizard, "12325");
    });
    ASSERT_TRUE(frame->GetRouter().Execute(33646, CommandSource::User));
    QCoreApplication::processEvents();
    EXPECT_EQ(loaded, "装入数据库完成");
    EXPECT_EQ(progressBehind, 0);
    EXPECT_EQ(loadTitle, "接收下级数据") << "the table page's caption stays behind it";
    EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();

    QDockWidget* listDock = frame->GetPane(216);
    ASSERT_NE(listDock, nullptr);
    // The pane may be hidden or stand behind another tab, so it is shown and raised before the
    // picture is taken.
    listDock->show();
    listDock->raise();
    QCoreApplication::processEvents();
    auto* pane = dynamic_cast<CSelUnitListView*>(listDock->widget());
    ASSERT_NE(pane, nullptr);
    QTableView* rows = pane->GetList().GetSafeHwnd();
    std::vector<std::string> keys;
    for (int r = 0; r < rows->model()->rowCount(); ++r)
        keys.push_back(rows->model()->index(r, 0).data().toString().toStdString() + " " +
                       rows->model()->index(r, 1).data().toString().toStdString());
    // This check does not stop the test, so with a wrong count the loop at the end still names a
    // missing unit and prints the whole list.
    EXPECT_EQ(keys.size(), 3u);
    const QImage shot = frame->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(1024, 768));
    ReceiveScreenSave(frame, "receive-units.png");
    std::string all;
    for (const std::string& key : keys)
        all += key + "\n";
    // Each id is looked up in the joined text, so the order of the rows does not matter.
    for (const char* unit : {"110000", "120000", "130000"})
        EXPECT_NE(all.find(unit), std::string::npos) << all;
}
