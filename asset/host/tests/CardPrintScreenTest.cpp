// What scripts/run-asset prints: "打印(&P)" on 设备卡片 and 设备盘点, the
// card window's records printed as cards into a PDF file (calculated, each
// as often as asked, the shown record and its edit left alone), the
// inventory's rows as cards, and the print window "打印预览" over the card:
// its designer, its page setup and its print, and each card's barcode.

#include <algorithm>
#include <filesystem>
#include <sstream>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QAbstractButton>
#include <QLineEdit>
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
#include "asset/print/AssetPrintServices.h"
#include "platform/gdi/PrinterCatalog.h"
#include "platform/gdi/tests/PdfTextSupport.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/CommandRouter.h"
#include "print/PrintFrame.h"
#include "print/design/barcode/DrawBarCode.h"
#include "print/design/view/MyPreviewView.h"
#include "print/tests/PelandroTestSupport.h"
#include "table/Properties.h"
#include "table/Table.h"
#include "table/print/DrawRect.h"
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

// The tests compare the result with lists that hold repeats, such as SB0001, SB0001, SB0002, so
// the order and the number of appearances matter.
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
        Pelandro::InstallAssetPrintServices();
        // A writable array, because mkdtemp puts the folder's real name in place of the X's.
        char name[] = "/tmp/zkcardprintXXXXXX";
        folder = mkdtemp(name) ? name : "";
    }
    void TearDown() override
    {
        // The windows of a test are locals of its body and gone by now, so the application can
        // end. The folder with the PDF files goes after it.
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
        // A failed assertion returns from this helper only, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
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

    // The command is the action's object name: a number for most items, the item's own text for
    // some, such as 打印设计.... A failed assertion ends this helper but not the calling test, which
    // then fails at its next check.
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
        // Set before the trigger, since the command asks for its dialog while it runs. The path is
        // returned whether or not a file was written; callers find out by counting pages.
        dialogs.m_printAnswers = {PelandroTest::PdfAnswer(file)};
        Trigger(window, command);
        return file;
    }

    std::string folder;
    std::unique_ptr<CCommonApp> app;
    // A single PDF printer, also the default, so the results do not depend on the printers of the
    // machine.
    FixedPrinterCatalog catalog{{PdfPrinterEntry()}, PdfPrinterEntry().name};
    // Holds a pointer to catalog and is declared after it: members are destroyed in reverse order,
    // so the scope ends while the catalog still exists.
    ScopedPrinterCatalog scope{&catalog};
};

TEST_F(CardPrintScreenTest, CardWindowPrintsItsRecordsAndKeepsTheShownOne)
{
    RecordingMessageSink sink;
    ASSERT_NO_FATAL_FAILURE(StartApp());
    {
        // The window lives in a block of its own and is destroyed while the application is still
        // running.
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
        // Name and text are joined so that one comparison checks both. A separator has neither and
        // appears as a lone equals sign.
        for (QAction* action : print->actions())
            items << action->objectName() + "=" + action->text();
        EXPECT_EQ(items.join(","), QStringLiteral("40624=页面设置...,57609=打印预览,57607=打印...,"
                                                  "打印全部表...=打印全部表...,打印设计...=打印设计...,=,"
                                                  "40593=模板打印预览(&M)...,40594=模板打印...,"
                                                  "40595=保存打印模板(&S)"));

        // Moves from the first record to the second of three; the position 2/3 has to survive the
        // printing below.
        card.findChild<QPushButton*>(QString::fromUtf8("下一条"))->click();
        CTable* table = card.GetTable();
        int row = 0, col = 0;
        ASSERT_TRUE(table->GetCellByFieldName("sbmc", row, col));
        // An edit that is not saved. It has to stay in the form and must not reach the PDF, which
        // is made from the stored records.
        table->SetCellValue(row, col, "未保存的名称");
        // Cleared after the edit, so that a flag set later can come only from printing.
        table->SetTableDataModified(false);
        // Three cards to a page and one copy each: the three demo records fill exactly one sheet.
        Cards(*table, 1, 3, 1);

        PrintTest::ScriptedDialogs dialogs;
        const std::string once = folder + "/once.pdf", twice = folder + "/twice.pdf", page2 = folder + "/page2.pdf";
        // Used in order by the three print commands that follow. The last answer asks for pages 2
        // to 2.
        dialogs.m_printAnswers = {PelandroTest::PdfAnswer(once), PelandroTest::PdfAnswer(twice),
                                  PelandroTest::PdfAnswer(page2, 2, 2)};
        Trigger(card, "57607");
        ASSERT_EQ(PdfPageCount(once), 1);
        std::string info;
        ASSERT_TRUE(GdiTest::RunTool({"pdfinfo", once}, &info));
        // A4 in points: 210 mm / 25.4 x 72 = 595 and 297 mm / 25.4 x 72 = 842.
        EXPECT_NE(info.find("595 x 842 pts (A4)"), std::string::npos) << info;
        const std::string text = PdfText(once);
        EXPECT_EQ(CodesOf(text), (Codes{"SB0001", "SB0002", "SB0003"})) << text;
        EXPECT_NE(text.find("台式计算机"), std::string::npos);
        // This figure is not stored in the demo rows: it is yz less ljzj of SB0001, 6000.00 -
        // 1500.00 = 4500.00, so it shows that the formulas ran for the printed card.
        EXPECT_NE(text.find("4500.00"), std::string::npos) << "净值 calculated";
        EXPECT_EQ(text.find("未保存的名称"), std::string::npos);

        Properties p(*table->GetProperties());
        // Changed on a copy and set back as a whole. Two copies of three records make six cards,
        // at three a page two sheets; copies of one record stay together, so SB0002 ends the first
        // sheet and begins the second.
        p.SetInt("PrintNum", 2);
        table->SetProperties(p);
        Trigger(card, "57607");
        ASSERT_EQ(PdfPageCount(twice), 2);
        EXPECT_EQ(CodesOf(PdfText(twice, 1)), (Codes{"SB0001", "SB0001", "SB0002"}));
        EXPECT_EQ(CodesOf(PdfText(twice, 2)), (Codes{"SB0002", "SB0003", "SB0003"}));
        Trigger(card, "57607");
        ASSERT_EQ(PdfPageCount(page2), 1);
        // The page range cuts the finished run of cards: the one sheet equals page 2 of the full
        // print, not a new start from SB0001.
        EXPECT_EQ(CodesOf(PdfText(page2)), (Codes{"SB0002", "SB0003", "SB0003"}));

        // The shown record, its edit and the flags as they were.
        EXPECT_EQ(card.GetPosition(), "2/3");
        EXPECT_EQ(table->GetCellValue(row, col), "未保存的名称");
        EXPECT_FALSE(table->GetTableDataModified());
        // Calculating the cards needs a script engine on the way; the table had none before and
        // must have none afterwards.
        EXPECT_EQ(table->GetScriptEngineFactory(), nullptr);
        // The text after the arrows is evaluated only when the check fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();

        // Margins beyond the paper: the message, no file.
        table->GetPrintSetup()->Left = table->GetPrintSetup()->Right = 150;
        const std::string none = folder + "/none.pdf";
        dialogs.m_printAnswers = {PelandroTest::PdfAnswer(none)};
        Trigger(card, "57607");
        // Left and right margins of 150 mm each ask for 300 mm on a sheet that is 210 mm wide.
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
        // Two cards to a page and two copies of each record: every sheet holds both copies of one
        // record, which gives three sheets.
        Cards(*table, 1, 2, 2);
        LogFont font;
        font.lfFaceName = "宋体";
        font.lfHeight = 12;
        // The part in braces is filled in for each card: 第1联 on the first copy, 第2联 on the second.
        // The pointer is kept to look at the object again after printing.
        auto* text = new CDrawText(CPoint(1800, 60), "第{__printnum}联", font);
        text->SetBindPage(CDrawBase::EveryPage);
        table->GetPrintSetup()->Add(text);
        const std::string file = PrintToPdf(card, "57607", "copies.pdf");
        ASSERT_EQ(PdfPageCount(file), 3);
        for (int page = 1; page <= 3; ++page) {
            const std::string shown = PdfText(file, page);
            EXPECT_EQ(CodesOf(shown).front(), "SB000" + std::to_string(page)) << shown;
            // The second number is searched for from the place of the first, so the copies also
            // have to stand in order.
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
        // Empties the card settings. A cancelled sheet must leave them empty, so any count above
        // zero afterwards would come from the sheet.
        table->SetProperties(Properties());
        QStringList pages;
        // Set up before the trigger, because the sheet is modal and the trigger does not return
        // until it is closed.
        AssetHostTest::WhenModal(
            [&pages](QWidget* sheet) {
                auto* tabs = sheet->findChild<QTabWidget*>(QStringLiteral("tabs"));
                // When the tabs are not found the list stays empty, and the comparison below fails
                // in place of a crash here.
                for (int i = 0; tabs && i < tabs->count(); ++i)
                    pages << tabs->tabText(i);
                // Cancels the sheet; leaving it open would block the test.
                sheet->findChild<QPushButton*>(QStringLiteral("2"))->click();
            },
            "pagesetupsheet");
        Trigger(card, "40624");
        EXPECT_EQ(pages.join(","), QStringLiteral("页面设置,页边界设置,卡片设置"));
        EXPECT_EQ(table->GetProperties()->GetCount(), 0u) << "cancelled";

        // This command prints the form as it stands, with the record on show, so the first
        // record's name is expected.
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
        // The first column of each row, heading included, is noted as a witness that printing puts
        // the table back.
        for (int row = 0; row < table->GetRowCount(); ++row)
            before.push_back(table->GetCellValue(row, 0));
        table->SetTableDataModified(false);
        // Two cards a page for three records: two on the first sheet, one on the second. The
        // heading and the blank template row do not become cards.
        Cards(*table, 1, 2, 1);
        const std::string file = PrintToPdf(window, "57607", "inventory.pdf");
        ASSERT_EQ(PdfPageCount(file), 2);
        EXPECT_EQ(CodesOf(PdfText(file, 1)), (Codes{"SB0001", "SB0002"}));
        EXPECT_EQ(CodesOf(PdfText(file, 2)), (Codes{"SB0003"}));
        std::vector<std::string> after;
        for (int row = 0; row < table->GetRowCount(); ++row)
            after.push_back(table->GetCellValue(row, 0));
        EXPECT_EQ(after, before);
        // Printing must not leave the window's table in design mode, where the user would edit the
        // form instead of its records.
        EXPECT_FALSE(table->IsDesignMode());
        EXPECT_FALSE(table->GetTableDataModified());
        EXPECT_TRUE(sink.Texts().empty());
    }
}

// The print window that a command of the menu opened, or null.
Pelandro::CPrintFrame* OpenFrame()
{
    // FromWindow gives null for other windows. Hidden ones are skipped, so a frame that was closed
    // but not yet deleted does not count as open.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (Pelandro::CPrintFrame* frame = Pelandro::CPrintFrame::FromWindow(widget))
            if (widget->isVisible())
                return frame;
    return nullptr;
}

// Finishes what closing a window has begun: first the deletions put off until an event loop runs,
// then whatever events those deletions posted.
void DropClosedWindows()
{
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// Runs a command of the print window by its number, which is the action's object name. The router
// refreshes the enabled states first; without that the check could read a state from before the
// last change.
void RunInFrame(Pelandro::CPrintFrame& frame, unsigned id)
{
    frame.GetRouter().UpdateAll();
    auto* action = frame.GetWindow()->findChild<QAction*>(QString::number(id));
    ASSERT_NE(action, nullptr) << id;
    ASSERT_TRUE(action->isEnabled()) << id;
    action->trigger();
}

// Turns a point of the page into a pixel of the preview widget, for the mouse and for reading
// screenshots. LPtoDP writes into its argument, which is this function's own copy.
QPoint At(ZelkorPrint::CMyPreviewView& preview, CPoint logical)
{
    preview.LPtoDP(logical);
    return {logical.x, logical.y};
}

// Counts the pixels of the area with a grey value below 96: black text and lines count, a middle
// grey of 128 does not. The area is cut to the picture first, so one that lies wholly outside
// gives 0.
int DarkPixels(const QImage& shot, const QRect& area)
{
    int dark = 0;
    for (int y = std::max(0, area.top()); y <= std::min(shot.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(shot.width() - 1, area.right()); ++x)
            dark += qGray(shot.pixel(x, y)) < 96;
    return dark;
}

TEST_F(CardPrintScreenTest, PreviewIsTheDesignerOverTheDisabledCard)
{
    RecordingMessageSink sink;
    ASSERT_NO_FATAL_FAILURE(StartApp());
    CCardWindow card;
    ASSERT_TRUE(card.Open("设备卡片"));
    AssetHost::InstallCardMenus(card);
    card.resize(1024, 768);
    card.show();
    card.activateWindow();
    QApplication::setActiveWindow(&card);
    CTable* table = card.GetTable();
    Cards(*table, 1, 3, 1);
    // Starts from a clean flag, so the check after the preview has opened shows that viewing the
    // cards changes nothing.
    table->SetTableDataModified(false);
    // Unlike a modal dialog, the preview leaves this call at once. The card is kept from use by
    // being disabled, which is checked below.
    Trigger(card, "57609");
    Pelandro::CPrintFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    QMainWindow* window = frame->GetWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("打印预览"));
    EXPECT_TRUE(window->isMaximized());
    EXPECT_FALSE(card.window()->isEnabled());
    QStringList bar;
    for (auto* button : window->findChild<QWidget*>(QStringLiteral("274"))->findChildren<QAbstractButton*>())
        bar << button->objectName();
    // The buttons' numbers in their order on the bar, so a moved button fails the test like a
    // missing one.
    EXPECT_EQ(bar.join(","), QStringLiteral("58116,58115,58114,58113,58117,58118,58112,40624,40623,40620"));
    EXPECT_EQ(window->toolBarArea(window->findChild<QToolBar*>(QStringLiteral("153"))), Qt::LeftToolBarArea);
    EXPECT_EQ(window->toolBarArea(window->findChild<QToolBar*>(QStringLiteral("146"))), Qt::BottomToolBarArea);

    // The page shows the three cards as they print.
    ZelkorPrint::CMyPreviewView& preview = *frame->GetPreview();
    EXPECT_EQ(preview.GetPageCount(), 1);
    QApplication::processEvents();
    // Enough dark pixels to tell a drawn page from a blank one; which text it shows is left to the
    // PDF checks.
    EXPECT_GT(DarkPixels(preview.GetWidget()->grab().toImage(), preview.GetWidget()->rect()), 200);

    EXPECT_FALSE(table->GetTableDataModified()) << "shown, not changed";

    // A rectangle by the mouse; Z takes it away, Y brings it back.
    CTablePrintSetup& setup = *table->GetPrintSetup();
    // The size before drawing is the measure for what follows: undo has to return to it, and redo
    // has to end one above it.
    const std::size_t before = setup.GetObjects()->size();
    QWidget* page = preview.GetWidget();
    RunInFrame(*frame, 40605);
    // A drag as the designer sees it: press, two moves, release. The points are page units, turned
    // into pixels at the preview's current zoom and scroll position.
    QTest::mousePress(page, Qt::LeftButton, {}, At(preview, CPoint(360, 360)));
    QTest::mouseMove(page, At(preview, CPoint(720, 540)));
    QTest::mouseMove(page, At(preview, CPoint(1080, 720)));
    QTest::mouseRelease(page, Qt::LeftButton, {}, At(preview, CPoint(1080, 720)));
    // Plain keys sent to the preview widget, without Ctrl.
    QTest::keyClick(page, Qt::Key_Z);
    EXPECT_EQ(setup.GetObjects()->size(), before);
    QTest::keyClick(page, Qt::Key_Y);
    ASSERT_EQ(setup.GetObjects()->size(), before + 1);
    EXPECT_EQ(setup.GetObjects()->back()->GetPosition(), CRect(360, 360, 1080, 720));

    // 打印(&P) to a PDF file: one page of the cards with the rectangle,
    // then no window and the card as it was.
    const std::string file = folder + "/card.pdf";
    // Drawing may have set the flag, so printing is compared with the state just before it and not
    // with false.
    const bool modified = table->GetTableDataModified();
    {
        // The scripted answers last for this block only; the cancelled print further down brings
        // its own.
        PrintTest::ScriptedDialogs dialogs;
        dialogs.m_printAnswers = {PelandroTest::PdfAnswer(file)};
        // Prints and also closes the print window, so the frame pointer must not be used after the
        // windows are dropped below.
        RunInFrame(*frame, 58116);
    }
    DropClosedWindows();
    EXPECT_EQ(OpenFrame(), nullptr);
    std::string info;
    ASSERT_TRUE(GdiTest::RunTool({"pdfinfo", file}, &info)) << info;
    // The run of spaces belongs to pdfinfo's column layout and has to match exactly.
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    const std::string text = PdfText(file);
    EXPECT_NE(text.find("SB0001"), std::string::npos) << text;
    EXPECT_NE(text.find("台式计算机"), std::string::npos) << text;
    EXPECT_TRUE(card.window()->isEnabled());
    EXPECT_EQ(card.GetPosition(), "1/3");
    EXPECT_EQ(table->GetTableDataModified(), modified) << "printing marks nothing";
    EXPECT_EQ(table->GetScriptEngineFactory(), nullptr);

    // 打印..., the dialog cancelled: no file, no window, the card enabled.
    const std::string none = folder + "/none.pdf";
    {
        PrintTest::ScriptedDialogs dialogs;
        PrintTest::ScriptedDialogs::Answer cancel;
        cancel.result = IDCANCEL;
        dialogs.m_printAnswers = {cancel};
        Trigger(card, "57607");
    }
    DropClosedWindows();
    EXPECT_EQ(OpenFrame(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(none));
    EXPECT_TRUE(card.window()->isEnabled());
    EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();
}

TEST_F(CardPrintScreenTest, InventoryPagedByRowsKeepsItsHeadRowOnEveryPage)
{
    RecordingMessageSink sink;
    ASSERT_NO_FATAL_FAILURE(StartApp());
    CInventoryWindow inventory;
    ASSERT_TRUE(inventory.Open());
    AssetHost::InstallPrintCommands(inventory);
    inventory.show();
    CTable* table = inventory.GetTable();
    table->SetProperties(Properties());  // no card printing
    Trigger(inventory, "57609");
    Pelandro::CPrintFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    ZelkorPrint::CMyPreviewView& preview = *frame->GetPreview();

    // 页面设置: 按行列数分页 (a click on its round box: a radio button takes
    // clicks on its box and its text only), 行数 1, 顶端表头行数 1, 确定.
    bool byRowsChosen = false;
    // Waits for the sheet that the command below opens. The flag is captured by reference and read
    // once that command has returned.
    AssetHostTest::WhenModal(
        [&byRowsChosen](QWidget* sheet) {
            auto* byRows = sheet->findChild<QAbstractButton*>(QStringLiteral("1208"));
            QTest::mouseClick(byRows, Qt::LeftButton, {}, QPoint(8, byRows->height() / 2));
            byRowsChosen = byRows->isChecked();
            // The two fields arrive in the setup as RowCount and HoriTableHead, which are checked
            // after the sheet is closed.
            sheet->findChild<QLineEdit*>(QStringLiteral("1014"))->setText(QStringLiteral("1"));
            sheet->findChild<QLineEdit*>(QStringLiteral("9009"))->setText(QStringLiteral("1"));
            sheet->findChild<QPushButton*>(QStringLiteral("1"))->click();
            if (sheet->isVisible())  // refused: the test goes on and fails
                QMetaObject::invokeMethod(sheet, "reject");
        },
        "pagesetupsheet");
    RunInFrame(*frame, 40624);
    ASSERT_TRUE(byRowsChosen);
    EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();
    const CTablePrintSetup& setup = *table->GetPrintSetup();
    EXPECT_EQ(setup.PageType, 1);
    EXPECT_EQ(setup.RowCount, 1);
    EXPECT_EQ(setup.HoriTableHead, 1u);
    // Below the heading the form has its float template row (blank, a row
    // of the table as the window shows it) and the three records: a page
    // each.
    ASSERT_EQ(table->GetRowCount(), 5);
    // Five rows less the one head row leave four, and at one row a page that makes four pages.
    const int pages = preview.GetPageCount();
    EXPECT_EQ(pages, 4);
    EXPECT_EQ(preview.GetPage(), 0) << "the first page still shown";
    frame->GetRouter().UpdateAll();
    EXPECT_TRUE(frame->GetWindow()->findChild<QAction*>(QStringLiteral("58114"))->isEnabled());
    // Pages are counted from 0 in the preview, so one step forward shows page 1.
    QTest::keyClick(preview.GetWidget(), Qt::Key_PageDown);
    EXPECT_EQ(preview.GetPage(), 1);

    const std::string file = folder + "/rows.pdf";
    {
        PrintTest::ScriptedDialogs dialogs;
        dialogs.m_printAnswers = {PelandroTest::PdfAnswer(file)};
        RunInFrame(*frame, 58116);
    }
    DropClosedWindows();
    // The file must have as many pages as the preview promised.
    ASSERT_EQ(PdfPageCount(file), pages);
    // Position 0 means the heading is the first text of the page, not merely somewhere on it.
    for (int p = 1; p <= pages; ++p)
        EXPECT_EQ(PdfText(file, p).find("设备编号"), 0u) << p << PdfText(file, p);
    // Page 1 holds the blank template row and is left out. From there page p shows record p - 1:
    // SB0001 on page 2, SB0003 on page 4.
    for (int p = 2; p <= pages; ++p)
        EXPECT_EQ(CodesOf(PdfText(file, p)), (Codes{"SB000" + std::to_string(p - 1)})) << p;
    EXPECT_TRUE(inventory.isEnabled());
    EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();
}

TEST_F(CardPrintScreenTest, EachCardsBarcodeReadsItsOwnCode)
{
    RecordingMessageSink sink;
    ASSERT_NO_FATAL_FAILURE(StartApp());
    CCardWindow card;
    ASSERT_TRUE(card.Open("设备卡片"));
    AssetHost::InstallPrintCommands(card);
    CTable* table = card.GetTable();
    Cards(*table, 1, 3, 1);
    // CODE 39, 40 x 15 mm, on every card at the same place.
    auto* code = new CDrawBarCode(CRect(1800, 200, 1800 + 567, 200 + 213));
    // Page units are 360 to the inch: 40 mm / 25.4 x 360 = 567 and 15 mm / 25.4 x 360 = 213.
    code->SetType(1);
    // An expression, not a fixed text: it is worked out for each card, so the three barcodes must
    // differ.
    code->SetText("{t1.sbid}");
    code->SetBindPage(CDrawBase::EveryPage);
    table->GetPrintSetup()->Add(code);
    const std::string file = PrintToPdf(card, "57607", "codes.pdf");
    DropClosedWindows();
    ASSERT_EQ(PdfPageCount(file), 1);
    std::string ignored, read;
    // The page is turned into a picture at 300 dpi for the reader, which makes a barcode about 472
    // pixels wide. With -singlefile the output is named by the given prefix and .png, without a
    // page number.
    ASSERT_TRUE(GdiTest::RunTool({"pdftoppm", "-r", "300", "-png", "-singlefile", file, file + "-page"}, &ignored));
    // The result of the call is not checked here: if the reader fails, its output is empty and the
    // comparison below fails.
    GdiTest::RunTool({"zbarimg", "--quiet", file + "-page.png"}, &read);
    std::vector<std::string> codes;
    std::istringstream lines(read);
    for (std::string line; std::getline(lines, line);)
        codes.push_back(line);
    // The reader reports codes in an order of its own, so they are sorted before comparing.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (Codes{"CODE-39:SB0001", "CODE-39:SB0002", "CODE-39:SB0003"})) << read;
    EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();
}

TEST_F(CardPrintScreenTest, ScreenshotOfThePrintWindowWithALayout)
{
    RecordingMessageSink sink;
    ASSERT_NO_FATAL_FAILURE(StartApp());
    CCardWindow card;
    ASSERT_TRUE(card.Open("设备卡片"));
    AssetHost::InstallCardMenus(card);
    card.show();
    CTable* table = card.GetTable();
    Cards(*table, 1, 1, 1);
    CTablePrintSetup& setup = *table->GetPrintSetup();
    auto* rect = new CDrawRect(CRect(360, 2400, 1440, 2900), CDrawRect::rectangle);
    setup.Add(rect);
    LogFont font;
    font.lfHeight = 12;
    font.lfFaceName = "宋体";
    setup.Add(new CDrawText(CPoint(360, 3100), "设备卡片", font));
    auto* code = new CDrawBarCode(CRect(1700, 2400, 1700 + 567, 2400 + 213));
    code->SetType(1);
    code->SetText("{t1.sbid}");
    setup.Add(code);
    // Selected so that the designer draws its handles, which the pixel checks below look for.
    setup.m_selection = {rect};

    Trigger(card, "打印设计...");
    Pelandro::CPrintFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    QMainWindow* window = frame->GetWindow();
    // The print window opens maximized; it has to go back to normal before a size of its own can
    // take effect.
    window->showNormal();
    window->resize(1280, 800);
    QApplication::processEvents();
    frame->GetRouter().UpdateAll();
    const QImage shot = window->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(1280, 800));
    // Written to the system's temporary folder and not the test's own, so it is still there to
    // look at after the test.
    shot.save(QString::fromStdString((std::filesystem::temp_directory_path() / "asset-print-window.png").string()));
    for (const char* bar : {"274", "153", "146"})
        EXPECT_TRUE(window->findChild<QWidget*>(QString::fromUtf8(bar))->isVisible()) << bar;

    // The rectangle's frame and its handles show where the designer puts
    // them; the barcode's bars beside it.
    ZelkorPrint::CMyPreviewView& preview = *frame->GetPreview();
    // The picture is of the whole window while At answers in pixels of the preview widget, so the
    // widget's place in the window is added.
    const QPoint origin = preview.GetWidget()->mapTo(window, QPoint(0, 0));
    auto onScreen = [&](CPoint logical) { return At(preview, logical) + origin; };
    const QPoint corner = onScreen(CPoint(360, 2400));
    // A square of 9 by 9 pixels around the point. A thin frame line alone would darken about 9 of
    // its 81 pixels, so more than 20 means a handle is there.
    EXPECT_GT(DarkPixels(shot, QRect(corner - QPoint(4, 4), QSize(9, 9))), 20) << "a handle at the corner";
    // Halfway along the top edge: (360 + 1440) / 2 = 900.
    const QPoint middle = onScreen(CPoint(900, 2400));
    EXPECT_GT(DarkPixels(shot, QRect(middle - QPoint(4, 4), QSize(9, 9))), 20) << "a handle in the middle";
    const QPoint bars = onScreen(CPoint(1700, 2400));
    EXPECT_GT(DarkPixels(shot, QRect(bars, QSize(140, 50))), 500) << "the barcode";
    // Closes the print window by its own command; the card must be usable again once the window is
    // gone.
    RunInFrame(*frame, 58112);
    DropClosedWindows();
    EXPECT_TRUE(card.isEnabled());
}

}  // namespace
