/*
 * Shows a print job's pages in a Qt scroll area by running the job's own drawing calls against a
 * scaled drawing context. SetPrintView prepares the job and keeps its print information; a change
 * of page, zoom, page count or window size then goes through PlacePages, which works out the scale
 * and the page rectangles, sets the scroll bars and asks for a repaint. Paint reads those
 * rectangles and has the view draw the shown pages. Keys, mouse and bar signals enter through Area
 * and reach the virtual handlers. The area may belong to the view and to a Qt window at once, so
 * both destructors deal with that.
 */
#include "platform/printui/PreviewView.h"

#include <algorithm>

#include <QAbstractScrollArea>
#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/gdi/Dc.h"
#include "platform/gdi/PreviewDc.h"
#include "platform/gdi/PreviewPrintView.h"
#include "platform/gdi/PrintInfo.h"
#include "platform/types/Color.h"

namespace {
// Pixels between the pages and around them.
constexpr int kPreviewGap = 8;
// The screen the largest zoom shows the page at its size on.
constexpr int kScreenPerInch = 96;
// Caps page numbers, so a job with a huge maximum still gives a scroll-bar range that fits an int.
constexpr unsigned kMaxPreviewPages = 65535;

QColor PreviewColor(unsigned color)
{
    return QColor(static_cast<int>(GetRValue(color)), static_cast<int>(GetGValue(color)),
                  static_cast<int>(GetBValue(color)));
}

// Turns a Qt slider action into the code OnVScroll takes. Actions not listed become SB_THUMBTRACK,
// which OnVScroll ignores while the whole page is shown.
int PreviewScroll(QAbstractSlider::SliderAction action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return CPreviewView::SB_LINEUP;
    case QAbstractSlider::SliderSingleStepAdd: return CPreviewView::SB_LINEDOWN;
    case QAbstractSlider::SliderPageStepSub: return CPreviewView::SB_PAGEUP;
    case QAbstractSlider::SliderPageStepAdd: return CPreviewView::SB_PAGEDOWN;
    case QAbstractSlider::SliderToMinimum: return CPreviewView::SB_TOP;
    case QAbstractSlider::SliderToMaximum: return CPreviewView::SB_BOTTOM;
    default: return CPreviewView::SB_THUMBTRACK;
    }
}

// Keys reaching a bar go to the preview.
class PreviewKeyForward : public QObject {
public:
    explicit PreviewKeyForward(std::function<void(QKeyEvent*)> forward, QObject* parent)
        : QObject(parent), m_forward(std::move(forward))
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Only key presses are taken. Returning true keeps them from the watched widget, so a
        // focused button does not act on the same key.
        if (event->type() != QEvent::KeyPress)
            return false;
        m_forward(static_cast<QKeyEvent*>(event));
        return true;
    }

private:
    std::function<void(QKeyEvent*)> m_forward;
};
}  // namespace

// The scroll area the pages are painted in. It keeps no page state and hands its events to the
// view; its view pointer is null once the preview itself is being destroyed.
struct CPreviewView::Area : QAbstractScrollArea {
    CPreviewView* view;
    explicit Area(CPreviewView* owner) : view(owner)
    {
        setObjectName(QStringLiteral("pages"));
        setFocusPolicy(Qt::StrongFocus);
        viewport()->setObjectName(QStringLiteral("previewpages"));
        viewport()->setFocusPolicy(Qt::StrongFocus);
        // Without tracking, moves would arrive only while a button is held, and a derived view
        // could not follow the pointer.
        viewport()->setMouseTracking(true);
        // Paint fills the whole clip box, background included, so Qt need not erase it first.
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
        viewport()->installEventFilter(this);
        for (bool vertical : {false, true}) {
            QScrollBar* bar = vertical ? verticalScrollBar() : horizontalScrollBar();
            // Both signals are needed: actionTriggered comes before the bar's value changes and
            // tells which kind of step was asked for, valueChanged comes after and gives only the
            // new value.
            QObject::connect(bar, &QAbstractSlider::actionTriggered, bar,
                             [this, vertical](int action) { view->OnBarAction(vertical, action); });
            QObject::connect(bar, &QAbstractSlider::valueChanged, bar,
                             [this, vertical](int value) { view->OnBarValue(vertical, value); });
        }
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Keys pressed while the viewport has the focus are handled here and stopped, so the
        // scroll area's own key scrolling does not run as well.
        if (watched == viewport() && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            view->OnKeyDown(key->key(), key->isAutoRepeat());
            return true;
        }
        return QAbstractScrollArea::eventFilter(watched, event);
    }
    void keyPressEvent(QKeyEvent* event) override { view->OnKeyDown(event->key(), event->isAutoRepeat()); }
    void paintEvent(QPaintEvent* event) override
    {
        const QRect r = event->rect();
        // QRect's right and bottom are the last pixels inside, CRect's lie one past them. A
        // rectangle 10 wide at left 0 has right 9 and becomes 0 to 10.
        view->Paint(CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1));
    }
    void mousePressEvent(QMouseEvent* event) override { view->OnMouseEvent(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { view->OnMouseEvent(event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { view->OnMouseEvent(event); }
    void mouseMoveEvent(QMouseEvent* event) override { view->OnMouseEvent(event); }
    void resizeEvent(QResizeEvent*) override { view->PlacePages(); }
    // The page is drawn at a place computed from the bar values, not held in a child widget, so a
    // scroll is a repaint rather than a move of contents.
    void scrollContentsBy(int, int) override { viewport()->update(); }
    // The pointer is released, not reset, because the area is already being deleted and must not
    // be deleted a second time.
    ~Area() override
    {
        // Deleted with a window it was put into: the view lets go of it.
        if (view)
            (void)view->m_pArea.release();
    }
};

CPreviewView::CPreviewView() : m_pArea(std::make_unique<Area>(this)) {}

CPreviewView::~CPreviewView()
{
    // Gone without EndPreview (its window closed): the job's printer goes,
    // the view is not called any more.
    ReleaseJob();
    // A window made by CreatePreviewWindow may still hold the area.
    if (m_pArea) {
        // Cleared before m_pArea deletes the area, so that ~Area does not call back into a view
        // that is going away.
        m_pArea->view = nullptr;
        m_pArea->setParent(nullptr);
    }
}

QWidget* CPreviewView::GetScrollArea() const
{
    return m_pArea.get();
}

QWidget* CPreviewView::GetPagesWidget() const
{
    return m_pArea->viewport();
}

// The layout makes the area a child of the new window while m_pArea still points to it. If the
// window is deleted first, ~Area empties m_pArea; if the view goes first, its destructor takes the
// area out of the window.
QWidget* CPreviewView::CreatePreviewWindow(QWidget* parent, unsigned barId, const std::vector<BarButton>& buttons,
                                           const std::function<void(QAction*)>& bind)
{
    auto* window = new QWidget(parent);
    window->setObjectName(QStringLiteral("preview"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget(window);
    bar->setObjectName(QString::number(barId));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    for (const BarButton& b : buttons) {
        auto* action = new QAction(QString::fromStdString(b.text), bar);
        // Named before bind runs, so bind can tell the command from the action's name.
        action->setObjectName(QString::number(b.id));
        if (bind)
            bind(action);
        auto* button = new QToolButton(bar);
        button->setObjectName(QString::number(b.id));
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        row->addWidget(button);
        ForwardKeys(button);
    }
    row->addStretch();
    ForwardKeys(bar);
    layout->addWidget(bar);
    // The stretch of 1 gives the area the height that the bar leaves.
    layout->addWidget(m_pArea.get(), 1);
    return window;
}

void CPreviewView::ForwardKeys(QWidget* from)
{
    if (!from)
        return;
    // The filter is a child of the widget it watches and is deleted with it, so nothing here has
    // to keep track of it.
    from->installEventFilter(new PreviewKeyForward(
        [this](QKeyEvent* key) { OnKeyDown(key->key(), key->isAutoRepeat()); }, from));
}

// --- The job ---------------------------------------------------------------------------

bool CPreviewView::SetPrintView(IPreviewPrintView* view)
{
    // The old print information goes first, and GetPrinterDC gives null until the new one exists.
    ReleaseJob();
    m_pPrintView = view;
    m_bEnded = false;
    if (!view)
        return false;
    m_pPreviewInfo = std::make_unique<CPrintInfo>();
    m_pPreviewInfo->m_bPreview = true;
    // Either a cancelled preparation or a missing printer context ends the attempt before
    // OnBeginPrinting. m_pPrintView stays set, so EndPreview can still report the end of the
    // preview.
    if (!view->OnPreparePrinting(m_pPreviewInfo.get()) || !m_pPreviewInfo->m_pPD->dc) {
        m_pPreviewInfo.reset();
        return false;
    }
    view->OnBeginPrinting(GetPrinterDC(), m_pPreviewInfo.get());
    // Clamped after OnBeginPrinting, so a page range the view sets there is already counted.
    m_nCurrentPage = std::clamp(m_nCurrentPage, GetFirstPage(), GetLastPage());
    PlacePages();
    return true;
}

bool CPreviewView::PreparePreviewAgain()
{
    // Kept because SetPrintView clamps the current page to the new range without regard to how
    // many pages are shown. With two shown, page 9 of a job cut to 6 pages first becomes 6, then
    // SetCurrentPage(9) gives 5, and pages 5 and 6 are seen.
    const unsigned page = m_nCurrentPage;
    if (!SetPrintView(m_pPrintView))
        return false;
    SetCurrentPage(page);
    return true;
}

void CPreviewView::ReleaseJob()
{
    // The job's printer goes with its print information.
    m_pPreviewInfo.reset();
}

void CPreviewView::EndPreview()
{
    if (m_bEnded || !m_pPrintView)
        return;
    // Set before the view is called, so a nested EndPreview from one of its handlers returns at
    // once.
    m_bEnded = true;
    if (m_pPreviewInfo)
        m_pPrintView->OnEndPrinting(GetPrinterDC(), m_pPreviewInfo.get());
    // The print information must last through OnEndPrinting, which gets both it and the printer
    // context it owns.
    ReleaseJob();
    IPreviewPrintView* view = m_pPrintView;
    // Cleared before the last call, which goes through the local copy; no member of the preview is
    // used after it.
    m_pPrintView = nullptr;
    view->OnEndPrintPreview();
}

CDC* CPreviewView::GetPrinterDC() const
{
    return m_pPreviewInfo ? m_pPreviewInfo->m_pPD->dc.get() : nullptr;
}

unsigned CPreviewView::GetFirstPage() const
{
    // A minimum page of 0 is raised to 1. Without a job the range is page 1 alone.
    return m_pPreviewInfo ? std::clamp(m_pPreviewInfo->GetMinPage(), 1u, kMaxPreviewPages) : 1u;
}

unsigned CPreviewView::GetLastPage() const
{
    // A job of no page still shows its (empty) first page.
    return m_pPreviewInfo ? std::clamp(m_pPreviewInfo->GetMaxPage(), GetFirstPage(), kMaxPreviewPages) : 1u;
}

// --- Paging and zoom -------------------------------------------------------------------

void CPreviewView::SetMaxPages(unsigned pages)
{
    // m_pageInfo has two entries, so more than two pages can never be shown; 0 is raised to 1.
    m_nMaxPages = std::clamp(pages, 1u, 2u);
    if (m_nPages > m_nMaxPages) {
        m_nPages = m_nMaxPages;
        PlacePages();
    }
}

bool CPreviewView::CanPrevPage() const
{
    return m_nCurrentPage > GetFirstPage();
}

bool CPreviewView::CanNextPage() const
{
    // Compares the last page on show, not the first. With two shown from page 9 of 10, 9 + 2 - 1
    // is 10, and there is no next page.
    return m_nCurrentPage + m_nPages - 1 < GetLastPage();
}

bool CPreviewView::CanNumPageChange() const
{
    // A second page needs a job of more than one, but with two already on show the change stays
    // possible, so that the user can get back to one.
    return m_nZoomState == ZOOM_OUT && m_nMaxPages != 1 && (GetLastPage() > GetFirstPage() || m_nPages > 1);
}

void CPreviewView::SetCurrentPage(unsigned page)
{
    // The highest page that may stand first while the shown pages stay full: for pages 1 to 10
    // with two shown, 11 - 2 = 9. The inner max keeps the unsigned subtraction from wrapping when
    // the job has fewer pages than are shown: for a single page, max(2, 3) - 2 = 1.
    const unsigned last = std::max(GetLastPage() + 1, GetFirstPage() + m_nPages) - m_nPages;
    m_nCurrentPage = std::clamp(page, GetFirstPage(), std::max(last, GetFirstPage()));
    PlacePages();
}

void CPreviewView::OnNextPage()
{
    if (CanNextPage())
        SetCurrentPage(m_nCurrentPage + 1);
}

void CPreviewView::OnPrevPage()
{
    if (CanPrevPage())
        SetCurrentPage(m_nCurrentPage - 1);
}

void CPreviewView::OnNumPageChange()
{
    if (!CanNumPageChange())
        return;
    // The current page is set again afterwards because its upper limit depends on m_nPages: going
    // from one to two on page 10 of 10 moves to page 9.
    m_nPages = m_nPages == 1 ? 2 : 1;
    SetCurrentPage(m_nCurrentPage);
}

void CPreviewView::SetZoomState(int state)
{
    // The clamp lets OnZoomIn and OnZoomOut step blindly; at either end the state does not change
    // and nothing is placed anew.
    const int next = std::clamp(state, static_cast<int>(ZOOM_OUT), static_cast<int>(ZOOM_IN));
    if (next == m_nZoomState)
        return;
    // Remembered only on leaving the whole-page state, since a step between the two zoomed states
    // would store the single page used there.
    if (m_nZoomState == ZOOM_OUT)
        m_nZoomOutPages = m_nPages;
    m_nZoomState = next;
    // Zoomed, one page; back at the whole page, as many as before.
    m_nPages = m_nZoomState == ZOOM_OUT ? std::min(m_nZoomOutPages, m_nMaxPages) : 1;
    SetCurrentPage(m_nCurrentPage);
    // Comes after SetCurrentPage, which has given the bars their new ranges. In the whole-page
    // state it does nothing, as the bar then holds a page number.
    ScrollToPosition(CPoint(0, 0));
}

void CPreviewView::OnZoomIn()
{
    SetZoomState(m_nZoomState + 1);
}

void CPreviewView::OnZoomOut()
{
    SetZoomState(m_nZoomState - 1);
}

// --- Placing the pages -----------------------------------------------------------------

void CPreviewView::PlacePages()
{
    CDC* printer = GetPrinterDC();
    const int paperW = printer ? std::max(printer->GetDeviceCaps(PHYSICALWIDTH), 1) : 794;
    const int paperH = printer ? std::max(printer->GetDeviceCaps(PHYSICALHEIGHT), 1) : 1123;
    const int perInch = printer ? std::max(printer->GetDeviceCaps(LOGPIXELSX), 1) : kScreenPerInch;
    const QSize client = m_pArea->viewport()->size();
    const int shown = static_cast<int>(m_nZoomState == ZOOM_OUT ? m_nPages : 1);

    // The ratio is whole screen pixels per inch of paper over the printer's
    // pixels per inch, so that whole inches of the layout fall on whole
    // pixels. The whole page (or two) fits the window; the largest zoom is
    // the paper's size on the screen, the middle one half way.
    const int availW = std::max((client.width() - (shown + 1) * kPreviewGap) / shown - 2, 1);
    const int availH = std::max(client.height() - 2 * kPreviewGap - 2, 1);
    // Widened to long long, as the product of window size and printer resolution may pass the
    // range of int.
    const long long fitW = static_cast<long long>(availW) * perInch / paperW;
    const long long fitH = static_cast<long long>(availH) * perInch / paperH;
    // The tighter direction wins. On the stand-by paper a window of 800 by 600 gives 94 across and
    // 49 down, so fit is 49. The lower bound of 1 keeps a tiny window from giving a zero ratio.
    const int fit = static_cast<int>(std::clamp<long long>(std::min(fitW, fitH), 1, kScreenPerInch * 8));
    int screenPerInch = fit;
    // With fit at 49 the middle state takes (49 + 96) / 2 = 72 and the largest 96. In a window so
    // large that fit is already 96 or more, neither zoomed state shows the page smaller than the
    // whole-page state does.
    if (m_nZoomState == ZOOM_MIDDLE)
        screenPerInch = fit >= kScreenPerInch ? fit : (fit + kScreenPerInch) / 2;
    else if (m_nZoomState == ZOOM_IN)
        screenPerInch = std::max(fit, kScreenPerInch);
    const CSize ratio(screenPerInch, perInch);
    // The scaled paper plus one frame pixel on each side. At 49 over 96 the page comes to 405 + 2
    // = 407 by 573 + 2 = 575.
    const int pageW = static_cast<int>(static_cast<long long>(paperW) * ratio.cx / ratio.cy) + 2;
    const int pageH = static_cast<int>(static_cast<long long>(paperH) * ratio.cx / ratio.cy) + 2;
    if (m_nZoomState == ZOOM_OUT) {
        const int total = shown * pageW + (shown - 1) * kPreviewGap;
        // Centres the row of pages but never closer to the edge than the gap. In the 800 by 600
        // window, left is (800 - 407) / 2 = 196 and top is 12.
        const int left = std::max((client.width() - total) / 2, kPreviewGap);
        const int top = std::max((client.height() - pageH) / 2, kPreviewGap);
        // Both entries are filled even when one page is shown, so neither keeps a rectangle from
        // an earlier layout.
        for (int i = 0; i < 2; ++i) {
            m_pageInfo[i].rectScreen = CRect(left + i * (pageW + kPreviewGap), top,
                                             left + i * (pageW + kPreviewGap) + pageW, top + pageH);
            m_pageInfo[i].sizeScaleRatio = ratio;
        }
        m_totalSize = CSize(client.width(), client.height());
    } else {
        // Zoomed, the rectangle starts at the gap; Paint adds the centring offset and takes off
        // the scroll position.
        m_pageInfo[0].rectScreen = CRect(kPreviewGap, kPreviewGap, kPreviewGap + pageW, kPreviewGap + pageH);
        m_pageInfo[0].sizeScaleRatio = ratio;
        m_pageInfo[1] = m_pageInfo[0];
        m_totalSize = CSize(pageW + 2 * kPreviewGap, pageH + 2 * kPreviewGap);
    }
    UpdateScrollBars();
    // Called once rectangles, ratio and bars are set, so a derived view can read them here.
    OnPagesPlaced();
    m_pArea->viewport()->update();
}

void CPreviewView::UpdateScrollBars()
{
    // Setting ranges and values makes the bars signal; the flag tells OnBarValue that these
    // changes are not the user's scrolling.
    m_bPlacing = true;
    QScrollBar* vertical = m_pArea->verticalScrollBar();
    QScrollBar* horizontal = m_pArea->horizontalScrollBar();
    if (m_nZoomState == ZOOM_OUT) {
        // The bar is the pager: a position a page, moved on release.
        m_pArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        const bool paging = GetLastPage() > GetFirstPage();
        m_pArea->setVerticalScrollBarPolicy(paging ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        // Untracked, the bar changes its value when the thumb is let go, so dragging does not draw
        // every page passed on the way.
        vertical->setTracking(false);
        vertical->setRange(static_cast<int>(GetFirstPage()), static_cast<int>(GetLastPage()));
        vertical->setSingleStep(1);
        vertical->setPageStep(1);
        vertical->setValue(static_cast<int>(m_nCurrentPage));
        horizontal->setRange(0, 0);
    } else {
        m_pArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_pArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Read after the bars came or went: they take room from the window.
        const QSize client = m_pArea->viewport()->size();
        vertical->setTracking(true);
        // The range is the part that does not fit. A page area 812 wide in a window of 800 scrolls
        // from 0 to 12; one that fits gets an empty range.
        horizontal->setRange(0, std::max(m_totalSize.cx - client.width(), 0));
        vertical->setRange(0, std::max(m_totalSize.cy - client.height(), 0));
        horizontal->setPageStep(std::max(client.width(), 1));
        vertical->setPageStep(std::max(client.height(), 1));
        horizontal->setSingleStep(std::max(client.width() / 10, 1));
        vertical->setSingleStep(std::max(client.height() / 10, 1));
    }
    m_bPlacing = false;
}

CPoint CPreviewView::GetScrollPosition() const
{
    // The vertical bar holds a page number in this state, which must not be taken for pixels.
    if (m_nZoomState == ZOOM_OUT)
        return CPoint(0, 0);
    return CPoint(m_pArea->horizontalScrollBar()->value(), m_pArea->verticalScrollBar()->value());
}

CPoint CPreviewView::GetCenteringOffset() const
{
    if (m_nZoomState == ZOOM_OUT)
        return CPoint(0, 0);
    const QSize client = m_pArea->viewport()->size();
    // Each direction stands alone: one that overflows the window gets 0 and is scrolled instead.
    return CPoint(std::max((client.width() - m_totalSize.cx) / 2, 0),
                  std::max((client.height() - m_totalSize.cy) / 2, 0));
}

CPoint CPreviewView::GetPrintOffset(unsigned index) const
{
    // Scales the printer's unprintable margin like the page. A margin of 100 printer pixels at a
    // ratio of 48 over 600 is 100 * 48 / 600 = 8 screen pixels.
    CDC* printer = GetPrinterDC();
    if (!printer)
        return CPoint(0, 0);
    const CSize ratio = GetPageInfo(index).sizeScaleRatio;
    return CPoint(static_cast<int>(static_cast<long long>(printer->GetDeviceCaps(PHYSICALOFFSETX)) * ratio.cx /
                                   std::max(ratio.cy, 1)),
                  static_cast<int>(static_cast<long long>(printer->GetDeviceCaps(PHYSICALOFFSETY)) * ratio.cx /
                                   std::max(ratio.cy, 1)));
}

void CPreviewView::ScrollToPosition(CPoint position)
{
    if (m_nZoomState == ZOOM_OUT)
        return;
    m_pArea->horizontalScrollBar()->setValue(position.x);
    m_pArea->verticalScrollBar()->setValue(position.y);
    m_pArea->viewport()->update();
}

void CPreviewView::InvalidatePages()
{
    m_pArea->viewport()->update();
}

void CPreviewView::InvalidateRect(const CRect& rect)
{
    CRect r = rect;
    r.NormalizeRect();
    // Normalized first, since a rectangle dragged up or left has a negative size. The extra pixel
    // takes in an outline drawn on the right and bottom edges.
    m_pArea->viewport()->update(r.left, r.top, r.Width() + 1, r.Height() + 1);
}

// --- Scroll bars -------------------------------------------------------------------------

void CPreviewView::OnBarAction(bool vertical, int action)
{
    // Only the pager needs the kind of step. A zoomed bar moves by itself and reports through
    // OnBarValue.
    if (!vertical || m_nZoomState != ZOOM_OUT)
        return;
    QScrollBar* bar = m_pArea->verticalScrollBar();
    if (action == QAbstractSlider::SliderMove)
        return;  // the thumb is dragged: the page follows on release
    OnVScroll(PreviewScroll(static_cast<QAbstractSlider::SliderAction>(action)), bar->sliderPosition());
    // The handler chose the page; the bar shows it.
    bar->setSliderPosition(static_cast<int>(m_nCurrentPage));
}

void CPreviewView::OnBarValue(bool vertical, int value)
{
    if (m_bPlacing)
        return;
    if (m_nZoomState != ZOOM_OUT) {
        if (vertical)
            OnVScroll(SB_THUMBTRACK, value);
        m_pArea->viewport()->update();
        return;
    }
    // A value equal to the current page is only the bar catching up; any other comes from the
    // user, such as a thumb let go.
    if (vertical && value != static_cast<int>(m_nCurrentPage))
        OnVScroll(SB_THUMBPOSITION, value);
}

void CPreviewView::OnVScroll(int code, int position)
{
    if (m_nZoomState != ZOOM_OUT)
        return;  // the bar scrolled the page
    switch (code) {
    case SB_LINEUP: OnPrevPage(); break;
    case SB_LINEDOWN: OnNextPage(); break;
    // Pages are unsigned, so the comparison comes first: going back two from page 1 would wrap
    // round. SetCurrentPage clamps the results of these cases to the job's range.
    case SB_PAGEUP: SetCurrentPage(m_nCurrentPage > m_nPages ? m_nCurrentPage - m_nPages : 1); break;
    case SB_PAGEDOWN: SetCurrentPage(m_nCurrentPage + m_nPages); break;
    case SB_THUMBPOSITION: SetCurrentPage(static_cast<unsigned>(std::max(position, 1))); break;
    case SB_TOP: SetCurrentPage(GetFirstPage()); break;
    case SB_BOTTOM: SetCurrentPage(GetLastPage()); break;
    default: break;
    }
}

// In the whole-page state Page Up and Page Down go straight to OnVScroll; zoomed, they move the
// vertical bar, whose signals bring the repaint. Home and End move the horizontal bar, and only
// when zoomed.
void CPreviewView::OnKeyDown(int key, bool)
{
    QScrollBar* vertical = m_pArea->verticalScrollBar();
    QScrollBar* horizontal = m_pArea->horizontalScrollBar();
    switch (key) {
    case Qt::Key_PageUp:
        if (m_nZoomState == ZOOM_OUT)
            OnVScroll(SB_PAGEUP, 0);
        else
            vertical->triggerAction(QAbstractSlider::SliderPageStepSub);
        break;
    case Qt::Key_PageDown:
        if (m_nZoomState == ZOOM_OUT)
            OnVScroll(SB_PAGEDOWN, 0);
        else
            vertical->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
    case Qt::Key_Home:
        if (m_nZoomState != ZOOM_OUT)
            horizontal->triggerAction(QAbstractSlider::SliderToMinimum);
        break;
    case Qt::Key_End:
        if (m_nZoomState != ZOOM_OUT)
            horizontal->triggerAction(QAbstractSlider::SliderToMaximum);
        break;
    default: break;
    }
}

void CPreviewView::OnMouseEvent(QMouseEvent*) {}

void CPreviewView::OnPaintOver(QPainter&) {}

unsigned CPreviewView::GetBackgroundColor() const
{
    return RGB(128, 128, 128);
}

// --- Painting ------------------------------------------------------------------------------

void CPreviewView::Paint(const CRect& clip)
{
    if (clip.Width() <= 0 || clip.Height() <= 0)
        return;
    // Drawn on an image of the clip box, then copied to the window.
    QImage buffer(clip.Width(), clip.Height(), QImage::Format_RGB32);
    {
        QPainter painter(&buffer);
        // Lets everything below use viewport coordinates although the image starts at the clip's
        // corner.
        painter.translate(-clip.left, -clip.top);
        painter.fillRect(QRect(clip.left, clip.top, clip.Width(), clip.Height()),
                         PreviewColor(GetBackgroundColor()));
        const CPoint scroll = GetScrollPosition();
        const CPoint centre = GetCenteringOffset();
        for (unsigned i = 0; i < m_nPages; ++i) {
            const unsigned page = m_nCurrentPage + i;
            // The job may have fewer pages than are shown at once; the place of the second then
            // stays background.
            if (page > GetLastPage())
                break;
            CRect frame = m_pageInfo[i].rectScreen;
            frame.OffsetRect(centre.x - scroll.x, centre.y - scroll.y);
            // White, framed one pixel black.
            painter.setPen(QPen(Qt::black, 1));
            painter.setBrush(Qt::white);
            // A one-pixel pen draws on the far edges too, so the size is one less to stay inside
            // the frame rectangle.
            painter.drawRect(frame.left, frame.top, frame.Width() - 1, frame.Height() - 1);
            // Without a job the empty white page is still drawn.
            if (!m_pPrintView || !m_pPreviewInfo)
                continue;
            painter.save();
            const CPoint offset = GetPrintOffset(i);
            {
                // The inner block ends the context before painter.restore(), while the painter it
                // draws with is still in the state it was given.
                CPreviewDC dc(&painter, GetPrinterDC());
                dc.SetScaleRatio(m_pageInfo[i].sizeScaleRatio.cx, m_pageInfo[i].sizeScaleRatio.cy);
                // Moves the origin past the frame pixel and the unprintable margin, where the
                // printer's own origin lies on the paper.
                dc.SetTopLeftOffset(CPoint(frame.left + 1 + offset.x, frame.top + 1 + offset.y));
                dc.SetPageClip(CRect(frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1));
                // Set before both calls, since the view finds the page to draw in the print
                // information.
                m_pPreviewInfo->m_nCurPage = page;
                m_pPrintView->OnPrepareDC(&dc, m_pPreviewInfo.get());
                m_pPrintView->OnPrint(&dc, m_pPreviewInfo.get());
            }
            painter.restore();
        }
        OnPaintOver(painter);
    }
    // Opened after the inner block has closed the image's painter. Copying the finished image in
    // one step avoids flicker.
    QPainter window(m_pArea->viewport());
    window.drawImage(clip.left, clip.top, buffer);
}
