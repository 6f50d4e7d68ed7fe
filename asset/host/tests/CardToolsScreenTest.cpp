// The table tools of the card "设备卡片" as a user meets them at 1024 x 768:
// a typed value that fails the audit marks its cells and shows the message
// on the focus cell, the statistics of a selection, Ctrl+F finding a unit
// cell by its unit's name, and the card saved as a workbook.

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "DemoHome.h"
#include "ScreenSupport.h"
#include "asset/common/CommonApp.h"
#include "asset/commonlib/database/ui/DlgWsAndGb.h"
#include "asset/commonlib/grid/ToolTipTableWnd.h"
#include "asset/host/CardCommands.h"
#include "asset/host/CardWindow.h"
#include "common/config/Config.h"
#include "common/xlsx/WorkbookReader.h"
#include "platform/text/Text.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/tests/DesktopProgramSupport.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace {

using AssetHostTest::DemoTest;
using AssetHostTest::ScreenApp;
using AssetHostTest::WhenModal;
using Tessilon::CToolTipTableWnd;

// The card's rows: 3 使用单位, 5 原值, 6 累计折旧, 7 净值; values in column 1.
constexpr int kUnitRow = 3, kValueRow = 5, kDepreciationRow = 6;

class CardToolsScreenTest : public DemoTest {
protected:
    void SetUp() override
    {
        ScreenApp();
        DemoTest::SetUp();
        // The old file of a replaced workbook goes to a trash of the test's;
        // the desktop has no program for workbooks.
        programs = std::make_unique<UiQtTest::DesktopPrograms>(trash.path.string());
    }
    void TearDown() override
    {
        programs.reset();
        DemoTest::TearDown();
    }
    std::unique_ptr<UiQtTest::DesktopPrograms> programs;

    // 1 highlighted, 2 marked, 0 neither.
    static int Flag(const CTable& table, int row)
    {
        const CCell* cell = table.GetCellPtr(row, 1);
        return !cell ? -1 : cell->IsAuditError() ? 1 : cell->IsReasonAuditError() ? 2 : 0;
    }

    // The colour in the middle of the value cell of a row.
    static QRgb CellColour(CCardWindow& window, const QImage& shot, int row)
    {
        CTable* table = window.GetTable();
        const CRect rect = table->GetRectOnCells(CRect(1, row, 1, row));
        CToolTipTableWnd* grid = window.GetGrid();
        const QPoint origin = grid->GetWindow()->mapTo(&window, QPoint(0, 0));
        const CPoint a = grid->PtToScreen(CPoint(rect.left, rect.top));
        const CPoint b = grid->PtToScreen(CPoint(rect.right, rect.bottom));
        // Near the left edge: the text stands at the right.
        return shot.pixel(origin.x() + a.x + 4, origin.y() + (a.y + b.y) / 2);
    }

    // The texts of the workbook's cells in the sheet's order.
    static std::vector<std::string> Texts(const std::string& path)
    {
        Xlsx::Workbook book;
        std::string error;
        std::vector<std::string> texts;
        if (!Xlsx::ReadWorkbook(path, book, error) || book.sheets.size() != 1)
            return {"<unreadable> " + error};
        for (const Xlsx::SheetCell& cell : book.sheets[0].cells)
            texts.push_back(cell.kind == Xlsx::SheetCell::Number ? std::to_string(static_cast<long long>(cell.number))
                                                                 : book.TextOf(cell));
        return texts;
    }

    ZkTest::TempDir trash;
};

TEST_F(CardToolsScreenTest, AuditMarksStatisticsFindAndSaveOnTheCard)
{
    RecordingMessageSink sink;
    RecordingFileDialog dialogs;
    CCommonApp app;
    ASSERT_TRUE(app.InitInstance({"AssetHost", "--card=设备卡片", Launch()}));
    {
        CCardWindow window;
        ASSERT_TRUE(window.Open("设备卡片"));
        auto* commands = new CCardCommands(window);
        window.resize(1024, 768);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        CTable* table = window.GetTable();
        CToolTipTableWnd* grid = window.GetGrid();
        ASSERT_EQ(table->GetCellValue(0, 1), "SB0001");

        // 9000 typed into 累计折旧, over the 6000 of 原值.
        grid->SetFocusCell(CPoint(1, kDepreciationRow));
        QTest::keyClick(grid->GetWindow(), '9');
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, "000");
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(table->GetCellValue(kDepreciationRow, 1), "9000");
        // 净值 follows at once: 6000 - 9000.
        EXPECT_EQ(std::stod(table->GetCellValue(kDepreciationRow + 1, 1)), -3000.0);

        window.findChild<QPushButton*>(QString::fromUtf8("审核"))->click();
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{"原值不能小于累计折旧\n"});
        EXPECT_EQ(Flag(*table, kValueRow), 2);
        EXPECT_EQ(Flag(*table, kDepreciationRow), 2);
        // The marks are painted as the audit ends, before any click.
        QApplication::processEvents();
        const QImage marked = window.grab().toImage();
        EXPECT_EQ(QColor(CellColour(window, marked, kValueRow)), QColor(255, 128, 128));
        EXPECT_EQ(QColor(CellColour(window, marked, kDepreciationRow)), QColor(255, 128, 128));
        // As a click on the cell: the focus and the selection.
        table->m_SelectedRange = CRect(1, kDepreciationRow, 1, kDepreciationRow);
        grid->SetFocusCell(CPoint(1, kDepreciationRow));
        EXPECT_EQ(Flag(*table, kValueRow), 1);
        EXPECT_EQ(Flag(*table, kDepreciationRow), 1);
        EXPECT_NE(grid->GetShownTip().find("原值不能小于累计折旧"), std::string::npos) << grid->GetShownTip();
        QApplication::processEvents();
        const QImage shot = window.grab().toImage();
        ASSERT_EQ(shot.size(), QSize(1024, 768));
        if (const char* keep = std::getenv("ZK_CARD_SCREENSHOT"))
            shot.save(QString::fromUtf8(keep));
        EXPECT_EQ(QColor(CellColour(window, shot, kValueRow)), QColor(255, 0, 0));
        EXPECT_EQ(QColor(CellColour(window, shot, kDepreciationRow)), QColor(255, 0, 0));
        EXPECT_NE(QColor(CellColour(window, shot, kValueRow + 2)), QColor(255, 0, 0)) << "净值 is not marked";

        // "统计" of the edit menu over 原值 and 累计折旧.
        table->m_SelectedRange = CRect(1, kValueRow, 1, kDepreciationRow);
        std::vector<std::string> statistics;
        WhenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QDialog*>(modal);
            ASSERT_NE(box, nullptr);
            for (int id = 2010; id < 2015; ++id)
                statistics.push_back(box->findChild<QLineEdit*>(QString::number(id))->text().toStdString());
            box->reject();
        });
        std::unique_ptr<QMenu> menu(grid->NewEditMenu());
        menu->findChild<QAction*>(QString::number(CToolTipTableWnd::ID_EDIT_COUNT))->trigger();
        EXPECT_EQ(statistics, (std::vector<std::string>{"2", "15000.00", "9000.00", "6000.00", "7500.00"}));

        // "另存为..." of this record.
        // Nothing on the desktop opens a workbook: no offer to open it.
        const std::string first = home / "设备卡片.xlsx";
        dialogs.Answer(first);
        const std::size_t shownBefore = sink.Texts().size();
        window.findChild<QAction*>(QString::fromUtf8("另存为..."))->trigger();
        EXPECT_EQ(sink.Texts().size(), shownBefore) << sink.Texts().back();
        const std::vector<std::string> firstTexts = Texts(first);
        ASSERT_GE(firstTexts.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(firstTexts.begin(), firstTexts.begin() + 2),
                  (std::vector<std::string>{"设备编号", "SB0001"}));
        EXPECT_NE(std::find(firstTexts.begin(), firstTexts.end(), "9000"), firstTexts.end());
        // 使用单位 as the card shows it, by the unit's name.
        const auto unit = std::find(firstTexts.begin(), firstTexts.end(), "使用单位");
        ASSERT_NE(unit, firstTexts.end());
        ASSERT_NE(unit + 1, firstTexts.end());
        EXPECT_EQ(*(unit + 1), "设备处");

        // The next record; Ctrl+F "检验科" from the top finds its unit cell.
        window.findChild<QPushButton*>(QString::fromUtf8("下一条"))->click();
        EXPECT_EQ(Flag(*table, kValueRow), 0) << "the marks stay with their record";
        grid->SetFocusCell(CPoint(0, 0));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(grid->GetWindow(), Qt::Key_F, Qt::ControlModifier);
        QDialog* find = commands->GetFind() ? window.findChild<QDialog*>(QStringLiteral("FindDialog")) : nullptr;
        ASSERT_NE(find, nullptr);
        find->findChild<QLineEdit*>(QStringLiteral("1152"))->setText(QString::fromUtf8("检验科"));
        find->findChild<QPushButton*>(QStringLiteral("1"))->click();
        EXPECT_EQ(table->m_FocusCell, CPoint(1, kUnitRow));
        EXPECT_EQ(table->m_SelectedRange, CRect(1, kUnitRow, 1, kUnitRow));
        EXPECT_EQ(table->GetCellValue(kUnitRow, 1), "5");

        // With a program for workbooks the export offers to open it.
        programs->Register(UiQtTest::DesktopPrograms::kWorkbook);
        const std::string second = home / "设备卡片2.xlsx";
        dialogs.Answer(second);
        sink.Answer(IDNO);
        window.findChild<QAction*>(QString::fromUtf8("另存为..."))->trigger();
        const std::vector<std::string> secondTexts = Texts(second);
        EXPECT_NE(std::find(secondTexts.begin(), secondTexts.end(), "SB0002"), secondTexts.end());
        EXPECT_NE(std::find(secondTexts.begin(), secondTexts.end(), "检验科"), secondTexts.end());
        EXPECT_EQ(sink.Texts().back(), "导出Excel文件完毕!是否用Microsoft Excel打开该文件");
    }
    app.ExitInstance();
}

TEST_F(CardToolsScreenTest, ColumnsThemeAndCorrespondenceFromTheMenus)
{
    RecordingMessageSink sink;
    CCommonApp app;
    ASSERT_TRUE(app.InitInstance({"AssetHost", Launch()}));
    {
        CCardWindow window;
        ASSERT_TRUE(window.Open("设备卡片"));
        new CCardCommands(window);
        window.resize(1024, 768);
        window.show();
        CTable* table = window.GetTable();

        // "选择显示列": the columns by the letters the grid shows (a card's
        // first row is a field, no heading), ticked as they show; the
        // captions' column unticked, kept in show.config.
        std::vector<std::string> entries;
        std::vector<bool> ticked;
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            auto* list = dialog->findChild<QListWidget*>(QStringLiteral("1552"));
            for (int i = 0; i < list->count(); ++i) {
                entries.push_back(list->item(i)->text().toStdString());
                ticked.push_back(list->item(i)->checkState() == Qt::Checked);
            }
            if (const char* keep = std::getenv("ZK_COLUMNS_SCREENSHOT"))
                dialog->grab().save(QString::fromUtf8(keep));
            list->item(0)->setCheckState(Qt::Unchecked);
            dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
        });
        window.findChild<QAction*>(QString::fromUtf8("选择显示列"))->trigger();
        EXPECT_EQ(entries, (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(ticked, (std::vector<bool>{true, true})) << "what the card shows now";
        EXPECT_TRUE(table->IsColHidden(0));
        EXPECT_FALSE(table->IsColHidden(1));
        Config shown;
        shown.Attach((home / "show.config").c_str());
        EXPECT_EQ(shown.GetString("设备卡片.0", ""), "false");
        EXPECT_EQ(shown.GetString("设备卡片.1", ""), "true");

        // "窗口风格": the client's three names; 办公2003风格 is theme 2, a
        // light blue window, kept; 系统原生风格 draws in a style of its own.
        QStringList looks;
        for (QAction* look : window.findChild<QAction*>(QStringLiteral("窗口风格"))->menu()->actions())
            looks << look->text();
        EXPECT_EQ(looks, (QStringList{QStringLiteral("办公XP风格"), QStringLiteral("办公2003风格"),
                                      QStringLiteral("系统原生风格")}));
        window.findChild<QAction*>(QStringLiteral("办公2003风格"))->trigger();
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(216, 228, 248));
        EXPECT_EQ(Text::GbkToUtf8(ZkTest::ReadFile(home / "windowtheme.ini")), "[WindowTheme]\r\ntheme=2\r\n");
        window.findChild<QAction*>(QStringLiteral("办公XP风格"))->trigger();
        const QString officeXp = QApplication::style()->name();
        const QImage officeXpCard = window.grab().toImage();
        window.findChild<QAction*>(QStringLiteral("系统原生风格"))->trigger();
        QCoreApplication::processEvents();
        EXPECT_NE(QApplication::style()->name(), officeXp);
        EXPECT_NE(window.grab().toImage(), officeXpCard) << "系统原生风格 draws as 办公XP风格";
        EXPECT_EQ(Text::GbkToUtf8(ZkTest::ReadFile(home / "windowtheme.ini")), "[WindowTheme]\r\ntheme=3\r\n");
        window.findChild<QAction*>(QStringLiteral("办公XP风格"))->trigger();

        // "对照表...": the demo's correspondence with its two rows.
        std::vector<std::string> rows;
        int numericCodeCells = 0;
        int shownTemplates = 0;  // the empty design row ("~1") above the data
        WhenModal([&](QWidget* modal) {
            auto* dialog = dynamic_cast<Tessilon::CDlgWsAndGb*>(modal);
            ASSERT_NE(dialog, nullptr);
            CTable* codes = dialog->GetTable();
            ASSERT_NE(codes, nullptr);
            if (const char* keep = std::getenv("ZK_CORRESPONDENCE_SCREENSHOT"))
                dialog->grab().save(QString::fromUtf8(keep));
            for (int row = 0; row < codes->GetRowCount(); ++row) {
                shownTemplates += codes->IsFloatTemplRow(row) && !codes->IsRowHidden(row) ? 1 : 0;
                std::string line;
                for (int col = 0; col < codes->GetColumnCount(); ++col) {
                    line += codes->GetCellValue(row, col) + "|";
                    const CCell& cell = codes->GetCell(row, col);
                    numericCodeCells += cell.IsStore() && cell.IsNumeric() ? 1 : 0;
                }
                rows.push_back(line);
            }
            dialog->OnCancel();
        });
        window.findChild<QAction*>(QString::fromUtf8("对照表..."))->trigger();
        ASSERT_GE(rows.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(rows.end() - 2, rows.end()),
                  (std::vector<std::string>{"156|中国|01|国产|", "392|日本|02|进口|"}));
        // The codes are texts, so the grid draws "01", never "1.00".
        EXPECT_EQ(numericCodeCells, 0);
        EXPECT_EQ(shownTemplates, 0);
    }
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{});
    app.ExitInstance();
}

}  // namespace
