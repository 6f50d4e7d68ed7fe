#pragma once

// The print preview of a print view: the pages of its job shown as they
// print, one or two at a time, at three zoom states (0 the whole page in
// the window, 1 between, 2 the page at its size on a screen of 96 pixels
// per inch). The view's own print loop draws each shown page
// (OnPrepareDC and OnPrint on a CPreviewDC, which measures like the job's
// printer and draws scaled onto the page's place); the preview adds the
// page frames, the scroll bars and the paging.
//
// The preview keeps the state a designer on top of it needs: for each
// shown page its rectangle in the scrolled area and its scale ratio
// (screen pixels per printer pixel, numerator over denominator), the zoom
// state, the current page, the pages shown and the job's print
// information. While the whole page is shown (zoom state 0) the vertical
// scroll bar pages through the job; zoomed, the bars scroll the page.
//
// Derived views take the mouse, the keys and the scroll bars through the
// virtual handlers, and paint over the pages in OnPaintOver.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/printui/PrintUiExport.h"
#include "platform/types/Geometry.h"

class CDC;
class IPreviewPrintView;
class QAction;
class QMouseEvent;
class QPainter;
class QWidget;
struct CPrintInfo;

class PLATFORM_PRINTUI_API CPreviewView {
public:
    enum ZoomState { ZOOM_OUT = 0, ZOOM_MIDDLE = 1, ZOOM_IN = 2 };
    // The scroll-bar requests the handlers get.
    enum ScrollCode {
        SB_LINEUP = 0,
        SB_LINEDOWN = 1,
        SB_PAGEUP = 2,
        SB_PAGEDOWN = 3,
        SB_THUMBPOSITION = 4,
        SB_THUMBTRACK = 5,
        SB_TOP = 6,
        SB_BOTTOM = 7,
    };
    struct PageInfo {
        CRect rectScreen;              // in the scrolled area, frame included
        CSize sizeScaleRatio{1, 1};    // screen pixels (cx) per printer pixels (cy)
    };
    struct BarButton {
        unsigned id;
        std::string text;
    };

    CPreviewView();
    virtual ~CPreviewView();
    CPreviewView(const CPreviewView&) = delete;
    CPreviewView& operator=(const CPreviewView&) = delete;

    // Starts the preview of the view's job: its preparation without a
    // dialog (the printer of its page setup), its beginning on that
    // printer, the first page shown. False when the view cancels the job.
    bool SetPrintView(IPreviewPrintView* view);
    IPreviewPrintView* GetPrintView() const { return m_pPrintView; }
    // Prepares the job again (its paper or paging changed): the page shown
    // stays, within the new range. False as above.
    bool PreparePreviewAgain();
    // Ends the job (the view's OnEndPrinting), then the view's
    // OnEndPrintPreview. Once only.
    void EndPreview();

    // The scrolled area, and the widget the pages are painted on (the
    // mouse's coordinates are this widget's).
    QWidget* GetScrollArea() const;
    QWidget* GetPagesWidget() const;
    // A window with the dialog bar above the pages: a widget named by the
    // bar's number holding a tool button per command, named by it, whose
    // action `bind` connects. The caller owns the window; the scrolled
    // area moves into it.
    QWidget* CreatePreviewWindow(QWidget* parent, unsigned barId, const std::vector<BarButton>& buttons,
                                 const std::function<void(QAction*)>& bind);
    // Key presses reaching the widget (a bar, a toolbar) go to OnKeyDown.
    void ForwardKeys(QWidget* from);

    int GetZoomState() const { return m_nZoomState; }
    unsigned GetCurrentPage() const { return m_nCurrentPage; }
    unsigned GetFirstPage() const;
    unsigned GetLastPage() const;
    // Pages shown at once (1 or 2), and at most.
    unsigned GetPages() const { return m_nPages; }
    void SetMaxPages(unsigned pages);
    unsigned GetMaxPages() const { return m_nMaxPages; }
    CPrintInfo* GetPreviewInfo() const { return m_pPreviewInfo.get(); }
    CDC* GetPrinterDC() const;
    const PageInfo& GetPageInfo(unsigned index) const { return m_pageInfo[index < 2 ? index : 0]; }
    // The printer's unprintable margin on the screen at page index's
    // ratio, pixels (0 on a PDF file).
    CPoint GetPrintOffset(unsigned index) const;
    CPoint GetScrollPosition() const;
    CSize GetTotalSize() const { return m_totalSize; }
    bool IsCentered() const { return true; }
    // The offset that centres a zoomed page smaller than the window.
    CPoint GetCenteringOffset() const;

    // The framework's part of the preview bar's commands.
    void OnNextPage();
    void OnPrevPage();
    void OnZoomIn();
    void OnZoomOut();
    void OnNumPageChange();
    bool CanNextPage() const;
    bool CanPrevPage() const;
    bool CanNumPageChange() const;
    // Shows the page (clamped to the job's range).
    void SetCurrentPage(unsigned page);
    void SetZoomState(int state);

    void InvalidatePages();
    // A rectangle of the pages widget, pixels.
    void InvalidateRect(const CRect& rect);
    void ScrollToPosition(CPoint position);

protected:
    // The pages widget's mouse; the framework's own do nothing.
    virtual void OnMouseEvent(QMouseEvent* event);
    virtual void OnKeyDown(int key, bool autoRepeat);
    // The vertical bar; while zoomed the bar has moved already.
    virtual void OnVScroll(int code, int position);
    // After the pages: painter in pages-widget pixels.
    virtual void OnPaintOver(QPainter& painter);
    virtual unsigned GetBackgroundColor() const;  // COLORREF
    // The pages were placed anew (page, zoom, pages shown, window size).
    virtual void OnPagesPlaced() {}
    // Zoom out returns to this many pages.
    unsigned m_nZoomOutPages = 1;

public:
    struct Area;

private:
    void PlacePages();
    void UpdateScrollBars();
    void Paint(const CRect& clip);
    void ReleaseJob();
    void OnBarAction(bool vertical, int action);
    void OnBarValue(bool vertical, int value);

    std::unique_ptr<Area> m_pArea;
    IPreviewPrintView* m_pPrintView = nullptr;
    std::unique_ptr<CPrintInfo> m_pPreviewInfo;
    int m_nZoomState = ZOOM_OUT;
    unsigned m_nCurrentPage = 1;
    unsigned m_nPages = 1;
    unsigned m_nMaxPages = 2;
    PageInfo m_pageInfo[2];
    CSize m_totalSize;
    bool m_bPlacing = false;
    bool m_bEnded = false;
};
