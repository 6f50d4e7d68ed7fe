// 跨任务提取数据 from another task: a copy of the demo task whose figures
// and staff list were changed is the source, the demo's empty 汇总库 the
// target, every table and unit taken as the demo's extraction mode
// "全部报表" lists them. What arrives equals the source, table by table.

#include <filesystem>
#include <set>
#include <string>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "client/demo/DemoTask.h"
#include "client/document/tests/TaskCommandsSupport.h"
#include "client/frame/tests/TripCompare.h"
#include "client/frame/tests/TripData.h"
#include "client/units/dbmaint/DlgExtractFM.h"
#include "client/units/dialogs/DlgUnitSel.h"
#include "common/config/Config.h"
#include "dbf/Database.h"
#include "platform/testsupport/TestSupport.h"
#include "report/tasktime/TaskTime.h"
#include "table/Table.h"

namespace fs = std::filesystem;

namespace {

// Every chosen unit, as the unit dialog of the run would give them.
struct AllUnitsChosen {
    AllUnitsChosen()
    {
        CDlgUnitSel::s_pRunner = [](CDlgUnitSel& dialog) {
            dialog.m_setSelUnits = {"100009", "110000", "120000", "130000"};
            return IDOK;
        };
    }
    ~AllUnitsChosen() { CDlgUnitSel::s_pRunner = nullptr; }
};

// The source task's changes: 110000's first figure of T01 and its staff
// list get values the target task never held (and 120000 the trips' wider
// staff list and attachments).
void ChangeSourceTask(const fs::path& period)
{
    MnDatabase figures;
    ASSERT_TRUE(figures.Open(period.string().c_str(), "T01"));
    bool changed = false;
    for (bool more = figures.MoveFirst(); more && !figures.IsEOF() && !changed; more = figures.MoveNext()) {
        std::string unit;
        (void)figures.GetFieldValue(1, unit);
        if (unit == "110000")
            changed = figures.Edit() && figures.SetFieldValue(2, 4321.5) && figures.Update();
    }
    EXPECT_TRUE(changed);
    ASSERT_TRUE(figures.Close());

    MnDatabase staff;
    ASSERT_TRUE(staff.Open(period.string().c_str(), "T03_Float2"));
    ASSERT_TRUE(staff.AddRecord("", "110000"));
    staff.SetKeyFields("110000000000003");
    (void)staff.SetFieldValue(staff.GetFieldOrderFromName("XM"), std::string("职工丙"));
    (void)staff.SetFieldValue(staff.GetFieldOrderFromName("XB"), std::string("1"));
    (void)staff.SetFieldValue(staff.GetFieldOrderFromName("YGZ"), 3900.0);
    ASSERT_TRUE(staff.Update());
    ASSERT_TRUE(staff.Close());
}

}  // namespace

TEST(ExtractionTrip, FiguresExtractedFromAnotherTaskEqualTheSource)
{
    DocTest::CommandTask task;
    ZkTest::TempDir dir;
    const fs::path source = dir.path / "来源";
    std::string error;
    ASSERT_TRUE(QuarneDemo::MakeDemoTaskFolder(source.string(), &error)) << error;
    const std::string period = task.doc.GetCurTaskTime()->toString();
    ChangeSourceTask(source / "演示数据" / period);
    ASSERT_TRUE(RoundTrip::WidenTripData(source / "演示数据", period, error)) << error;

    Config* config = task.doc.GetConfig();
    config->SetString("getdatamodes", "全部报表");
    config->SetString("getdatamode.全部报表", "FM,T01,T02,T03");
    config->SetString("getdatamode.default", "全部报表");
    const fs::path target = fs::path(task.doc.GetTaskDir()) / "汇总库";
    CDlgExtractFM dialog("跨任务提取数据");
    dialog.SetTargetTask(target.string(), task.doc.GetTables(), task.doc.GetCurTaskTime());
    dialog.m_pDocument = &task.doc;
    QDialog* window = dialog.GetSafeHwnd();
    window->show();
    window->findChild<QLineEdit*>(QStringLiteral("1580"))->setText(QString::fromStdString((source / "demo.kvt").string()));
    auto* databases = window->findChild<QComboBox*>(QStringLiteral("1063"));
    databases->setCurrentIndex(databases->findText(QStringLiteral("演示数据")));
    ASSERT_EQ(databases->currentText().toStdString(), "演示数据");
    auto* periods = window->findChild<QComboBox*>(QStringLiteral("1004"));
    periods->setCurrentIndex(periods->findText(QString::fromStdString(period)));
    AllUnitsChosen units;
    task.Forget();
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("1579")), Qt::LeftButton);
    EXPECT_EQ(task.sink.Texts(), std::vector<std::string>{"提取完成"});
    window->close();

    task.doc.OnCloseDocument();  // the databases' tables are held while open
    // The extraction copies the cover, every table and every float region;
    // attachments are not its business.
    RoundTrip::TripRules rules;
    rules.attachments = false;
    const std::vector<std::string> differences = RoundTrip::CompareDatabases(
        source / "演示数据", target, "FM", {period}, {"100009", "110000", "120000", "130000"}, rules);
    EXPECT_TRUE(differences.empty()) << RoundTrip::Lines(differences);
}
