// The print preview over a view of a few pages: where the pages are
// painted, the paging by the buttons' calls and the scroll bar, one or two
// pages, the zoom states and the end of the preview.

#include "platform/printui/PreviewView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QWidget>

#include "platform/gdi/Dc.h"
#include "platform/gdi/PdfDc.h"
#include "platform/gdi/PreviewPrintView.h"
#include "platform/gdi/PrintInfo.h"

namespace {

QApplication& PreviewTestApp()
{
    static int argc = 1;
    static char name[] = "printui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// A job of `pages` A4 pages; page p has a black square of one inch whose
// left edge is p - 1 inches from the paper's left edge, one inch down.
struct SquaresView : IPreviewPrintView {
    unsigned pages = 3;
    bool prepared = true;
    int ended = 0;
    int previewEnded = 0;
    std::vector<unsigned> printed;

    bool OnPreparePrinting(CPrintInfo* info) override
    {
        if (prepared)
            info->m_pPD->dc = std::make_unique<CPdfDC>("", 9, 1);
        return prepared;
    }
    void OnBeginPrinting(CDC*, CPrintInfo* info) override { info->SetMaxPage(pages); }
    void OnPrepareDC(CDC*, CPrintInfo*) override {}
    void OnPrint(CDC* dc, CPrintInfo* info) override
    {
        printed.push_back(info->m_nCurPage);
        const int perInch = dc->GetDeviceCaps(LOGPIXELSX);
        const int left = static_cast<int>(info->m_nCurPage - 1) * perInch;
        dc->FillSolidRect(CRect(left, perInch, left + perInch, 2 * perInch), RGB(0, 0, 0));
    }
    void OnEndPrinting(CDC*, CPrintInfo*) override { ++ended; }
    void OnEndPrintPreview() override { ++previewEnded; }
};

class PreviewViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        preview.GetScrollArea()->resize(600, 800);
        preview.GetScrollArea()->show();
    }
    QImage Shot() { return preview.GetPagesWidget()->grab().toImage(); }
    // A screen point of page index's paper, given in printer pixels.
    QPoint OnPage(unsigned index, int x, int y)
    {
        const CPreviewView::PageInfo& page = preview.GetPageInfo(index);
        const CPoint scroll = preview.GetScrollPosition();
        return QPoint(page.rectScreen.left + 1 + x * page.sizeScaleRatio.cx / page.sizeScaleRatio.cy - scroll.x,
                      page.rectScreen.top + 1 + y * page.sizeScaleRatio.cx / page.sizeScaleRatio.cy - scroll.y);
    }
    static bool Dark(const QImage& shot, QPoint p) { return qGray(shot.pixel(p)) < 64; }

    QApplication& app = PreviewTestApp();  // before the widgets
    SquaresView view;
    CPreviewView preview;
};

TEST_F(PreviewViewTest, PagesArePaintedWhereThePrinterPutsThem)
{
    ASSERT_TRUE(preview.SetPrintView(&view));
    EXPECT_EQ(preview.GetLastPage(), 3u);
    EXPECT_EQ(preview.GetCurrentPage(), 1u);
    QImage shot = Shot();
    // The whole page fits the window, white inside a black frame.
    const CRect frame = preview.GetPageInfo(0).rectScreen;
    EXPECT_GE(frame.left, 0);
    EXPECT_LE(frame.bottom, 800);
    EXPECT_EQ(qGray(shot.pixel(frame.left, frame.top + 5)), 0);
    const int inch = 1200;
    EXPECT_TRUE(Dark(shot, OnPage(0, inch / 2, inch + inch / 2)));
    EXPECT_FALSE(Dark(shot, OnPage(0, inch + inch / 2, inch + inch / 2)));

    preview.OnNextPage();
    shot = Shot();
    EXPECT_EQ(preview.GetCurrentPage(), 2u);
    EXPECT_FALSE(Dark(shot, OnPage(0, inch / 2, inch + inch / 2)));
    EXPECT_TRUE(Dark(shot, OnPage(0, inch + inch / 2, inch + inch / 2)));
    EXPECT_EQ(view.printed.back(), 2u);
}

TEST_F(PreviewViewTest, TheScrollBarPagesTheWholePageAndScrollsAZoomedOne)
{
    view.pages = 25;
    ASSERT_TRUE(preview.SetPrintView(&view));
    QScrollBar* vertical = nullptr;
    for (QScrollBar* b : preview.GetScrollArea()->findChildren<QScrollBar*>())
        if (b->orientation() == Qt::Vertical)
            vertical = b;
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(vertical->minimum(), 1);
    EXPECT_EQ(vertical->maximum(), 25);
    const struct {
        QAbstractSlider::SliderAction action;
        unsigned page;
    } steps[] = {
        {QAbstractSlider::SliderSingleStepAdd, 2}, {QAbstractSlider::SliderPageStepAdd, 3},
        {QAbstractSlider::SliderToMaximum, 25},    {QAbstractSlider::SliderSingleStepAdd, 25},
        {QAbstractSlider::SliderSingleStepSub, 24}, {QAbstractSlider::SliderToMinimum, 1},
        {QAbstractSlider::SliderSingleStepSub, 1},
    };
    for (const auto& step : steps) {
        vertical->triggerAction(step.action);
        EXPECT_EQ(preview.GetCurrentPage(), step.page) << step.action;
        EXPECT_EQ(vertical->value(), static_cast<int>(step.page));
    }
    // The thumb let go at a page shows it.
    vertical->setValue(7);
    EXPECT_EQ(preview.GetCurrentPage(), 7u);

    // Zoomed in, the page is larger than the window and the bars scroll it.
    preview.OnZoomIn();
    preview.OnZoomIn();
    EXPECT_EQ(preview.GetZoomState(), CPreviewView::ZOOM_IN);
    EXPECT_GT(preview.GetTotalSize().cy, 800);
    EXPECT_EQ(preview.GetCurrentPage(), 7u);
    vertical->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(preview.GetCurrentPage(), 7u);
    EXPECT_GT(preview.GetScrollPosition().y, 0);
    preview.OnZoomOut();
    preview.OnZoomOut();
    EXPECT_EQ(preview.GetScrollPosition(), CPoint(0, 0));
    EXPECT_EQ(vertical->value(), 7);
}

TEST_F(PreviewViewTest, TwoPagesSideBySideWhileTheWholePageIsShown)
{
    ASSERT_TRUE(preview.SetPrintView(&view));
    ASSERT_TRUE(preview.CanNumPageChange());
    preview.OnNumPageChange();
    EXPECT_EQ(preview.GetPages(), 2u);
    EXPECT_LT(preview.GetPageInfo(0).rectScreen.right, preview.GetPageInfo(1).rectScreen.left);
    view.printed.clear();
    (void)Shot();
    EXPECT_EQ(view.printed, (std::vector<unsigned>{1, 2}));
    preview.OnNextPage();
    EXPECT_EQ(preview.GetCurrentPage(), 2u);
    EXPECT_FALSE(preview.CanNextPage()) << "pages 2 and 3 shown";

    // Zoomed: one page, back to two.
    preview.OnZoomIn();
    EXPECT_EQ(preview.GetPages(), 1u);
    EXPECT_FALSE(preview.CanNumPageChange());
    preview.OnZoomOut();
    EXPECT_EQ(preview.GetPages(), 2u);

    preview.SetMaxPages(1);
    EXPECT_EQ(preview.GetPages(), 1u);
    EXPECT_FALSE(preview.CanNumPageChange());
}

TEST_F(PreviewViewTest, TheEndReleasesTheJobOnceAndACancelledJobShowsNothing)
{
    ASSERT_TRUE(preview.SetPrintView(&view));
    ASSERT_NE(preview.GetPrinterDC(), nullptr);
    preview.EndPreview();
    preview.EndPreview();
    EXPECT_EQ(view.ended, 1);
    EXPECT_EQ(view.previewEnded, 1);
    EXPECT_EQ(preview.GetPrinterDC(), nullptr);

    SquaresView cancelled;
    cancelled.prepared = false;
    CPreviewView other;
    EXPECT_FALSE(other.SetPrintView(&cancelled));
    EXPECT_EQ(other.GetPreviewInfo(), nullptr);
    {
        // Gone without its end: the view is not called.
        CPreviewView dropped;
        ASSERT_TRUE(dropped.SetPrintView(&view));
    }
    EXPECT_EQ(view.ended, 1);
}

}  // namespace
