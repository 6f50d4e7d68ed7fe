// The print templates of `printreport` as scripts/run-asset shows them:
// "模板打印预览(&M)..." and "模板打印..." of 设备卡片 and 设备盘点 fill the
// demo's templates for the shown record or for all records, print a table
// set in one job and write its edits back, and "保存打印模板(&S)" and the
// close question store what the designer drew.

#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>

#include "DemoHome.h"
#include "ScreenSupport.h"
#include "asset/common/CommonApp.h"
#include "asset/host/CardMenus.h"
#include "asset/host/CardPrintCommands.h"
#include "asset/host/CardWindow.h"
#include "asset/host/InventoryWindow.h"
#include "asset/host/TemplatePrintCommands.h"
#include "asset/print/AssetPrintServices.h"
#include "asset/print/PrintTableManager.h"
#include "platform/gdi/PrinterCatalog.h"
#include "platform/gdi/tests/PdfTextSupport.h"
#include "platform/text/Base64.h"
#include "platform/ui/MessageSink.h"
#include "print/PrintFrame.h"
#include "print/tests/PelandroTestSupport.h"
#include "table/Table.h"
#include "table/print/DrawRect.h"
#include "table/print/TablePrintSetup.h"

namespace {

using AssetHostTest::DemoTest;
using AssetHostTest::ScreenApp;
using AssetHostTest::WhenModal;
using GdiTest::PdfText;
using Codes = std::vector<std::string>;

// Keeps every hit in the order it appears, repeats included, so a comparison with it checks how
// many records were printed and in which order, not just that a code occurs.
Codes CodesOf(const std::string& text)
{
    return PelandroTest::CodesIn(text);
}

// A fixture in which each test gets its own application object, output folder and printer list.
// The commands work on singletons such as the table manager and the connection manager, so state
// left behind by one test would reach the next; TearDown therefore undoes SetUp step by step.
class TemplatePrintScreenTest : public DemoTest {
protected:
    void SetUp() override
    {
        ScreenApp();
        DemoTest::SetUp();
        Pelandro::InstallAssetPrintServices();
        // mkdtemp writes the final name over the six X characters, so this has to be a writable
        // array rather than a pointer to a literal. It returns null on failure, which leaves the
        // folder name empty.
        char name[] = "/tmp/zktemplprintXXXXXX";
        folder = mkdtemp(name) ? name : "";
        app = std::make_unique<CCommonApp>();
        ASSERT_TRUE(app->InitInstance({"AssetHost", Launch()}));
    }
    void TearDown() override
    {
        // The manager keeps printed tables by template name across commands. Destroying it here,
        // while the application still runs, makes the next test load its templates from its own
        // database.
        Pelandro::CPrintTableManager::DestroyInstance();
        // Google Test calls TearDown even after a failed SetUp, so the pointer may still be null
        // here.
        if (app)
            app->ExitInstance();
        app.reset();
        std::filesystem::remove_all(folder);
        DemoTest::TearDown();
    }

    // Picks the template in "选择打印模板" once the command opens it.
    static void PickTemplate(const char* name)
    {
        // This only registers the callback, so it has to be called before the command that opens
        // the dialog. The lambda copies the pointer and not the text; the name must outlive the
        // callback, as the string literals passed here do.
        WhenModal(
            [name](QWidget* dialog) {
                ASSERT_EQ(dialog->objectName(), QStringLiteral("选择打印模板"));
                auto* list = dialog->findChild<QListWidget*>(QStringLiteral("1088"));
                const auto items = list->findItems(QString::fromUtf8(name), Qt::MatchExactly);
                // A missing name would leave the list empty and front() undefined, and a duplicate
                // would make the choice arbitrary, so exactly one hit is required first.
                ASSERT_EQ(items.size(), 1) << name;
                list->setCurrentItem(items.front());
                dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
            });
    }

    // Commands are found by object name, which is the command number as text, such as "40594". The
    // enabled check comes first because triggering a disabled action can do nothing without any
    // sign.
    static void Trigger(QWidget& window, const char* command)
    {
        auto* action = window.findChild<QAction*>(QString::fromUtf8(command));
        ASSERT_NE(action, nullptr) << command;
        ASSERT_TRUE(action->isEnabled()) << command;
        action->trigger();
    }

    // The template printed by 模板打印... into a PDF file; its path.
    std::string PrintTemplate(QWidget& window, const char* name, const char* file)
    {
        // The scripted answer and the template choice are both queued before the trigger, since
        // the command asks for them while it runs. The script object has to live until the trigger
        // returns. The path comes back whatever became of the print, so the caller has to read the
        // file to learn the result.
        PrintTest::ScriptedDialogs dialogs;
        const std::string path = folder + "/" + file;
        dialogs.m_printAnswers = {PelandroTest::PdfAnswer(path)};
        PickTemplate(name);
        Trigger(window, "40594");
        return path;
    }

    // SELECT statements of the host's connection so far.
    static long Selects()
    {
        // Com_select is counted per session, so it must be read over the very connection the host
        // uses. SHOW STATUS is not itself counted as a SELECT. The absolute number means little;
        // callers subtract two readings. A result without rows gives -1.
        mysqlpp::Connection* connection = MysqlppConnectionManager::GetInstance()->GetConnection();
        const mysqlpp::StoreQueryResult rows = connection->query("show session status like 'Com_select'").store();
        return rows.num_rows() ? std::stol(std::string(rows[0][1].data(), rows[0][1].length())) : -1;
    }

    std::string folder;
    std::unique_ptr<CCommonApp> app;
    // Declared before the scope object, which holds its address: members are destroyed in reverse
    // order, so the scope ends while the catalog still exists.
    FixedPrinterCatalog catalog{{PdfPrinterEntry()}, PdfPrinterEntry().name};
    ScopedPrinterCatalog scope{&catalog};
};

// Returns the first visible print window, or null when there is none. Hidden windows are skipped
// because a closed Qt window stays among the top-level widgets until it is deleted.
Pelandro::CPrintFrame* OpenFrame()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (Pelandro::CPrintFrame* frame = Pelandro::CPrintFrame::FromWindow(widget))
            if (widget->isVisible())
                return frame;
    return nullptr;
}

TEST_F(TemplatePrintScreenTest, CardTemplatePrintsTheShownRecordAndIsReadOnce)
{
    RecordingMessageSink sink;
    CCardWindow card;
    ASSERT_TRUE(card.Open("设备卡片"));
    AssetHost::InstallCardMenus(card);
    QMenu* print = card.findChild<QMenu*>(QStringLiteral("打印(&P)"));
    ASSERT_NE(print, nullptr);
    QStringList items;
    for (QAction* action : print->actions())
        items << action->objectName() + "=" + action->text();
    EXPECT_TRUE(items.join(",").endsWith(
        QStringLiteral("40593=模板打印预览(&M)...,40594=模板打印...,40595=保存打印模板(&S)")))
        << items.join(",").toStdString();

    card.MoveNext();
    // The second record is shown on purpose: a command that took the first record or all of them
    // would print SB0001 and fail the code check below.
    ASSERT_EQ(card.GetPosition(), "2/3");
    const long before = Selects();
    const std::string file = PrintTemplate(card, "设备卡片", "card.pdf");
    const long first = Selects() - before;
    const std::string text = PdfText(file);
    EXPECT_EQ(CodesOf(text), Codes{"SB0002"}) << text;
    EXPECT_NE(text.find("彩色超声诊断仪"), std::string::npos) << text;
    EXPECT_NE(text.find("380000.00"), std::string::npos) << text;
    // Names, kind, template, the record: and the template once only.
    const long again = Selects();
    (void)PrintTemplate(card, "设备卡片", "again.pdf");
    // Only a strict drop is asked for, so the test does not depend on the exact number of
    // statements. If the first print took five, four would pass and five would mean that the
    // template was read again.
    EXPECT_LT(Selects() - again, first);
    // The streamed front() is evaluated only when the expectation fails, which is when the list
    // has an entry.
    EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();
}

TEST_F(TemplatePrintScreenTest, TemplateGoneSinceTheListWasReadOpensNoWindow)
{
    RecordingMessageSink sink;
    CCardWindow card;
    ASSERT_TRUE(card.Open("设备卡片"));
    AssetHost::InstallCardMenus(card);
    // The row is deleted from inside the callback, when the dialog has already filled its list.
    // The name can still be picked, but loading it finds nothing.
    WhenModal([this](QWidget* dialog) {
        Run("delete from printreport where name = '设备清单'");
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("1088"));
        list->setCurrentItem(list->findItems(QStringLiteral("设备清单"), Qt::MatchExactly).front());
        dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
    });
    Trigger(card, "40593");
    EXPECT_EQ(sink.Texts(), Codes{"调用参数错误!"});
    EXPECT_EQ(OpenFrame(), nullptr);
}

TEST_F(TemplatePrintScreenTest, ListTemplateFromTheInventoryPrintsEveryRecord)
{
    RecordingMessageSink sink;
    // The zero date is stored before the window opens, so that the window reads it with its
    // records.
    Run("update equip_main set gzrq = '0000-00-00' where sbid = 'SB0003'");
    CInventoryWindow inventory;
    ASSERT_TRUE(inventory.Open());
    AssetHost::InstallPrintCommands(inventory);
    AssetHost::InstallTemplatePrintCommands(inventory);
    const std::string text = PdfText(PrintTemplate(inventory, "设备清单", "list.pdf"));
    // The parentheses keep the preprocessor from splitting the braced list at its commas. Finding
    // SB0003 here also shows that the zero date is absent below because it was suppressed, not
    // because its record was left out.
    EXPECT_EQ(CodesOf(text), (Codes{"SB0001", "SB0002", "SB0003"})) << text;
    EXPECT_NE(text.find("2022-03-01"), std::string::npos) << text;
    EXPECT_EQ(text.find("0000-00-00"), std::string::npos) << text;
    EXPECT_TRUE(sink.Texts().empty());
}

TEST_F(TemplatePrintScreenTest, AttachmentCardShowsTheRecordsDetailRows)
{
    RecordingMessageSink sink;
    CCardWindow card;
    ASSERT_TRUE(card.Open("设备卡片"));
    AssetHost::InstallCardMenus(card);
    const std::string first = PdfText(PrintTemplate(card, "设备附件卡", "first.pdf"));
    EXPECT_NE(first.find("键盘"), std::string::npos) << first;
    EXPECT_NE(first.find("鼠标"), std::string::npos) << first;
    EXPECT_NE(first.find("附件合计以实物为准"), std::string::npos) << first;
    card.MoveLast();
    const std::string last = PdfText(PrintTemplate(card, "设备附件卡", "last.pdf"));
    EXPECT_EQ(last.find("键盘"), std::string::npos) << last;
    // The caption is still printed, so the missing detail names mean a record without rows and not
    // an empty page.
    EXPECT_NE(last.find("附件名称"), std::string::npos) << last;
    EXPECT_TRUE(sink.Texts().empty());
}

TEST_F(TemplatePrintScreenTest, TableSetPrintsInOneJobAndWritesItsEditBack)
{
    RecordingMessageSink sink;
    CCardWindow card;
    ASSERT_TRUE(card.Open("设备卡片"));
    AssetHost::InstallCardMenus(card);
    const std::string text = PdfText(PrintTemplate(card, "设备报表", "set.pdf"));
    EXPECT_NE(text.find("设备报表"), std::string::npos) << text;
    EXPECT_NE(text.find("设备原值表"), std::string::npos) << text;
    // Four codes come from two tables: the single table gives the shown record SB0001, then the
    // list gives all three, SB0001 among them again.
    EXPECT_EQ(CodesOf(text), (Codes{"SB0001", "SB0001", "SB0002", "SB0003"})) << text;

    // The set's models write an edit of SB0001's 原值 back.
    // The manager keeps the set's tables; the single table comes first.
    const std::vector<CTable*> tables = Pelandro::CPrintTableManager::GetInstance()->GetTableSet("设备报表");
    ASSERT_EQ(tables.size(), 2u);
    CTable* head = tables[0];
    int row = 0, col = 0;
    // The field name is resolved to a cell through row and col, so the test does not depend on
    // where the template places the amount.
    ASSERT_TRUE(head->GetCellByFieldName("yz", row, col));
    Variant value(std::string("6100.00"));
    head->GetTableModel()->SetCellValue(row, col, value);
    EXPECT_TRUE(head->GetTableModel()->Save(""));
    EXPECT_EQ(sink.Texts(), Codes{"操作已成功"});
    // Read from the database rather than the model, because the model would show the new value
    // even if Save had stored nothing.
    EXPECT_EQ(Scalar("select yz from equip_main where sbid = 'SB0001'"), "6100.00");
}

TEST_F(TemplatePrintScreenTest, DrawnLayoutIsSavedAndTheCloseQuestionHonoured)
{
    RecordingMessageSink sink;
    // Kept to prove later that saving one template leaves the row of another as it was.
    const std::string list = Scalar("select template from printreport where name = '设备清单'");
    auto card = std::make_unique<CCardWindow>();
    ASSERT_TRUE(card->Open("设备卡片"));
    AssetHost::InstallCardMenus(*card);
    card->show();
    (void)PrintTemplate(*card, "设备卡片", "card.pdf");
    // The print above has to come first: it loads the template, and the manager then hands out
    // that same table. Drawing on it is what the save command and the close question notice.
    CTable* table = Pelandro::CPrintTableManager::GetInstance()->GetTable("设备卡片");
    ASSERT_NE(table, nullptr);
    table->GetPrintSetup()->Add(new CDrawRect(CRect(360, 360, 1440, 720), CDrawRect::rectangle));
    Trigger(*card, "40595");
    EXPECT_EQ(sink.Texts(), Codes{"打印模板已保存。"}) << "the command says what it did";
    sink.Clear();
    // A second save with nothing drawn in between must report no change, which shows that the
    // first one reset the modified state.
    Trigger(*card, "40595");
    EXPECT_EQ(sink.Texts(), Codes{"打印模板没有修改。"});
    sink.Clear();
    const std::string saved = Scalar("select template from printreport where name = '设备卡片'");
    std::string book;
    // The column holds Base64 text, so the drawing can be looked for only after decoding.
    ASSERT_TRUE(Base64::Decode(saved, book));
    EXPECT_NE(book.find("Rectangle"), std::string::npos);
    EXPECT_NE(book.find("HoriTableHead=\"2\""), std::string::npos);
    EXPECT_EQ(Scalar("select template from printreport where name = '设备清单'"), list);

    // Changed again, closed, and told not to save.
    table->GetPrintSetup()->Add(new CDrawRect(CRect(360, 900, 1440, 1200), CDrawRect::rectangle));
    // The answer is queued before close(), because the question is asked and answered inside that
    // call.
    sink.Answer(IDNO);
    card->close();
    EXPECT_EQ(sink.Texts(), Codes{"打印模板已经修改，需要保存吗?"});
    EXPECT_EQ(Scalar("select template from printreport where name = '设备卡片'"), saved);
    // Yes stores it.
    sink.Clear();
    // Nothing new is drawn before this second close: the question must come again for the change
    // that was refused, so answering No may not mark the layout as saved.
    card->show();
    sink.Answer(IDYES);
    card->close();
    EXPECT_NE(Scalar("select template from printreport where name = '设备卡片'"), saved);
}

TEST_F(TemplatePrintScreenTest, ScreenshotOfTheChooserAndTheAttachmentCard)
{
    RecordingMessageSink sink;
    CCardWindow card;
    ASSERT_TRUE(card.Open("设备卡片"));
    AssetHost::InstallCardMenus(card);
    card.show();
    QStringList listed;
    WhenModal(
        [&listed](QWidget* dialog) {
            auto* list = dialog->findChild<QListWidget*>(QStringLiteral("1088"));
            for (int i = 0; i < list->count(); ++i)
                listed << list->item(i)->text();
            // OK without a choice is refused.
            dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
            // Reached only because the refused OK left the dialog open; the callback carries on
            // with the same dialog and chooses properly below.
            dialog->resize(1280, 800);
            dialog->grab().toImage().save(QString::fromStdString(
                (std::filesystem::temp_directory_path() / "template-chooser.png").string()));
            list->setCurrentItem(list->findItems(QStringLiteral("设备附件卡"), Qt::MatchExactly).front());
            dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
        });
    Trigger(card, "40593");
    // The joined text fixes the order of the names as well as their presence.
    EXPECT_EQ(listed.join(","), QStringLiteral("设备报表,设备附件卡,设备卡片,设备清单"));
    // Exactly one message for two clicks on OK: the first was refused, the second accepted.
    EXPECT_EQ(sink.Texts(), Codes{"请您选择一个打印模板"});
    Pelandro::CPrintFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    QMainWindow* window = frame->GetWindow();
    // A maximised window would not keep the requested size, so it is set to normal first; the
    // pending events then run so that the layout is settled before the picture is taken.
    window->showNormal();
    window->resize(1280, 800);
    QApplication::processEvents();
    const QImage shot = window->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(1280, 800));
    shot.save(QString::fromStdString((std::filesystem::temp_directory_path() / "template-print-window.png").string()));
    frame->Close();
    QApplication::processEvents();
}

}  // namespace
