// What scripts/run-asset prints: "打印(&P)" on 设备卡片 and 设备盘点, the
// card window's records printed as cards into a PDF file (calculated, each
// as often as asked, the shown record and its edit left alone), the
// inventory's rows as cards, the preview of the cards, and the design
// window "打印设计" on the card's table.

#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "DemoHome.h"
#include "ScreenSupport.h"
#include "asset/common/CommonApp.h"
#include "asset/host/CardMenus.h"
#include "asset/host/CardPrintCommands.h"
#include "asset/host/CardWindow.h"
#include "asset/host/InventoryWindow.h"
#include "platform/gdi/PrinterCatalog.h"
#include "platform/gdi/tests/PdfTextSupport.h"
#include "platform/ui/MessageSink.h"
#include "print/LayoutDesignStandIn.h"
#include "print/TablePrintRunner.h"
#include "print/tests/PelandroTestSupport.h"
#include "table/Properties.h"
#include "table/Table.h"
#include "table/print/DrawText.h"
#include "table/print/PageSetup.h"
#include "table/print/TablePrintSetup.h"
#include "table/print/TablePrinter.h"

namespace {

using AssetHostTest::DemoTest;
using AssetHostTest::ScreenApp;
using GdiTest::PdfPageCount;
using GdiTest::PdfText;
using Codes = std::vector<std::string>;

std::vector<std::string> CodesOf(const std::string& text)
{
    return PelandroTest::CodesIn(text);
}

class CardPrintScreenTest : public DemoTest {
protected:
    void SetUp() override
    {
        ScreenApp();
        DemoTest::SetUp();
        char name[] = "/tmp/zkcardprintXXXXXX";
        folder = mkdtemp(name) ? name : "";
    }
    void TearDown() override
    {
        if (app)
            app->ExitInstance();
        app.reset();
        std::filesystem::remove_all(folder);
        DemoTest::TearDown();
    }

    // The demo user's program, ended with the test.
    void StartApp()
    {
        app = std::make_unique<CCommonApp>();
        ASSERT_TRUE(app->InitInstance({"AssetHost", Launch()}));
    }

    // A4 portrait, margins of 10 mm, cards across × down, copies each.
    static void Cards(CTable& table, int across, int down, int copies)
    {
        CPageSetup& paper = table.GetTablePrinter()->GetPageSetup();
        paper.m_nPaperSize = 9;
        paper.m_nOrientation = 1;
        CTablePrintSetup& setup = *table.GetPrintSetup();
        setup.Left = setup.Top = setup.Right = setup.Bottom = 10;
        setup.PageType = 2;  // each card one page wide and high
        setup.ColWidth = setup.RowHeight = 1;
        setup.m_bUserDefine = false;
        PelandroTest::SetCards(table, across, down, copies);
    }

    static void Trigger(QWidget& window, const char* command)
    {
        auto* action = window.findChild<QAction*>(QString::fromUtf8(command));
        ASSERT_NE(action, nullptr) << command;
        ASSERT_TRUE(action->isEnabled()) << command;
        action->trigger();
    }

    // The command run with its print dialog answered by a PDF file of this
    // name in the test's folder; the file's path.
    std::string PrintToPdf(QWidget& window, const char* command, const char* name)
    {
        PrintTest::ScriptedDialogs dialogs;
        const std::string file = folder + "/" + name;
        dialogs.m_printAnswers = {PelandroTest::PdfAnswer(file)};
        Trigger(window, command);
        return file;
    }

    std::string folder;
    std::unique_ptr<CCommonApp> app;
    FixedPrinterCatalog catalog{{PdfPrinterEntry()}, PdfPrinterEntry().name};
    ScopedPrinterCatalog scope{&catalog};
};

TEST_F(CardPrintScreenTest, CardWindowPrintsItsRecordsAndKeepsTheShownOne)
{
    RecordingMessageSink sink;
    ASSERT_NO_FATAL_FAILURE(StartApp());
    {
        CCardWindow card;
        ASSERT_TRUE(card.Open("设备卡片"));
        AssetHost::InstallCardMenus(card);
        // The menu joins the others on the card's bar.
        QStringList menus;
        for (QAction* action : card.findChild<QMenuBar*>()->actions())
            menus << action->text();
        for (const char* menu : {"单位", "设备盘点", "查询(&Q)", "打印(&P)"})
            EXPECT_TRUE(menus.contains(QString::fromUtf8(menu))) << menu << menus.join(",").toStdString();
        QMenu* print = card.findChild<QMenu*>(QStringLiteral("打印(&P)"));
        ASSERT_NE(print, nullptr);
        QStringList items;
        for (QAction* action : print->actions())
            items << action->objectName() + "=" + action->text();
        EXPECT_EQ(items.join(","), QStringLiteral("40624=页面设置...,57609=打印预览,57607=打印...,"
                                                  "打印全部表...=打印全部表...,打印设计...=打印设计..."));

        card.findChild<QPushButton*>(QString::fromUtf8("下一条"))->click();
        CTable* table = card.GetTable();
        int row = 0, col = 0;
        ASSERT_TRUE(table->GetCellByFieldName("sbmc", row, col));
        table->SetCellValue(row, col, "未保存的名称");
        table->SetTableDataModified(false);
        Cards(*table, 1, 3, 1);

        PrintTest::ScriptedDialogs dialogs;
        const std::string once = folder + "/once.pdf", twice = folder + "/twice.pdf", page2 = folder + "/page2.pdf";
        dialogs.m_printAnswers = {PelandroTest::PdfAnswer(once), PelandroTest::PdfAnswer(twice),
                                  PelandroTest::PdfAnswer(page2, 2, 2)};
        Trigger(card, "57607");
        ASSERT_EQ(PdfPageCount(once), 1);
        std::string info;
        ASSERT_TRUE(GdiTest::RunTool({"pdfinfo", once}, &info));
        EXPECT_NE(info.find("595 x 842 pts (A4)"), std::string::npos) << info;
        const std::string text = PdfText(once);
        EXPECT_EQ(CodesOf(text), (Codes{"SB0001", "SB0002", "SB0003"})) << text;
        EXPECT_NE(text.find("台式计算机"), std::string::npos);
        EXPECT_NE(text.find("4500.00"), std::string::npos) << "净值 calculated";
        EXPECT_EQ(text.find("未保存的名称"), std::string::npos);

        Properties p(*table->GetProperties());
        p.SetInt("PrintNum", 2);
        table->SetProperties(p);
        Trigger(card, "57607");
        ASSERT_EQ(PdfPageCount(twice), 2);
        EXPECT_EQ(CodesOf(PdfText(twice, 1)), (Codes{"SB0001", "SB0001", "SB0002"}));
        EXPECT_EQ(CodesOf(PdfText(twice, 2)), (Codes{"SB0002", "SB0003", "SB0003"}));
        Trigger(card, "57607");
        ASSERT_EQ(PdfPageCount(page2), 1);
        EXPECT_EQ(CodesOf(PdfText(page2)), (Codes{"SB0002", "SB0003", "SB0003"}));

        // The shown record, its edit and the flags as they were.
        EXPECT_EQ(card.GetPosition(), "2/3");
        EXPECT_EQ(table->GetCellValue(row, col), "未保存的名称");
        EXPECT_FALSE(table->GetTableDataModified());
        EXPECT_EQ(table->GetScriptEngineFactory(), nullptr);
        EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();

        // Margins beyond the paper: the message, no file.
        table->GetPrintSetup()->Left = table->GetPrintSetup()->Right = 150;
        const std::string none = folder + "/none.pdf";
        dialogs.m_printAnswers = {PelandroTest::PdfAnswer(none)};
        Trigger(card, "57607");
        EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"页边距或卡片设置超出了纸张范围!"}));
        EXPECT_FALSE(std::filesystem::exists(none));
    }
}

TEST_F(CardPrintScreenTest, EachCopyOfACardKnowsItsNumber)
{
    RecordingMessageSink sink;
    ASSERT_NO_FATAL_FAILURE(StartApp());
    {
        CCardWindow card;
        ASSERT_TRUE(card.Open("设备卡片"));
        AssetHost::InstallPrintCommands(card);
        CTable* table = card.GetTable();
        Cards(*table, 1, 2, 2);
        LogFont font;
        font.lfFaceName = "宋体";
        font.lfHeight = 12;
        auto* text = new CDrawText(CPoint(1800, 60), "第{__printnum}联", font);
        text->SetBindPage(CDrawBase::EveryPage);
        table->GetPrintSetup()->Add(text);
        const std::string file = PrintToPdf(card, "57607", "copies.pdf");
        ASSERT_EQ(PdfPageCount(file), 3);
        for (int page = 1; page <= 3; ++page) {
            const std::string shown = PdfText(file, page);
            EXPECT_EQ(CodesOf(shown).front(), "SB000" + std::to_string(page)) << shown;
            const auto first = shown.find("第1联");
            ASSERT_NE(first, std::string::npos) << shown;
            EXPECT_NE(shown.find("第2联", first), std::string::npos) << shown;
        }
        // The text object is where it was, and the table has no engine left.
        EXPECT_EQ(text->GetPosition().TopLeft(), CPoint(1800, 60));
        EXPECT_EQ(table->GetScriptEngineFactory(), nullptr);
        EXPECT_TRUE(sink.Texts().empty());
    }
}

TEST_F(CardPrintScreenTest, PageSetupHasTheCardPageAndPrintAllPrintsTheForm)
{
    RecordingMessageSink sink;
    ASSERT_NO_FATAL_FAILURE(StartApp());
    {
        CCardWindow card;
        ASSERT_TRUE(card.Open("设备卡片"));
        AssetHost::InstallPrintCommands(card);
        CTable* table = card.GetTable();
        Cards(*table, 1, 1, 1);
        table->SetProperties(Properties());
        QStringList pages;
        AssetHostTest::WhenModal(
            [&pages](QWidget* sheet) {
                auto* tabs = sheet->findChild<QTabWidget*>(QStringLiteral("tabs"));
                for (int i = 0; tabs && i < tabs->count(); ++i)
                    pages << tabs->tabText(i);
                sheet->findChild<QPushButton*>(QStringLiteral("2"))->click();
            },
            "pagesetupsheet");
        Trigger(card, "40624");
        EXPECT_EQ(pages.join(","), QStringLiteral("页面设置,页边界设置,卡片设置"));
        EXPECT_EQ(table->GetProperties()->GetCount(), 0u) << "cancelled";

        const std::string file = PrintToPdf(card, "打印全部表...", "all.pdf");
        ASSERT_GE(PdfPageCount(file), 1);
        EXPECT_NE(PdfText(file).find("台式计算机"), std::string::npos) << "the shown record";
        EXPECT_TRUE(sink.Texts().empty());
    }
}

TEST_F(CardPrintScreenTest, InventoryRowsPrintAsCardsAndStayAsTheyWere)
{
    RecordingMessageSink sink;
    ASSERT_NO_FATAL_FAILURE(StartApp());
    {
        CInventoryWindow window;
        ASSERT_TRUE(window.Open());
        AssetHost::InstallPrintCommands(window);
        CTable* table = window.GetTable();
        std::vector<std::string> before;
        for (int row = 0; row < table->GetRowCount(); ++row)
            before.push_back(table->GetCellValue(row, 0));
        table->SetTableDataModified(false);
        Cards(*table, 1, 2, 1);
        const std::string file = PrintToPdf(window, "57607", "inventory.pdf");
        ASSERT_EQ(PdfPageCount(file), 2);
        EXPECT_EQ(CodesOf(PdfText(file, 1)), (Codes{"SB0001", "SB0002"}));
        EXPECT_EQ(CodesOf(PdfText(file, 2)), (Codes{"SB0003"}));
        std::vector<std::string> after;
        for (int row = 0; row < table->GetRowCount(); ++row)
            after.push_back(table->GetCellValue(row, 0));
        EXPECT_EQ(after, before);
        EXPECT_FALSE(table->IsDesignMode());
        EXPECT_FALSE(table->GetTableDataModified());
        EXPECT_TRUE(sink.Texts().empty());
    }
}

TEST_F(CardPrintScreenTest, PreviewShowsThreeCardsOnOnePage)
{
    RecordingMessageSink sink;
    ASSERT_NO_FATAL_FAILURE(StartApp());
    {
        CCardWindow card;
        ASSERT_TRUE(card.Open("设备卡片"));
        AssetHost::InstallCardMenus(card);
        card.resize(1024, 768);
        card.show();
        Cards(*card.GetTable(), 1, 3, 1);
        int pageCount = 0;
        QStringList buttons;
        int dark = 0;
        Pelandro::CTablePrintRunner::s_pPreviewRunner = [&](QWidget& preview) {
            preview.resize(1024, 768);
            QApplication::processEvents();
            auto* pages = preview.findChild<QPrintPreviewWidget*>();
            pages->fitInView();
            QApplication::processEvents();
            pageCount = pages->pageCount();
            for (auto* button : preview.findChild<QWidget*>(QStringLiteral("274"))->findChildren<QToolButton*>())
                buttons << button->text();
            const QImage shot = preview.grab().toImage();
            EXPECT_EQ(shot.size(), QSize(1024, 768));
            for (int y = 60; y < shot.height(); y += 2)
                for (int x = 0; x < shot.width(); x += 2)
                    dark += qGray(shot.pixel(x, y)) < 96;
        };
        Trigger(card, "57609");
        Pelandro::CTablePrintRunner::s_pPreviewRunner = nullptr;
        EXPECT_EQ(pageCount, 1);
        EXPECT_EQ(buttons.front(), QStringLiteral("打印(&P)"));
        EXPECT_EQ(buttons.back(), QStringLiteral("页面设置"));
        EXPECT_GT(dark, 200) << "the cards' lines and texts";
        EXPECT_EQ(card.GetPosition(), "1/3");
    }
}

TEST_F(CardPrintScreenTest, DesignWindowDrawsOnTheCardAndPrintsItsLayout)
{
    RecordingMessageSink sink;
    ASSERT_NO_FATAL_FAILURE(StartApp());
    CCardWindow card;
    ASSERT_TRUE(card.Open("设备卡片"));
    AssetHost::InstallCardMenus(card);
    CTable* table = card.GetTable();
    Cards(*table, 1, 1, 1);
    Trigger(card, "打印设计...");

    AssetHost::CCardPrintCommands* commands = nullptr;
    for (QObject* child : card.children())
        if (auto* found = dynamic_cast<AssetHost::CCardPrintCommands*>(child))
            commands = found;
    ASSERT_TRUE(commands && commands->GetDesign());
    Pelandro::CLayoutDesignStandIn& design = *commands->GetDesign();
    EXPECT_EQ(&design.GetTable(), table);
    QMainWindow* window = design.GetWindow();
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("打印设计"));
    for (const char* bar : {"153", "146"}) {
        auto* toolbar = window->findChild<QToolBar*>(QString::fromUtf8(bar));
        ASSERT_NE(toolbar, nullptr) << bar;
        EXPECT_TRUE(toolbar->isVisible()) << bar;
    }
    window->resize(1024, 768);
    QApplication::processEvents();

    // The page shows the card as it prints: dark pixels on the page before
    // any object is drawn.
    QWidget* page = design.GetPage();
    const QImage shot = page->grab().toImage();
    int dark = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            dark += qGray(shot.pixel(x, y)) < 96;
    EXPECT_GT(dark, 100);

    // A rectangle by the mouse, undone and done again through the bar.
    const std::size_t before = table->GetPrintSetup()->GetObjects()->size();
    auto at = [&](CPoint logical) {
        const CPoint pixel = design.PageToWidget(logical);
        return QPoint(pixel.x, pixel.y);
    };
    Trigger(*window, "40605");
    QTest::mousePress(page, Qt::LeftButton, {}, at(CPoint(360, 360)));
    QTest::mouseMove(page, at(CPoint(720, 540)));
    QTest::mouseMove(page, at(CPoint(1080, 720)));
    QTest::mouseRelease(page, Qt::LeftButton, {}, at(CPoint(1080, 720)));
    ASSERT_EQ(table->GetPrintSetup()->GetObjects()->size(), before + 1);
    EXPECT_EQ(table->GetPrintSetup()->GetObjects()->back()->GetPosition(), CRect(360, 360, 1080, 720));
    design.UpdateCommands();
    Trigger(*window, "57643");
    EXPECT_EQ(table->GetPrintSetup()->GetObjects()->size(), before);
    design.UpdateCommands();
    Trigger(*window, "57644");
    EXPECT_EQ(table->GetPrintSetup()->GetObjects()->size(), before + 1);

    // 打印... of the window prints the card with its layout to a PDF file.
    design.UpdateCommands();
    const std::string file = PrintToPdf(*window, "57607", "design.pdf");
    std::string info;
    ASSERT_TRUE(GdiTest::RunTool({"pdfinfo", file}, &info)) << info;
    EXPECT_NE(info.find("595 x 842 pts (A4)"), std::string::npos) << info;
    EXPECT_EQ(CodesOf(PdfText(file)).front(), "SB0001");
    EXPECT_EQ(table->GetScriptEngineFactory(), nullptr);
    EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();

    // 打印预览 of the window shows the same job.
    int previews = 0;
    Pelandro::CTablePrintRunner::s_pPreviewRunner = [&](QWidget& preview) {
        ++previews;
        EXPECT_EQ(preview.windowTitle(), QStringLiteral("打印预览"));
    };
    Trigger(*window, "57609");
    Pelandro::CTablePrintRunner::s_pPreviewRunner = nullptr;
    EXPECT_EQ(previews, 1);

    // Opened again: the same window.
    window->close();
    Trigger(card, "打印设计...");
    EXPECT_EQ(commands->GetDesign(), &design);
    EXPECT_TRUE(window->isVisible());
}

}  // namespace
