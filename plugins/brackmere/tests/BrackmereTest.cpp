/*
 * Drives the built plug-in library through its real entry and dialog, and the exporter directly
 * for unit keys. The entry blocks while the dialog is open, so each test queues its clicks with
 * WhenShown first and then calls the entry. Messages go to a recording sink, whose texts, along
 * with the files in the output folder, are what the tests compare.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

#include "common/plugin/PluginLibrary.h"
#include "common/plugin/ZvPluginAbi.h"
#include "common/xlsx/TemplateFiller.h"
#include "common/xlsx/WorkbookReader.h"
#include "common/xlsx/tests/XlsxTestSupport.h"
#include "dbf/Database.h"
#include "platform/gdi/tests/FontLeakSuppression.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "plugins/brackmere/ExcelExporter.h"
#include "plugins/template/tests/DemoPluginFixture.h"

namespace {

// Creates the application once per process and leaves it alive for later tests. QApplication keeps
// a reference to argc and uses argv throughout its life, hence the statics.
void BrackmereTestApp()
{
    static int argc = 1;
    static char name[] = "brackmere_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

// Requires visibility as well as the name, so null means the dialog is not up yet and WhenShown
// has to wait.
QDialog* ShownDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible() &&
                                                          dialog->objectName() == QLatin1String("448"))
            return dialog;
    return nullptr;
}

// The zero timer fires once an event loop runs, which here is the dialog's own exec, and queues
// itself again until the dialog is visible. The steps are copied because the caller has returned
// by then.
void WhenShown(std::function<void(QDialog&)> steps)
{
    QTimer::singleShot(0, [steps] {
        if (QDialog* dialog = ShownDialog())
            steps(*dialog);
        else
            WhenShown(steps);
    });
}

// Row and column count from zero, so B1 is (0, 1). The pointer leads into the sheet and is valid
// only as long as the sheet is; an absent cell gives null.
const Xlsx::SheetCell* CellAt(const Xlsx::Sheet& sheet, int row, int column)
{
    for (const Xlsx::SheetCell& cell : sheet.cells)
        if (cell.row == row && cell.column == column)
            return &cell;
    return nullptr;
}

class BrackmereTest : public TemplateTest::DemoPluginFixture {
protected:
    void SetUp() override
    {
        // Qt needs the application object before any widget exists, so it is created ahead of the
        // fixture and the plug-in.
        BrackmereTestApp();
        DemoPluginFixture::SetUp();
        ASSERT_TRUE(library.Open(ZK_PLUGIN_DIR "/libBrackmere.so")) << library.GetError();
        entry = library.Entry<ZvBrackmereFn>(ZV_PLUGIN_ENTRY_NAME(Brackmere));
        ASSERT_NE(entry, nullptr);
        // A space and Chinese characters in the folder name take such paths through the whole
        // export. The folder starts out empty, which the is_empty checks rely on.
        output = (dir.path / "上报 结果").string();
        std::filesystem::create_directories(output);
    }

    // Opens the dialog as the client does, puts the folder into 1379 and
    // presses 开始 once for each folder; returns the messages shown.
    std::vector<std::string> Start(std::vector<std::string> folders, const std::string& workbook = "")
    {
        // Queued before the entry is called, since that call does not return until the dialog
        // closes. The folders are captured by value.
        WhenShown([folders](QDialog& dialog) {
            for (const std::string& folder : folders) {
                dialog.findChild<QLineEdit*>(QStringLiteral("1379"))->setText(QString::fromStdString(folder));
                dialog.findChild<QAbstractButton*>(QStringLiteral("1"))->click();
            }
            // Closing the dialog ends its exec; without this click the entry would never return.
            dialog.findChild<QAbstractButton*>(QStringLiteral("2"))->click();
        });
        // The entry is given GBK bytes, while the expected messages and paths in the tests stay
        // UTF-8.
        const std::string base = Text::Utf8ToGbk(task + "/演示报表");
        const std::string period = Text::Utf8ToGbk(targetPeriod);
        // The default names an .xls file, yet OnStart accepts only .xlsx, so a successful default
        // run also proves the switch to the workbook beside it.
        const std::string book = Text::Utf8ToGbk(workbook.empty() ? task + "/上报模板.xls" : workbook);
        // The result is 1 even when the dialog only showed refusals; the messages tell the
        // outcomes apart.
        EXPECT_EQ(entry(base.c_str(), period.c_str(), book.c_str()), 1);
        return sink.Texts();
    }

    // Collects texts across several Start calls until Clear is called.
    RecordingMessageSink sink;
    ZvPlugin::CPluginLibrary library;
    // Points into the loaded library, so it can be called only while that stays open.
    ZvBrackmereFn entry = nullptr;
    std::string output;
};

// The demo's template for every unit: texts formatted "@", numbers as
// numbers, everything else of the template as it was.
TEST_F(BrackmereTest, EveryUnitGetsItsWorkbook)
{
    // Waits alongside the steps queued by Start and only reads the tree, leaving the closing to
    // Start.
    WhenShown([](QDialog& dialog) {
        auto* tree = dialog.findChild<QTreeWidget*>(QStringLiteral("1000"));
        ASSERT_NE(tree->currentItem(), nullptr);
        EXPECT_TRUE(tree->currentItem()->isSelected());
    });
    EXPECT_EQ(Start({output}), std::vector<std::string>{"导数成功"});
    for (const char* unit : {"100009", "110000", "120000", "130000"})
        EXPECT_TRUE(std::filesystem::exists(output + "/演示报表_" + unit + ".xlsx")) << unit;
    const std::string first = output + "/演示报表_110000.xlsx";
    Xlsx::Workbook book;
    std::string error;
    ASSERT_TRUE(Xlsx::ReadWorkbook(first, book, error)) << error;
    ASSERT_EQ(book.sheets.size(), 1u);
    const Xlsx::Sheet& sheet = book.sheets[0];
    EXPECT_EQ(sheet.name, "资产情况");
    const Xlsx::SheetCell* b1 = CellAt(sheet, 0, 1);
    ASSERT_NE(b1, nullptr);
    EXPECT_EQ(book.TextOf(*b1), "第一分公司");
    EXPECT_EQ(book.FormatOf(*b1).numFormat, "@");
    // Rows 1 and 2 are B2 and B3. Checking the kind as well as the value catches a number written
    // as text.
    for (const auto& [row, value] : {std::pair{1, 180.0}, std::pair{2, 50.0}}) {
        const Xlsx::SheetCell* cell = CellAt(sheet, row, 1);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->kind, Xlsx::SheetCell::Number);
        EXPECT_EQ(cell->number, value);
    }
    // A3 is a label of the template, so this shows that cells without a formula are kept.
    EXPECT_EQ(book.TextOf(*CellAt(sheet, 2, 0)), "利润总额");
    const std::string theme = XlsxTest::ReadPackage(task + "/上报模板.xlsx")["xl/theme/theme1.xml"];
    // Checked first, because two missing theme parts would compare equal below.
    EXPECT_FALSE(theme.empty());
    EXPECT_EQ(XlsxTest::ReadPackage(first)["xl/theme/theme1.xml"], theme);
}

TEST_F(BrackmereTest, BadFoldersAndTemplatesStartNothing)
{
    // One dialog, two presses: the second message shows that a refusal leaves the dialog usable.
    EXPECT_EQ(Start({"", output + "/无此目录"}),
              (std::vector<std::string>{"请指定上报数据文件", "请指定一个已经存在的路径"}));
    sink.Clear();
    // An .xls file, a damaged package, none at all.
    const std::string xls = dir.path / "旧模板.xls";
    // No .xlsx of the same name stands beside this file, so TemplatePath returns it unchanged and
    // its ending is refused.
    ZkTest::WriteFile(xls, "\xD0\xCF\x11\xE0");
    const std::string damaged = dir.path / "坏模板.xlsx";
    const std::string bytes = ZkTest::ReadFile(task + "/上报模板.xlsx");
    // A third of a real package has the right ending and exists, so only the filler's Open can
    // reject it.
    ZkTest::WriteFile(damaged, bytes.substr(0, bytes.size() / 3));
    for (const std::string& workbook : {xls, damaged, (dir.path / "无.xlsx").string()}) {
        sink.Clear();
        EXPECT_EQ(Start({output}, workbook),
                  std::vector<std::string>{"模板文件" + workbook + "不存在或不是.xlsx格式!"});
    }
    // Covers all the starts above: none may leave a file behind, not even a partial one.
    EXPECT_TRUE(std::filesystem::is_empty(output));
}

// Keys that would name a file outside the folder are refused and counted;
// a cover without records has nothing to export.
TEST_F(BrackmereTest, UnitKeysThatAreNoFileNamesAreRefused)
{
    const std::string database = task + "/演示数据";
    {
        // The scope closes the table before the dialog runs, because the dialog refuses a database
        // whose tables are held.
        MnDatabase cover;
        ASSERT_TRUE(cover.Open(database.c_str(), "FM"));
        ASSERT_TRUE(cover.AddRecord("", "../x"));
        cover.SetKeyFields("../x");
        ASSERT_TRUE(cover.Update());
        ASSERT_TRUE(cover.Close());
    }
    // The bad key is reported on its own and counted once, so the remaining units went through
    // without error.
    EXPECT_EQ(Start({output}), (std::vector<std::string>{"倒出../x单位出错", "导数完成，1个单位出错"}));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "x.xlsx"));
    EXPECT_FALSE(std::filesystem::exists(output + "/../x.xlsx"));

    Xlsx::TemplateFiller filler;
    std::string error;
    ASSERT_TRUE(filler.Open(task + "/上报模板.xlsx", error)) << error;
    Brackmere::CExcelExporter exporter;
    ASSERT_TRUE(exporter.OpenTables(database, targetPeriod));
    // Asks ExportUnit directly: both separators, the empty key and the parent folder have to be
    // refused by the exporter itself, not by the dialog.
    for (const char* key : {"a/b", "", "..", "a\\b"})
        EXPECT_FALSE(exporter.ExportUnit(filler, key, output + "/t_" + key + ".xlsx", error)) << key;
    // Gives up the exporter's hold on the cover before it is opened again to be emptied.
    exporter.CloseTables();

    {
        MnDatabase cover;
        ASSERT_TRUE(cover.Open(database.c_str(), "FM"));
        ASSERT_TRUE(cover.ClearAllData());
        ASSERT_TRUE(cover.Close());
    }
    sink.Clear();
    // The emptied cover still opens, so the run gets past OpenTables and stops at the empty key
    // list.
    EXPECT_EQ(Start({output}), std::vector<std::string>{"没有数据要上报"});
}

// The period tree: the current period is chosen; no choice, or a database
// in place of a period, starts nothing.
TEST_F(BrackmereTest, OnlyAPeriodOfTheTreeStarts)
{
    // Calls the entry directly instead of through Start, because the selection has to change
    // between the two presses.
    WhenShown([this](QDialog& dialog) {
        auto* tree = dialog.findChild<QTreeWidget*>(QStringLiteral("1000"));
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("演示报表"));
        EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("2026年11月"));
        // OnStart checks the folder before the period, so without a valid one the period messages
        // would never appear.
        dialog.findChild<QLineEdit*>(QStringLiteral("1379"))->setText(QString::fromStdString(output));
        // Clears the selection but leaves the current item, which reaches the isSelected half of
        // CheckPeriod's test.
        tree->clearSelection();
        dialog.findChild<QAbstractButton*>(QStringLiteral("1"))->click();
        // The parent is the database item. Making it current also selects it, but it carries no
        // path, so the second message follows.
        tree->setCurrentItem(tree->currentItem()->parent());
        dialog.findChild<QAbstractButton*>(QStringLiteral("1"))->click();
        dialog.findChild<QAbstractButton*>(QStringLiteral("2"))->click();
    });
    const std::string base = Text::Utf8ToGbk(task + "/演示报表");
    const std::string period = Text::Utf8ToGbk(targetPeriod);
    const std::string book = Text::Utf8ToGbk(task + "/上报模板.xls");
    EXPECT_EQ(entry(base.c_str(), period.c_str(), book.c_str()), 1);
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"请选择一个任务", "该任务有多个数据库，请选择一个数据库"}));
    EXPECT_TRUE(std::filesystem::is_empty(output));
}

}  // namespace
