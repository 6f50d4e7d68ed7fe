// The chart of a query result as a user makes it: 查询结果 of the demo's
// 利润清单 over the three branches, the name column and the figures
// B1:D4 selected, 作图. The result marks its heading row but not its name
// column, so the branches' names must still name the bars and stand in the
// legend while 显示图例 is ticked.

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QTimer>

#include <gtest/gtest.h>

#include "client/frame/tests/DemoScreen.h"
#include "client/frame/tests/QueryDesignPick.h"
#include "client/frame/QueryWindowFrame.h"
#include "platform/chartkit/Recorder.h"
#include "platform/ui/qt/CommandRouter.h"
#include "query/design/QueryDesignDoc.h"
#include "query/ui/ChildFrame.h"
#include "query/ui/QueryFrames.h"
#include "query/ui/QueryView.h"
#include "table/Table.h"

namespace {

template <class Frame>
Frame* ResultChartFrame(QWidget* main, const char* name)
{
    for (QWidget* widget : main->findChildren<QWidget*>(QString::fromLatin1(name)))
        if (auto* frame = dynamic_cast<Frame*>(widget))
            return frame;
    return nullptr;
}

void ResultChartSettle()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// Dark pixels of the picture right of column `from`.
int InkRightOf(const QImage& image, int from)
{
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = std::max(0, from); x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++ink;
    return ink;
}

}  // namespace

using ResultChartScreen = DemoScreenTest;

TEST_F(ResultChartScreen, TheBranchesNamesStandInTheLegend)
{
    ASSERT_TRUE(frame->GetRouter().Execute(40572));
    QCoreApplication::processEvents();
    auto* design = ResultChartFrame<Query::CQueryDesignFrame>(frame, "Query.509");
    ASSERT_NE(design, nullptr);
    ASSERT_TRUE(PickDesignTemplate(*design, "财务分析", "利润清单"));
    design->GetDesignDocument()->SetUnits({"110000", "120000", "130000"});
    ASSERT_TRUE(frame->GetRouter().Execute(40494, CommandSource::User));
    ResultChartSettle();
    QMdiSubWindow* active = frame->GetMdiArea()->activeSubWindow();
    ASSERT_NE(active, nullptr);
    auto* result = dynamic_cast<CQueryWindowFrame*>(active->widget());
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->objectName(), QStringLiteral("Query.448"));
    ASSERT_NE(result->GetFrame()->GetActiveView(), nullptr);
    CTable* table = result->GetFrame()->GetActiveView()->GetTable();
    ASSERT_NE(table, nullptr);
    ASSERT_GE(table->GetRowCount(), 4);
    ASSERT_GE(table->GetColumnCount(), 4);
    table->m_SelectedRange = CRect(1, 0, 3, 3);

    QImage withLegend, without, again;
    bool shown = false;
    ChartKit::CallLog log;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || shown)
            return;
        shown = true;
        ResultChartSettle();
        auto* picture = dialog->findChild<QLabel*>(QStringLiteral("7030"));
        auto* legend = dialog->findChild<QAbstractButton*>(QStringLiteral("7005"));
        if (picture != nullptr && legend != nullptr) {
            withLegend = picture->pixmap().toImage();
            legend->click();
            ResultChartSettle();
            without = picture->pixmap().toImage();
            legend->click();
            ResultChartSettle();
            again = picture->pixmap().toImage();
            EXPECT_TRUE(legend->isChecked());
        }
        dialog->reject();
    });
    watch.start();
    ASSERT_TRUE(frame->GetRouter().Execute(40387, CommandSource::User));
    watch.stop();
    ASSERT_TRUE(shown) << "no chart dialog";
    ASSERT_FALSE(withLegend.isNull());
    QDir().mkpath(QStringLiteral(ZK_SCREENSHOT_DIR));
    withLegend.save(QStringLiteral(ZK_SCREENSHOT_DIR "/result-chart-legend.png"));

    // The bars are the branches' figures, named after the branches.
    std::vector<std::string> sets = log.Named("CLayer_addDataSet");
    ASSERT_FALSE(sets.empty());
    for (const char* name : {"第一分公司", "第二分公司", "第三分公司"})
        EXPECT_TRUE(std::any_of(sets.begin(), sets.end(),
                                [name](const std::string& set) { return set.find(name) != std::string::npos; }))
            << name << " not among " << sets.size() << " data sets, last " << sets.back();
    for (const std::string& set : sets)
        EXPECT_EQ(set.find("单位名称"), std::string::npos) << set;

    // The legend's names right of the plot (a legend without names would
    // leave that space white), there again when 显示图例 is ticked again.
    const int reserve = std::max(withLegend.width() / 4, 90);
    const int from = withLegend.width() - reserve + 5;
    EXPECT_GT(InkRightOf(withLegend, from), 200);
    EXPECT_NE(without, withLegend);
    EXPECT_EQ(again, withLegend);
    EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();
}
