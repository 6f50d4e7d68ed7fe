/*
 * Drives the task time dialog through its modal loop and checks which periods it lists, which one
 * it selects and what it hands back. DoModal blocks, so a test first queues an action with
 * SetTaskTimeWhenModal; the action reads and clicks the widgets and has to end by closing the
 * dialog. Widgets are found by numeric object names: 1280 is the list, 1533 the check box, 1 OK
 * and 2 Cancel. The fixture owns the periods and the dialog gets plain pointers, so answers are
 * compared by address.
 */
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/ui/MessageSink.h"
#include "report/database/FhDBFDatabase.h"
#include "report/tasktime/MonthTaskTime.h"
#include "report/tests/TestSupport.h"
#include "report/ui/DlgSetTaskTime.h"

namespace {

// Runs the action on the dialog once its modal loop runs.
void SetTaskTimeWhenModal(std::function<void(QDialog*)> action)
{
    // The zero timer fires once an event loop runs, here inside DoModal, so this has to be called
    // first. The lambda keeps its own copy of the action because this function has returned by
    // then. Without a modal dialog yet, the action is queued again.
    QTimer::singleShot(0, [action] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            SetTaskTimeWhenModal(action);
            return;
        }
        action(dialog);
    });
}

void SetTaskTimeClick(QDialog* d, const char* id)
{
    // A QCheckBox is not a QPushButton, so id 1533 falls through to the second branch. The check
    // box is clicked near its left edge because its centre may lie beyond the label, where a click
    // does nothing.
    if (auto* button = d->findChild<QPushButton*>(QString::fromLatin1(id)))
        QTest::mouseClick(button, Qt::LeftButton);
    else
        QTest::mouseClick(d->findChild<QCheckBox*>(QString::fromLatin1(id)), Qt::LeftButton, {},
                          QPoint(4, d->findChild<QCheckBox*>(QString::fromLatin1(id))->height() / 2));
}

// What the dialog shows: the listed texts, the selected one ("" for none)
// and the check box.
struct SetTaskTimeView {
    std::vector<std::string> listed;
    std::string selected;
    bool showAll = false;
};

// Copies the texts out of the widgets, so a view can still be compared after DoModal has returned.
SetTaskTimeView SetTaskTimeSeen(QDialog* d)
{
    SetTaskTimeView view;
    auto* list = d->findChild<QListWidget*>(QStringLiteral("1280"));
    for (int i = 0; i < list->count(); ++i)
        view.listed.push_back(list->item(i)->text().toStdString());
    if (!list->selectedItems().isEmpty())
        view.selected = list->selectedItems().front()->text().toStdString();
    view.showAll = d->findChild<QCheckBox*>(QStringLiteral("1533"))->isChecked();
    return view;
}

}  // namespace

// Four months of 2005, of which February and March have data folders in
// the database DB.
class SetTaskTimePeriods : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application object is left alive for later tests; argc and argv are static because
        // QApplication keeps referring to them.
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "report_tests";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
        // The index is the month minus 1, so periods[3] is April. EMPTY exists as a folder but
        // holds no month folders.
        for (int month = 1; month <= 4; ++month)
            periods.push_back(std::make_unique<CMonthTaskTime>(2005, month, 1, 1, 1, 1));
        std::filesystem::create_directories(dir / "DB/200502");
        std::filesystem::create_directories(dir / "DB/200503");
        std::filesystem::create_directories(dir / "EMPTY");
    }

    // current is an index into periods, or negative for no current period. The raw pointers stay
    // valid because the fixture outlives the dialog.
    void Fill(CDlgSetTaskTime& dlg, CFhDBFDatabase* database, int current)
    {
        for (const auto& p : periods)
            dlg.m_taskTimes.push_back(p.get());
        dlg.m_database = database;
        dlg.m_selTaskTime = current >= 0 ? periods[current].get() : nullptr;
    }

    // Must be declared before the databases, whose initialisers read its path. They are built
    // before SetUp runs, so the month folders appear afterwards.
    ReportTest::TempDir dir;
    std::vector<std::unique_ptr<CTaskTime>> periods;
    CFhDBFDatabase db{dir.path.string().c_str(), "DB"};
    CFhDBFDatabase empty{dir.path.string().c_str(), "EMPTY"};
};

TEST_F(SetTaskTimePeriods, OpensWithEveryPeriodWhenNoneHasData)
{
    const std::vector<std::string> all{"2005年1月", "2005年2月", "2005年3月", "2005年4月"};
    // No database and a database without month folders must behave alike: the list falls back to
    // all four periods and the check box starts ticked.
    for (CFhDBFDatabase* database : {static_cast<CFhDBFDatabase*>(nullptr), &empty}) {
        CDlgSetTaskTime dlg;
        Fill(dlg, database, 3);
        SetTaskTimeView seen;
        SetTaskTimeWhenModal([&](QDialog* d) {
            EXPECT_EQ(d->objectName(), QStringLiteral("352"));
            EXPECT_EQ(d->windowTitle(), QStringLiteral("设置任务当前时间"));
            seen = SetTaskTimeSeen(d);
            SetTaskTimeClick(d, "2");
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(seen.listed, all);
        EXPECT_EQ(seen.selected, "2005年4月");
        EXPECT_TRUE(seen.showAll);
        EXPECT_TRUE(dlg.m_showAll);
        EXPECT_EQ(dlg.m_selTaskTime, periods[3].get()) << "cancel keeps the period";
    }
}

TEST_F(SetTaskTimePeriods, ACurrentPeriodWithoutDataIsNotSelected)
{
    CDlgSetTaskTime dlg;
    // January has no folder, so the list holds February and March with nothing selected. The first
    // OK is refused with a message; the click on item 1 picks March, and the second OK returns
    // periods[2].
    Fill(dlg, &db, 0);
    RecordingMessageSink sink;
    SetTaskTimeView first;
    bool stayedOpen = false;
    SetTaskTimeWhenModal([&](QDialog* d) {
        first = SetTaskTimeSeen(d);
        SetTaskTimeClick(d, "1");
        stayedOpen = d->isVisible();
        auto* list = d->findChild<QListWidget*>(QStringLiteral("1280"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        SetTaskTimeClick(d, "1");
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(first.listed, (std::vector<std::string>{"2005年2月", "2005年3月"}));
    EXPECT_EQ(first.selected, "");
    EXPECT_FALSE(first.showAll);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"请选择时间"});
    EXPECT_EQ(dlg.m_selTaskTime, periods[2].get());
}

TEST_F(SetTaskTimePeriods, ShowAllWidensAndNarrowsTheList)
{
    CDlgSetTaskTime dlg;
    // February is in both the short and the full list, so it has to stay selected through both
    // changes. Two clicks leave the check box off, hence m_showAll ends false.
    Fill(dlg, &db, 1);
    std::vector<SetTaskTimeView> views;
    SetTaskTimeWhenModal([&](QDialog* d) {
        views.push_back(SetTaskTimeSeen(d));
        SetTaskTimeClick(d, "1533");
        views.push_back(SetTaskTimeSeen(d));
        SetTaskTimeClick(d, "1533");
        views.push_back(SetTaskTimeSeen(d));
        SetTaskTimeClick(d, "1");
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(views[0].listed, (std::vector<std::string>{"2005年2月", "2005年3月"}));
    EXPECT_EQ(views[1].listed.size(), 4u);
    EXPECT_TRUE(views[1].showAll);
    EXPECT_EQ(views[2].listed, views[0].listed);
    for (const SetTaskTimeView& v : views)
        EXPECT_EQ(v.selected, "2005年2月");
    EXPECT_EQ(dlg.m_selTaskTime, periods[1].get());
    EXPECT_FALSE(dlg.m_showAll);
}

TEST_F(SetTaskTimePeriods, OkOnAnEmptyListGivesNoPeriod)
{
    CDlgSetTaskTime dlg;
    // Fill is not called, so the dialog has no candidates. OK then closes it without the message
    // that a filled list with no selection gives, and the preset January is replaced by null.
    dlg.m_selTaskTime = periods[0].get();  // not a candidate
    RecordingMessageSink sink;
    SetTaskTimeWhenModal([&](QDialog* d) { SetTaskTimeClick(d, "1"); });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_selTaskTime, nullptr);
    EXPECT_TRUE(sink.Texts().empty());
}

TEST_F(SetTaskTimePeriods, ScreenShowsTheListBesideTheButtons)
{
    CDlgSetTaskTime dlg;
    Fill(dlg, nullptr, 2);
    SetTaskTimeWhenModal([&](QDialog* d) {
        auto* list = d->findChild<QListWidget*>(QStringLiteral("1280"));
        auto* ok = d->findChild<QPushButton*>(QStringLiteral("1"));
        auto* cancel = d->findChild<QPushButton*>(QStringLiteral("2"));
        auto* check = d->findChild<QCheckBox*>(QStringLiteral("1533"));
        EXPECT_LT(list->geometry().right(), ok->geometry().left());
        EXPECT_LT(ok->geometry().bottom(), cancel->geometry().top());
        EXPECT_LT(cancel->geometry().bottom(), check->geometry().top());
        EXPECT_EQ(check->text(), QStringLiteral("显示所有"));
        const std::string family = check->fontInfo().family().toStdString();
        EXPECT_TRUE(family == "Noto Serif CJK SC" || family == "WenQuanYi Micro Hei") << family;
        EXPECT_TRUE(ok->isDefault());

        const QImage shot = d->grab().toImage();
        if (const char* keep = std::getenv("SET_TASK_TIME_SHOT"))
            shot.save(QString::fromLocal8Bit(keep));
        // The pixel lookups below use widget coordinates, which fit the image only at one pixel
        // per unit.
        EXPECT_EQ(shot.size(), d->size());
        // The selected row is drawn in the highlight colour.
        const QRect row = list->visualItemRect(list->item(2)).translated(list->viewport()->mapTo(d, QPoint()));
        const QRect other = list->visualItemRect(list->item(0)).translated(list->viewport()->mapTo(d, QPoint()));
        int highlighted = 0, plain = 0;
        const QColor colours[] = {list->palette().color(QPalette::Active, QPalette::Highlight),
                                  list->palette().color(QPalette::Inactive, QPalette::Highlight)};
        for (int x = row.left(); x < row.right(); ++x) {
            for (const QColor& c : colours) {
                highlighted += shot.pixelColor(x, row.center().y() - 4) == c;
                plain += shot.pixelColor(x, other.center().y() - 4) == c;
            }
        }
        // Text may cover part of the scanned line, so more than half the row's width is enough;
        // the unselected row must not show the colour at all.
        EXPECT_GT(highlighted, row.width() / 2);
        EXPECT_EQ(plain, 0);
        // The check box's label, right of its box, has ink.
        const QImage label = check->grab().toImage();
        // The scan skips a square as wide as the check box is high, plus 4 pixels, to leave out
        // the box. The top right pixel serves as the background.
        int ink = 0;
        for (int y = 0; y < label.height(); ++y)
            for (int x = label.height() + 4; x < label.width(); ++x)
                ink += label.pixel(x, y) != label.pixel(label.width() - 1, 0);
        EXPECT_GT(ink, 0);
        d->reject();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}
