/*
 * Renders the formula browser after a syntax check with one error and judges the picture by
 * counting pixels. The areas come from the live widgets and the editor's line height, so the
 * counts follow the layout; the thresholds only tell drawn content from an empty area. The picture
 * is also saved to the screenshot folder.
 */
#include <filesystem>

#include <QImage>

#include "client/tableviews/FormulaText.h"
#include "client/tableviews/tests/FormulaBrowserSupport.h"

using namespace FormulaBrowserTest;

namespace {

// Counts dark pixels as a measure of drawn text. Both ends of the rectangle are included, and
// points outside the picture are skipped.
int BrowserInk(const QImage& shot, const QRect& rect)
{
    int ink = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (shot.rect().contains(x, y) && shot.pixelColor(x, y).lightness() < 160)
                ++ink;
    return ink;
}

// Red and green must be high and blue low, so white paper, where blue is high too, does not count.
int YellowPixels(const QImage& shot, const QRect& rect)
{
    int yellow = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (shot.rect().contains(x, y) && c.red() > 200 && c.green() > 200 && c.blue() < 90)
                ++yellow;
        }
    return yellow;
}

// Maps a nested widget into the window's coordinates, which are those of the grabbed picture.
QRect InBrowser(QWidget* widget, QWidget* browser)
{
    return QRect(widget->mapTo(browser, QPoint(0, 0)), widget->size());
}

}  // namespace

TEST(FormulaBrowserScreen, ACheckWithOneErrorShowsTreeTextOutputAndMarker)
{
    FormulaTask task;
    RecordingMessageSink sink;
    Browser b(task, task.doc.GetTableIndex(task.doc.FindTable("T01")));
    b.Type(Quarne::FormulaKindHeader(KIND_CALC) + "A4=A1+A2+A3\r\nB4=B1+*B3\r\n\r\n" +
           Quarne::FormulaKindHeader(KIND_AUDIT));
    b.View().CheckSyntax();
    ASSERT_EQ(b.View().GetErrorCount(), 1);
    // Lets pending layout and paint events run, so the opened output pane has its final place
    // before the grab.
    QApplication::processEvents();

    QWidget& window = b.browse;
    const QImage shot = window.grab().toImage();
    ASSERT_EQ(shot.size(), QSize(1024, 768));
    std::filesystem::create_directories(ZK_SCREENSHOT_DIR);
    (void)shot.save(QStringLiteral(ZK_SCREENSHOT_DIR "/formula-browser.png"));

    EXPECT_GT(BrowserInk(shot, InBrowser(b.browse.GetTreeView()->viewport(), &window)), 200) << "tree texts";
    QWidget* editor = b.Editor().GetControl();
    const QRect editorRect = InBrowser(editor, &window);
    // The first line holds the kind header.
    const int lineHeight = static_cast<int>(b.Editor().SendEditor(Sci::SCI_TEXTHEIGHT, 0));
    EXPECT_GT(BrowserInk(shot, QRect(editorRect.left() + 40, editorRect.top(), 300, lineHeight)), 50)
        << "the kind header";
    const QRect output = InBrowser(b.Output().GetControl(), &window);
    ASSERT_GT(output.height(), 20) << "the check opened the output pane";
    EXPECT_GT(BrowserInk(shot, QRect(output.left(), output.top() + lineHeight, output.width() / 2, lineHeight)), 50)
        << "the error line";
    // Marker 1 on line 3, in the margins left of the text.
    EXPECT_GT(YellowPixels(shot, QRect(editorRect.left(), editorRect.top() + 2 * lineHeight, 80, lineHeight)), 10)
        << "the yellow marker";
}
