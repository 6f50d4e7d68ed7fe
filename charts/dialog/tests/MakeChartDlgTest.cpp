#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "BuilderTestSupport.h"
#include "charts/dialog/ChartOfSelection.h"
#include "charts/dialog/MakeChartDlg.h"
#include "platform/chartkit/Recorder.h"
#include "platform/testsupport/FakeClipboard.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"

using namespace ZelkorChart;

namespace {

// The dialog over T01's 期末数 of 货币资金, 应收账款 and 存货, shown and
// rendered.
struct OpenChart {
    // Declared before the dialog and so destroyed after it: the dialog keeps a plain pointer to
    // the table.
    std::unique_ptr<CTable> table = ChartDialogTest::MakeBalanceSheet();
    CMakeChartDlg dlg{nullptr};
    QDialog* window = nullptr;

    explicit OpenChart(bool withTable = true)
    {
        // The table and selection must be in place before the window is shown, since showing it
        // renders the chart.
        if (withTable)
            dlg.m_pTable = table.get();
        dlg.m_nFirstCol = 2;
        dlg.m_nFirstRow = 1;
        dlg.m_nLastCol = 2;
        dlg.m_nLastRow = 3;
        window = dlg.Create();
        window->show();
        Settle();
    }
    static void Settle()
    {
        // Handling one event can post another, such as a rendering after a resize, so several
        // rounds are run.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    template <class T>
    T* Get(const char* id) const
    {
        // Finds a control by its object name, which is its number. A wrong number is reported but
        // null is still returned, and the callers use the result at once, so the id and type must
        // exist in the window.
        T* control = window->findChild<T*>(QString::fromLatin1(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    // Searches for any QWidget, so where a page and a control share a number the control must be
    // asked for by its own type with Get.
    bool Enabled(const char* id) const { return Get<QWidget>(id)->isEnabled(); }
    bool Checked(const char* id) const { return Get<QAbstractButton>(id)->isChecked(); }
    void Choose(const char* id, int entry) const
    {
        auto* combo = Get<QComboBox>(id);
        combo->setCurrentIndex(entry);
        // Changing the index in code does not emit activated, which Qt keeps for the user's
        // choice, so it is emitted here. This also makes choosing the current entry again count as
        // a choice.
        emit combo->activated(entry);
        Settle();
    }
    // As the user's click, on whichever page the button is.
    void Click(const char* id) const
    {
        // click() works on a page that is not in front, but does nothing on a disabled button.
        Get<QAbstractButton>(id)->click();
        Settle();
    }
    QImage Picture() const { return Get<QLabel>("7030")->pixmap().toImage(); }
    // The calls of one rendering whose name is given.
    std::vector<std::string> Rendered(const std::string& name)
    {
        // The log starts after all earlier renderings, so it holds the calls of the one below
        // only.
        ChartKit::CallLog log;
        dlg.PrepareChart(0);
        return log.Named(name);
    }
};

std::vector<std::string> ComboTexts(QComboBox* combo)
{
    std::vector<std::string> texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.push_back(combo->itemText(i).toStdString());
    return texts;
}

}  // namespace

TEST(MakeChartDlgTest, OpensOnABarChartOfTheSelection)
{
    OpenChart open;
    EXPECT_EQ(open.window->windowTitle().toStdString(), "图表");
    auto* kinds = open.Get<QComboBox>("7052");
    EXPECT_EQ(ComboTexts(kinds), std::vector<std::string>({"柱图", "饼图", "离散图", "线图", "面积图", "气泡图",
                                                           "雷达图", "趋势图"}));
    EXPECT_EQ(kinds->currentIndex(), 0);
    EXPECT_EQ(open.dlg.GetChartType(), "bar");
    auto* subStyles = open.Get<QComboBox>("7037");
    EXPECT_EQ(ComboTexts(subStyles), std::vector<std::string>({"并排", "重叠", "堆积", "百分比"}));
    EXPECT_EQ(subStyles->currentIndex(), 0);
    // The entry's data, not its position, is the sub-style: entry 0 carries 3, and the recorded
    // call at the end of this test shows that 3 reaching the chart.
    EXPECT_EQ(subStyles->currentData().toInt(), 3);
    EXPECT_TRUE(open.Checked("7005"));
    EXPECT_TRUE(open.Checked("7045"));
    EXPECT_FALSE(open.Checked("7044"));
    auto* tabs = open.Get<QTabWidget>("7010");
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0).toStdString() + tabs->tabText(1).toStdString() + tabs->tabText(2).toStdString() +
                  tabs->tabText(3).toStdString(),
              "基本属性标题坐标轴数据显示");
    EXPECT_EQ(open.Get<QLineEdit>("7040")->text(), QStringLiteral("2"));
    // The chart fills the hidden chart area, in the first colour's bars.
    const QImage picture = open.Picture();
    EXPECT_EQ(picture.size(), open.Get<QWidget>("7031")->size());
    // Find gives -1 when no pixel matches exactly, so 0 is a valid hit at the left edge.
    EXPECT_GE(ChartDialogTest::Find(picture, 0x9999FF), 0);
    EXPECT_EQ(open.Rendered("CLayer_setDataCombineMethod"),
              std::vector<std::string>({"CLayer_setDataCombineMethod(L1, 3)"}));
}

TEST(MakeChartDlgTest, TheKindAdaptsThePages)
{
    OpenChart open;
    open.Choose("7052", 1);  // 饼图
    EXPECT_EQ(open.dlg.GetChartType(), "pie");
    // Page 7007 and edit 7007 share their number, as pages 7002 and box 7002.
    for (const char* off : {"7020", "7021", "7043", "7042", "7038", "7039", "7040", "7041", "7037"})
        EXPECT_FALSE(open.Enabled(off)) << off;
    EXPECT_FALSE(open.Get<QLineEdit>("7007")->isEnabled());
    EXPECT_TRUE(open.Enabled("7028"));
    EXPECT_TRUE(open.Enabled("7006"));
    open.Click("7054");  // 类别名称
    EXPECT_EQ(open.Rendered("CPieChart_setLabelFormat"),
              std::vector<std::string>({R"(CPieChart_setLabelFormat(k, "{label}"))"}));

    open.Choose("7052", 5);  // 气泡图
    EXPECT_TRUE(open.Enabled("7057"));
    EXPECT_FALSE(open.Enabled("7056"));
    EXPECT_FALSE(open.Checked("7054")) << "a new kind clears the parts";
    EXPECT_EQ(ComboTexts(open.Get<QComboBox>("7037")), std::vector<std::string>({"一维数据+半径", "二维数据+半径"}));

    // 线图 has no sub-styles and keeps the last one: bar's first, or the
    // one chosen.
    open.Choose("7052", 0);
    // Bar is chosen first because the bubble kind above brought its own sub-styles. Bar starts
    // again at its first entry, value 3, and the line chart then draws with that 3.
    open.Choose("7052", 3);
    EXPECT_FALSE(open.Enabled("7037"));
    EXPECT_TRUE(open.Enabled("7020"));
    EXPECT_EQ(open.Rendered("CLayer_setDataCombineMethod"),
              std::vector<std::string>({"CLayer_setDataCombineMethod(L1, 3)"}));
    open.Choose("7052", 0);
    // Entry 2 carries the value 1, so the line chart's call changes from 3 to 1.
    open.Choose("7037", 2);  // 堆积
    open.Choose("7052", 3);
    EXPECT_EQ(open.Rendered("CLayer_setDataCombineMethod"),
              std::vector<std::string>({"CLayer_setDataCombineMethod(L1, 1)"}));
}

TEST(MakeChartDlgTest, DataLabelsTitlesAndWidthsReachTheChart)
{
    OpenChart open;
    // A line chart hands the label format straight to its layer. A bar chart of the opening
    // sub-style would move it to the aggregate labels and leave a blank here.
    open.Choose("7052", 3);  // 线图
    open.Click("7053");
    open.Click("7055");
    // The two parts keep their order, data set name before value; the entry of 7060 only changes
    // what stands between them.
    open.Choose("7060", 1);
    EXPECT_EQ(open.Rendered("CLayer_setDataLabelFormat"),
              std::vector<std::string>({R"(CLayer_setDataLabelFormat(L1, "{dataSetName},{value}"))"}));
    open.Choose("7060", 4);
    EXPECT_EQ(open.Rendered("CLayer_setDataLabelFormat"),
              std::vector<std::string>({R"(CLayer_setDataLabelFormat(L1, "{dataSetName}<*br*>{value}"))"}));
    // Choosing the same kind again still clears the parts. The format is then empty, which the
    // builder turns into a single blank.
    open.Choose("7052", 3);
    EXPECT_FALSE(open.Checked("7053"));
    EXPECT_EQ(open.Rendered("CLayer_setDataLabelFormat"),
              std::vector<std::string>({R"(CLayer_setDataLabelFormat(L1, " "))"}));

    // Every keystroke in the title renders: the title's ink appears.
    const QImage before = open.Picture();
    auto* title = open.Get<QLineEdit>("7006");
    QTest::keyClicks(title, "TITLE");
    // The character has no key of its own, so the event carries it as text with key code 0.
    QKeyEvent chinese(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("图"));
    QApplication::sendEvent(title, &chinese);
    OpenChart::Settle();
    EXPECT_EQ(title->text(), QStringLiteral("TITLE图"));
    const QImage after = open.Picture();
    // The strip is 120 pixels wide around the middle and covers rows 0 to 27. Without a title the
    // plot starts at row 30, so the strip stays blank until the title is drawn there.
    EXPECT_FALSE(ChartDialogTest::HasInk(before, after.width() / 2 - 60, 0, after.width() / 2 + 60, 28));
    EXPECT_TRUE(ChartDialogTest::HasInk(after, after.width() / 2 - 60, 0, after.width() / 2 + 60, 28));

    auto* width = open.Get<QLineEdit>("7040");
    // Typing replaces the selected "2"; without the selection the new digits would be added to it.
    width->selectAll();
    QTest::keyClicks(width, "15");
    EXPECT_EQ(open.Rendered("CAxis_setWidth").front(), "CAxis_setWidth(xAxis, 15)");
    // Text that is no number is read as 0. front() is the X axis because the builder sets its
    // width before that of the Y axis.
    width->setText("abc");
    EXPECT_EQ(open.Rendered("CAxis_setWidth").front(), "CAxis_setWidth(xAxis, 0)");
    // The selection is one column of three rows, so a single data set shows that the series now
    // run by column; by row there would be three.
    open.Click("7044");  // 行: one data set of three values
    EXPECT_EQ(open.Rendered("CLayer_addDataSet").size(), 1u);
}

TEST(MakeChartDlgTest, FoldingAndResizingMoveTheChartArea)
{
    OpenChart open;
    auto* area = open.Get<QWidget>("7031");
    const QRect first = area->geometry();
    const int tabsLeft = open.Get<QWidget>("7010")->x();
    open.Click("7047");
    // Folding moves only the left edge, to where the pages began; the top, right and bottom edges
    // stay.
    EXPECT_EQ(area->geometry(), QRect(QPoint(tabsLeft, first.top()), first.bottomRight()));
    EXPECT_EQ(open.Get<QPushButton>("7047")->text(), QStringLiteral(">"));
    EXPECT_FALSE(open.Get<QWidget>("7052")->isVisible());
    EXPECT_EQ(open.Picture().width(), area->width()) << "drawn at the new size";
    open.Click("7047");
    EXPECT_EQ(area->geometry(), first);
    EXPECT_TRUE(open.Get<QWidget>("7052")->isVisible());

    const QPoint close = open.Get<QWidget>("1")->pos();
    open.window->resize(open.window->size() + QSize(100, 50));
    OpenChart::Settle();
    // The chart area takes up the whole growth while the close button moves by the same amount, so
    // both keep their distance to the lower right corner.
    EXPECT_EQ(area->size(), first.size() + QSize(100, 50));
    EXPECT_EQ(open.Get<QWidget>("1")->pos(), close + QPoint(100, 50));
    EXPECT_EQ(open.Picture().size(), area->size());
}

TEST(MakeChartDlgTest, SavesAndCopiesOrSaysWhy)
{
    ZkTest::TempDir dir;
    const std::string folder = dir.path.string();
    OpenChart open;
    RecordingMessageSink sink;
    RecordingFileDialog files;
    // The name is given without an extension, so the file must appear with the default one, as
    // c.bmp.
    files.Answer(folder + "/c");
    open.Click("7029");
    ASSERT_EQ(files.Requests().size(), 1u);
    const FileDialogRequest& request = files.Requests()[0];
    EXPECT_FALSE(request.open);
    EXPECT_EQ(request.defaultExt, "bmp");
    EXPECT_EQ(request.initialDir, "");
    EXPECT_EQ(SplitFileFilter(request.filter),
              (std::vector<std::pair<std::string, std::string>>{
                  {"bitmap 文件 (*.bmp)", "*.bmp"}, {"png 文件 (*.png)", "*.png"}, {"jpg 文件 (*.jpg)", "*.jpg"}}));
    EXPECT_TRUE(std::filesystem::exists(folder + "/c.bmp"));
    EXPECT_TRUE(sink.Messages().empty());

    // Two ways to fail: a folder that does not exist, and an extension that is not among the
    // offered formats. Each must give one message naming the full path.
    for (const std::string& bad : {folder + "/missing/c.png", folder + "/c.gif"}) {
        sink.Clear();
        files.Answer(bad);
        open.Click("7029");
        ASSERT_EQ(sink.Messages().size(), 1u) << bad;
        EXPECT_EQ(sink.Messages()[0].text, "保存文件" + bad + "失败!");
        // The mask leaves only the icon bits, so the buttons of the message box do not matter.
        EXPECT_EQ(sink.Messages()[0].type & MB_ICONMASK, MB_ICONERROR);
    }
    sink.Clear();
    // No answer is prepared for this request, which stands for the user cancelling.
    open.Click("7029");  // cancelled: nothing written, nothing said
    EXPECT_TRUE(sink.Messages().empty());

    ZkTest::FakeClipboard clipboard;
    open.Click("7049");
    // The fake lists bmp first although the builder stores png first, so this is not the order of
    // storing.
    EXPECT_EQ(clipboard.Formats(), std::vector<std::string>({"image/bmp", "image/png"}));
    clipboard.m_bRefuseOpen = true;
    open.Click("7049");
    // The messages were last cleared before the successful copy, so a count of one also shows that
    // the copy said nothing.
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].text, "复制失败");
    EXPECT_EQ(sink.Messages()[0].caption, "失败");
}

TEST(MakeChartDlgTest, WithoutATableNothingIsDrawnSavedOrCopied)
{
    OpenChart open(false);
    RecordingFileDialog files;
    ZkTest::FakeClipboard clipboard;
    EXPECT_TRUE(open.Get<QLabel>("7030")->pixmap().isNull());
    // Without a table saving must stop before asking for a file, and copying before opening the
    // clipboard; the empty request list and the open count of 0 show this.
    open.Click("7029");
    open.Click("7049");
    EXPECT_TRUE(files.Requests().empty());
    EXPECT_EQ(clipboard.m_nOpens, 0);
    open.Click("1");
    EXPECT_FALSE(open.window->isVisible());
}

TEST(ChartOfSelectionTest, TheCommandsApplyToTheSelection)
{
    auto table = ChartDialogTest::MakeBalanceSheet();
    EXPECT_FALSE(CanChartSelection(nullptr));
    // The range is first column, first row, last column, last row, both ends included: 2, 1, 2, 1
    // is one cell, and 2, 1, 2, 2 is two cells of one column.
    table->m_SelectedRange = CRect(2, 1, 2, 1);
    EXPECT_FALSE(CanChartSelection(table.get())) << "one cell";
    table->m_SelectedRange = CRect(2, 1, 2, 2);
    EXPECT_TRUE(CanChartSelection(table.get()));
    table->m_SelectedRange = CRect(1, 1, 2, 1);
    EXPECT_TRUE(CanChartSelection(table.get()));

    // The dialog opens modally over the table's selection; closing ends it.
    table->m_SelectedRange = CRect(2, 1, 2, 3);
    std::vector<std::string> seen;
    // Queued before the dialog opens, because ShowSelectionChart blocks in the dialog's own event
    // loop; the timer fires inside that loop, and accept() lets the call return.
    QTimer::singleShot(0, [&seen] {
        QDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("7000") && w->isVisible())
                dialog = static_cast<QDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        seen.push_back(dialog->windowTitle().toStdString());
        dialog->accept();
    });
    EXPECT_EQ(ShowSelectionChart(table.get()), IDOK);
    // Shows that the timer's code did run and met the dialog, since a failed search would leave
    // the list empty.
    EXPECT_EQ(seen, std::vector<std::string>({"图表"}));
    // No timer is set here: without a table the call must return by itself, with no dialog to
    // close.
    EXPECT_EQ(ShowSelectionChart(nullptr), IDCANCEL);
}
