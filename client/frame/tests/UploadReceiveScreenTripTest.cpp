// The upload → receive trip as a new user of scripts/run makes it through
// the menus: 110000's staff list (职工明细表) on screen, 上报数据 of every
// unit to a ".fdt", 数据库管理 → 汇总库, 接收数据 of the file with every
// table; then 110000 in 汇总库 shows its staff, and every table of every
// unit equals the sender's.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QLabel>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "client/document/tests/TaskDocumentSupport.h"
#include "client/frame/tests/DemoScreen.h"
#include "client/frame/tests/TripCompare.h"
#include "client/tableviews/InputChildFrame.h"
#include "client/units/dbmaint/tests/DbMaintTestSupport.h"
#include "client/units/dialogs/PageSelUnits.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/qt/CommandRouter.h"
#include "platform/ui/qt/WizardSheet.h"
#include "report/database/FhDBFDatabase.h"
#include "report/tasktime/TaskTime.h"
#include "table/Table.h"

namespace fs = std::filesystem;

namespace {

using UploadReceiveScreenTrip = DemoScreenTest;

// The program's windows need the application before the fixture makes them.
struct ApplicationEnvironment : ::testing::Environment {
    void SetUp() override { DocTest::EnsureApplication(); }
};
// The variable exists for its initializer, which registers the environment before main runs the
// tests; googletest then owns the object and calls SetUp ahead of the first test.
[[maybe_unused]] ::testing::Environment* const g_application =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

// "name salary" of the staff rows the data-entry table shows.
std::vector<std::string> ShownStaff(CTable& staff)
{
    std::vector<std::string> lines;
    // Rows outside the float region are skipped. Columns 0 and 2 are taken as the table's own
    // text, in display order, so a changed order or number format fails the comparison too.
    for (int r = 0; r < staff.GetRowCount(); ++r)
        if (staff.IsFloatRow(r))
            lines.push_back(staff.GetCellValue(r, 0) + " " + staff.GetCellValue(r, 2));
    return lines;
}

void ShowStaffOf(CMainFrame* frame, CQuorbinDoc* doc, const char* unit)
{
    // The unit is set before the views are told to update, and the events are processed before the
    // window is looked up. A failed assertion here leaves only this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    doc->SetCurrentUnitKey(unit);
    doc->UpdateAllViews(nullptr, 1);
    QCoreApplication::processEvents();
    Quarne::CInputChildFrame* window = InputWindowTest::FindInputWindow(frame);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->SelectTable(doc->FindTable("T03")), 1);
    QCoreApplication::processEvents();
}

}  // namespace

TEST_F(UploadReceiveScreenTrip, TheStaffListOf110000ArrivesInTheSummaryDatabase)
{
    ASSERT_NO_FATAL_FAILURE(ShowStaffOf(frame, doc, "110000"));
    ASSERT_EQ(ShownStaff(*doc->FindTable("T03")), (std::vector<std::string>{"职工乙 4800.00", "职工甲 5000.00"}));
    const std::set<std::string> units{"100009", "110000", "120000", "130000"};
    const std::string package = home.Path() + "/out/all.fdt";
    fs::create_directories(home.Path() + "/out");
    std::string uploaded;
    // The handler is set before the command that opens the wizard, as the line after that command
    // already reads what the handler stored. An assertion that fails inside leaves only the
    // handler; uploaded then stays empty and the check after the command stops the test.
    DbMaintTest::WhenModal([&](QWidget* window) {
        auto* wizard = dynamic_cast<CWizardSheet*>(window);
        ASSERT_NE(wizard, nullptr);
        auto* page = dynamic_cast<CPageSelUnits*>(wizard->currentPage());
        ASSERT_NE(page, nullptr);
        // The page's selection is set directly instead of through its controls, and before the
        // first click on "12324" moves the wizard on.
        page->m_setSelUnits = units;
        DbMaintTest::Click(wizard, "12324");
        DbMaintTest::Click(wizard, "12324");  // every table
        DbMaintTest::Type(wizard->currentPage(), "1187", package.c_str());
        DbMaintTest::Click(wizard, "12324");
        DbMaintTest::Find<QCheckBox>(wizard->currentPage(), "1265")->setChecked(false);
        DbMaintTest::Click(wizard, "12324");
        DbMaintTest::Click(wizard, "12324");  // writes the package
        // The closing text is read while the wizard is still open; the next click ends it.
        uploaded = DbMaintTest::Find<QLabel>(wizard->currentPage(), "1270")->text().toStdString();
        DbMaintTest::Click(wizard, "12325");
    });
    ASSERT_TRUE(frame->GetRouter().Execute(33647, CommandSource::User));
    ASSERT_EQ(uploaded, "上报文件完成。") << RoundTrip::Lines(sink.Texts());

    DbMaintTest::WhenModal([](QWidget* window) {
        auto* list = DbMaintTest::Find<QTreeWidget>(window, "1041");
        ASSERT_NE(list, nullptr);
        // Index 1 is the second database of the list; the name check after the command confirms
        // that it is 汇总库.
        list->setCurrentItem(list->topLevelItem(1));
        DbMaintTest::Click(window, "1");
    });
    ASSERT_TRUE(frame->GetRouter().Execute(33653, CommandSource::User));
    ASSERT_EQ(doc->GetCurrentDatabase()->GetDBName(), "汇总库");

    RecordingFileDialog files;
    // The file answer is in place before the handler clicks "1160", and the object lives on past
    // the command that needs it.
    files.AnswerFiles({package});
    std::string loaded;
    DbMaintTest::WhenModal([&loaded](QWidget* window) {
        auto* wizard = dynamic_cast<CWizardSheet*>(window);
        ASSERT_NE(wizard, nullptr);
        DbMaintTest::Click(wizard->currentPage(), "1160");
        DbMaintTest::Click(wizard, "12324");
        DbMaintTest::Click(wizard, "12324");
        DbMaintTest::Click(wizard, "12324");  // loads
        loaded = DbMaintTest::Find<QLabel>(wizard->currentPage(), "1163")->text().toStdString();
        DbMaintTest::Click(wizard, "12325");
    });
    ASSERT_TRUE(frame->GetRouter().Execute(33646, CommandSource::User));
    QCoreApplication::processEvents();
    EXPECT_EQ(loaded, "装入数据库完成");
    // The closing text alone is not enough: a message in the sink fails the trip as well.
    EXPECT_TRUE(sink.Texts().empty()) << RoundTrip::Lines(sink.Texts());

    // 汇总库 is now the current database, so the same two rows as at the start must come from the
    // received tables.
    ASSERT_NO_FATAL_FAILURE(ShowStaffOf(frame, doc, "110000"));
    EXPECT_EQ(ShownStaff(*doc->FindTable("T03")), (std::vector<std::string>{"职工乙 4800.00", "职工甲 5000.00"}));

    const std::string period = doc->GetCurTaskTime()->toString();
    const fs::path task = fs::path(doc->GetTaskDir());
    // The period and the task folder are read while the database is open; it is closed before the
    // comparison, which reads the tables from disk itself.
    doc->LeaveCurrentDatabase();
    (void)doc->CloseDatabase();
    // A ".fdt" carries the tables themselves, so the default rules apply: float rows must keep
    // their numbers, no blank record may stand in for one the sender lacked, and the attachments
    // are compared too. Only the current period is named, as the package holds no other.
    const std::vector<std::string> differences =
        RoundTrip::CompareDatabases(task / "演示数据", task / "汇总库", "FM", {period}, units);
    EXPECT_TRUE(differences.empty()) << RoundTrip::Lines(differences);
}
