// The unit-tree print window: it stands in for the main window while it is
// open, shows the document's tree, prints the tree in pages of whole rows
// with the title and page numbers, and gives the main window back.

#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QProcess>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "client/tableviews/DirectPrintPreviewView.h"
#include "client/app/doc/tests/UnitBuilderFixture.h"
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
    PdfTreePrinter printer(dir.File("tree.pdf"));
    auto* frame = OpenUnitTreePrintWindow(task.doc, task.doc.GetUnitTreeBuilder(), task.doc.GetUnitTreePrintTitle());
    const QRect placement = frame->GetView().GetTree().GetSafeHwnd()->geometry();
    ASSERT_TRUE(frame->RunCommand(57607));
    const std::string text = PdfText(printer.path);
    EXPECT_NE(text.find("demo演示数据单位树"), std::string::npos) << text;
    EXPECT_NE(text.find("页数 1/1"), std::string::npos) << text;
    // The tree keeps its place in the window after the capture.
    EXPECT_EQ(frame->GetView().GetTree().GetSafeHwnd()->geometry(), placement);

    ASSERT_TRUE(frame->RunCommand(57609));
    ASSERT_NE(frame->GetView().GetPreview(), nullptr);
    frame->GetView().GetPreview()->OnPreviewClose();
    delete frame;
}
