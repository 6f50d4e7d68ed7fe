// The unit-tree print window: it stands in for the main window while it is
// open, shows the document's tree, prints the tree in pages of whole rows
// with the title and page numbers, and gives the main window back.

#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QPalette>
#include <QProcess>
#include <QTreeWidget>

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "client/tableviews/DirectPrintPreviewView.h"
#include "client/document/tests/UnitBuilderFixture.h"
#include "client/units/views/UnitTreePrintFrameWnd.h"
#include "client/units/views/UnitTreePrintView.h"
#include "platform/gdi/PdfDc.h"
#include "platform/gdi/PrintDialogHost.h"
#include "platform/testsupport/TestSupport.h"
#include "report/ui/UnitTree.h"

namespace {

struct PdfTreePrinter : PrintDialogHost {
    explicit PdfTreePrinter(std::string file) : path(std::move(file)), previous(SetPrintDialogHost(this)) {}
    ~PdfTreePrinter() override { SetPrintDialogHost(previous); }
    int RunPrintDialog(PrintDialogData& data, unsigned* error) override
    {
        *error = 0;
        data.dev.paperSize = 9;
        data.dev.orientation = 1;
        return IDOK;
    }
    std::unique_ptr<CDC> CreatePrinterDC(const DevSettings& settings) override
    {
        return std::make_unique<CPdfDC>(path, settings.paperSize, settings.orientation);
    }
    std::string path;
    PrintDialogHost* previous;
};

std::string PdfText(const std::string& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QString::fromStdString(path), QStringLiteral("-")});
    process.waitForFinished(30000);
    return process.readAllStandardOutput().toStdString();
}

}  // namespace

TEST(UnitTreePrint, RowsPerPageAndPageCounts)
{
    const struct {
        int pageHeight, printerDpi, screenDpi, itemHeight, rows;
    } cases[] = {
        {1000, 100, 100, 20, 42},   // 50 rows fit, eight fewer
        {2000, 200, 100, 20, 42},   // the same page at twice the resolution
        {100, 100, 100, 20, 1},     // never below one row
        {1000, 0, 100, 20, 1},      // a device without a resolution
        {1000, 100, 100, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CUnitTreePrintView::RowsPerPage(c.pageHeight, c.printerDpi, c.screenDpi, c.itemHeight), c.rows)
            << c.pageHeight << " " << c.printerDpi << " " << c.itemHeight;
    EXPECT_EQ(CUnitTreePrintView::PageCount(0, 42), 0);
    EXPECT_EQ(CUnitTreePrintView::PageCount(42, 42), 1);
    EXPECT_EQ(CUnitTreePrintView::PageCount(43, 42), 2);
    EXPECT_EQ(CUnitTreePrintView::PageCount(5, 0), 0);
}

TEST(UnitTreePrint, OpensInPlaceOfTheMainWindowAndGivesItBack)
{
    UnitsTest::DemoDocument task;
    QWidget main;
    main.show();
    task.host.mainWindow = &main;
    QPointer<CUnitTreePrintFrameWnd> frame =
        OpenUnitTreePrintWindow(task.doc, task.doc.GetUnitTreeBuilder(), task.doc.GetUnitTreePrintTitle());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->windowTitle().toStdString(), "打印单位树");
    EXPECT_FALSE(main.isEnabled());
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(frame->GetView().GetTitle(), "demo演示数据单位树");

    QTreeWidget* tree = frame->GetView().GetTree().GetSafeHwnd();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 3);
    ASSERT_TRUE(frame->RunCommand(218));
    EXPECT_FALSE(tree->topLevelItem(0)->isExpanded());
    ASSERT_TRUE(frame->RunCommand(194));
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());

    // The picture holds every shown row; it goes to the clipboard as well.
    const UnitTreePrintImage shot = frame->GetView().CaptureTree();
    EXPECT_EQ(shot.visibleItems, 4);
    EXPECT_EQ(shot.image.height(), 4 * shot.itemHeight);
    EXPECT_GT(shot.image.width(), 0);
    EXPECT_EQ(QApplication::clipboard()->image().size(), shot.image.size());
    bool inked = false;
    for (int y = 0; y < shot.image.height() && !inked; ++y)
        for (int x = 0; x < shot.image.width() && !inked; ++x)
            inked = shot.image.pixelColor(x, y).lightness() < 128;
    EXPECT_TRUE(inked) << "the rows' texts are drawn";

    ASSERT_TRUE(frame->RunCommand(57602));
    // Shown again before the frame is gone: never a moment without a window.
    EXPECT_TRUE(main.isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frame);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(main.isVisible());
}

TEST(UnitTreePrint, PrintsTheTitleOnTheFirstPageAndThePageNumbers)
{
    UnitsTest::DemoDocument task;
    ZkTest::TempDir dir;
    auto* frame = OpenUnitTreePrintWindow(task.doc, task.doc.GetUnitTreeBuilder(), task.doc.GetUnitTreePrintTitle());
    const QRect placement = frame->GetView().GetTree().GetSafeHwnd()->geometry();
    // 打印 and printing straight away both print the whole tree.
    for (unsigned command : {57607u, 57608u}) {
        PdfTreePrinter printer(dir.File("tree" + std::to_string(command) + ".pdf"));
        QApplication::clipboard()->clear();
        ASSERT_TRUE(frame->RunCommand(command));
        // The printed tree is on the clipboard as well.
        EXPECT_FALSE(QApplication::clipboard()->image().isNull()) << command;
        const std::string text = PdfText(printer.path);
        EXPECT_NE(text.find("demo演示数据单位树"), std::string::npos) << command << text;
        EXPECT_NE(text.find("页数 1/1"), std::string::npos) << command << text;
        // The tree keeps its place in the window after the capture.
        EXPECT_EQ(frame->GetView().GetTree().GetSafeHwnd()->geometry(), placement);
    }

    ASSERT_TRUE(frame->RunCommand(57609));
    ASSERT_NE(frame->GetView().GetPreview(), nullptr);
    frame->GetView().GetPreview()->OnPreviewClose();
    delete frame;
}

namespace {

// The lines of `pdfimages -list` after its two lines of heading.
std::vector<std::string> ImageList(const std::string& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), QString::fromStdString(pdf)});
    process.waitForFinished(30000);
    std::vector<std::string> lines;
    std::istringstream text(process.readAllStandardOutput().toStdString());
    int index = 0;
    for (std::string line; std::getline(text, line); ++index)
        if (index >= 2 && !line.empty())
            lines.push_back(line);
    return lines;
}

// Columns of an image line: page num type width height color comp bpc enc
// interp object ID x-ppi y-ppi size ratio.
std::vector<std::string> Columns(const std::string& line)
{
    std::vector<std::string> columns;
    std::istringstream in(line);
    for (std::string column; in >> column;)
        columns.push_back(column);
    return columns;
}

}  // namespace

TEST(UnitTreePrint, TheTreePrintsSharpWithoutItsSelectionAndWithinThePage)
{
    UnitsTest::DemoDocument task;
    ZkTest::TempDir dir;
    PdfTreePrinter printer(dir.File("tree.pdf"));
    auto* frame = OpenUnitTreePrintWindow(task.doc, task.doc.GetUnitTreeBuilder(), task.doc.GetUnitTreePrintTitle());
    QTreeWidget* tree = frame->GetView().GetTree().GetSafeHwnd();
    QTreeWidgetItem* chosen = tree->topLevelItem(0)->child(1);
    tree->setCurrentItem(chosen);
    chosen->setSelected(true);
    QPalette palette = tree->palette();
    palette.setColor(QPalette::Highlight, QColor(255, 0, 255));
    tree->setPalette(palette);
    ASSERT_TRUE(frame->RunCommand(57607));
    const std::vector<std::string> images = ImageList(printer.path);
    ASSERT_EQ(images.size(), 1u);
    const std::vector<std::string> columns = Columns(images[0]);
    ASSERT_GE(columns.size(), 14u);
    EXPECT_EQ(columns[12], "300") << images[0];
    EXPECT_EQ(columns[13], "300") << images[0];
    EXPECT_TRUE(chosen->isSelected()) << "the selection comes back";
    EXPECT_EQ(tree->currentItem(), chosen);

    // No pixel of the page in the selection's colour.
    const std::string stem = dir.File("page");
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
                                                   QString::fromStdString(printer.path), QString::fromStdString(stem)});
    QImage page(QString::fromStdString(stem + "-1.png"));
    ASSERT_FALSE(page.isNull());
    int magenta = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            magenta += c.red() > 200 && c.green() < 80 && c.blue() > 200;
        }
    EXPECT_EQ(magenta, 0);

    // A name far wider than the page: the picture shrinks to the page's
    // width (A4, 8.27 inches).
    chosen->setText(0, QString(400, QChar(u'宽')));
    ASSERT_TRUE(frame->RunCommand(57607));
    const std::vector<std::string> wide = Columns(ImageList(printer.path).at(0));
    ASSERT_GE(wide.size(), 14u);
    EXPECT_LT(std::stod(wide[3]) / std::stod(wide[12]), 8.27) << ImageList(printer.path).at(0);
    delete frame;
}

// After a print the tree on screen is as it was, and the whole-tree picture
// of the clipboard is again the tree as shown: the print spreads the names
// over the page only while it runs.
TEST(UnitTreePrint, APrintLeavesTheTreeOnScreenAsItWas)
{
    UnitsTest::DemoDocument task;
    ZkTest::TempDir dir;
    PdfTreePrinter printer(dir.File("tree.pdf"));
    auto* frame = OpenUnitTreePrintWindow(task.doc, task.doc.GetUnitTreeBuilder(), task.doc.GetUnitTreePrintTitle());
    frame->resize(400, 300);
    frame->show();
    QCoreApplication::processEvents();
    QTreeWidget* tree = frame->GetView().GetTree().GetSafeHwnd();
    // A name wider than the window: the tree scrolls sideways.
    tree->topLevelItem(0)->child(1)->setText(0, QString(60, QChar(u'宽')));
    tree->resizeColumnToContents(0);
    QCoreApplication::processEvents();
    const int width = tree->columnWidth(0);
    const QSize size = tree->size();
    const QImage shown = frame->GetView().CaptureTree().image;
    ASSERT_FALSE(shown.isNull());
    ASSERT_TRUE(frame->RunCommand(57607));
    QCoreApplication::processEvents();
    EXPECT_EQ(tree->columnWidth(0), width);
    EXPECT_EQ(tree->size(), size);
    const QImage again = frame->GetView().CaptureTree().image;
    EXPECT_EQ(again.size(), shown.size());
    EXPECT_EQ(again, shown);
    EXPECT_EQ(QGuiApplication::clipboard()->image(), shown);
    delete frame;
}
