/*
 * Shows one page of a layout in a widget and feeds the widget's input to the base designer. The
 * inner widget passes mouse, key and paint events to the canvas; mouse positions go through DPtoLP
 * before the tools see them and outlines come back through LPtoDP, so both must use the same scale
 * and margin. Changes of size, zoom and page end in a repaint, which draws the page into an image
 * first and then lays the outlines and the grid over it.
 */
#include "print/design/view/LayoutDesignCanvas.h"

#include <algorithm>

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWidget>

#include "platform/gdi/Dc.h"
#include "table/print/DrawBase.h"
#include "table/print/TablePrintSetup.h"

namespace ZelkorPrint {

struct LayoutDesignCanvas::Surface : QWidget {
    LayoutDesignCanvas* canvas;
    Surface(LayoutDesignCanvas* owner, QWidget* parent) : QWidget(parent), canvas(owner)
    {
        setObjectName(QStringLiteral("LayoutDesignCanvas"));
        // Moves without a pressed button reach the tools too.
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        // Paint fills the whole widget, so Qt need not clear it first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void mousePressEvent(QMouseEvent* event) override { canvas->OnMouse(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { canvas->OnMouse(event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { canvas->OnMouse(event); }
    void mouseMoveEvent(QMouseEvent* event) override { canvas->OnMouse(event); }
    void keyPressEvent(QKeyEvent* event) override { canvas->OnKeyDown(event->key(), event->isAutoRepeat()); }
    void paintEvent(QPaintEvent*) override { canvas->Paint(*this); }
};

LayoutDesignCanvas::LayoutDesignCanvas(CTablePrintSetup* setup, QWidget* parent)
    : LayoutDesigner(setup), m_pSurface(std::make_unique<Surface>(this, parent))
{
    SetPageSize(m_pageSize);
    // "上一页" and "下一页".
    AddCommand(58115, [this] { SetPage(m_nPage - 1); });
    AddUpdate(58115, [this](CommandState& s) { s.Enable(m_nPage > 0); });
    AddCommand(58114, [this] { SetPage(m_nPage + 1); });
    AddUpdate(58114, [this](CommandState& s) { s.Enable(m_nPage + 1 < m_nPageCount); });
}

// The tool has to end here, while the surface still exists: ending it releases the mouse through
// GetWidget, and the base destructor could no longer reach that override.
LayoutDesignCanvas::~LayoutDesignCanvas()
{
    CancelTool();
}

QWidget* LayoutDesignCanvas::GetWidget() const
{
    return m_pSurface.get();
}

void LayoutDesignCanvas::SetPageSize(const CSize& size)
{
    m_pageSize = size;
    // The minimum size makes a surrounding scroll area show its bars: a page width of 2976 gives
    // 793 + 40 = 833 pixels.
    m_pSurface->setMinimumSize(Scale(size.cx) + 2 * m_origin.x, Scale(size.cy) + 2 * m_origin.y);
    InvalidateView(true);
}

// Values below 1 are raised to 1, which keeps the divisors in Scale and Unscale from being zero.
void LayoutDesignCanvas::SetZoom(int num, int den)
{
    m_nZoomNum = std::max(num, 1);
    m_nZoomDen = std::max(den, 1);
    SetPageSize(m_pageSize);
}

// Multiplies in 64 bits before dividing, so that large values do not overflow. At zoom 3/2, 360
// units give 144 pixels.
int LayoutDesignCanvas::Scale(int logical) const
{
    return static_cast<int>(static_cast<long long>(logical) * 96 * m_nZoomNum / (360LL * m_nZoomDen));
}

int LayoutDesignCanvas::Unscale(int pixels) const
{
    return static_cast<int>(static_cast<long long>(pixels) * 360 * m_nZoomDen / (96LL * m_nZoomNum));
}

void LayoutDesignCanvas::SetPageCount(int pages)
{
    m_nPageCount = std::max(1, pages);
    SetPage(std::min(m_nPage, m_nPageCount - 1));
}

void LayoutDesignCanvas::SetPage(int page)
{
    m_nPage = std::clamp(page, 0, m_nPageCount - 1);
    InvalidateView(true);
}

// --- Coordinates ------------------------------------------------------------------

void LayoutDesignCanvas::LPtoDP(CPoint& point)
{
    point.x = Scale(point.x) + m_origin.x;
    point.y = Scale(point.y) + m_origin.y;
}

void LayoutDesignCanvas::DPtoLP(CPoint& point)
{
    point.x = Unscale(point.x - m_origin.x);
    point.y = Unscale(point.y - m_origin.y);
}

CRect LayoutDesignCanvas::PageRectLogical() const
{
    return CRect(0, 0, m_pageSize.cx, m_pageSize.cy);
}

void LayoutDesignCanvas::ScrollView(int dx, int dy, bool doScroll)
{
    // The page is shown at its natural size inside a scroll area: the hand
    // pulls the page along, so the bars move against the mouse.
    for (QWidget* w = m_pSurface->parentWidget(); w; w = w->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(w);
        if (!area)
            continue;
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->value() - Scale(dx));
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() - Scale(dy));
        if (doScroll)
            m_pSurface->update();
        // Only the nearest scroll area moves; without one the call does nothing.
        return;
    }
}

// --- Painting --------------------------------------------------------------------------

void LayoutDesignCanvas::Paint(QWidget& widget)
{
    CRect page = PageRectLogical();
    LPtoDP(page);
    // The page is drawn on an image of its own with its corner at the
    // origin, as the print core draws its pages.
    const int perInch = std::max(1, 96 * m_nZoomNum / m_nZoomDen);
    // The image gets at least one pixel each way, even when a small page or zoom scales to zero.
    CImageDC dc(std::max(1, page.Width()), std::max(1, page.Height()), perInch);
    dc.SetMapMode(MM_ANISOTROPIC);
    // The same ratio as in Scale, so that what is drawn into the image lines up with the outlines
    // converted by LPtoDP.
    dc.SetWindowExt(360 * m_nZoomDen, 360 * m_nZoomDen);
    dc.SetViewportExt(96 * m_nZoomNum, 96 * m_nZoomNum);
    if (m_painter) {
        m_painter(dc, m_nPage);
    } else if (m_pSetup) {
        // Without a page printer the objects show their own texts, as the
        // printer gives them while formulas are shown.
        for (CDrawBase* object : *m_pSetup->GetObjects())
            object->SetDealText(object->GetText());
    }
    // Draw is given pages counted from 1, while m_nPage counts from 0.
    if (m_pSetup)
        m_pSetup->Draw(&dc, 0, m_nPage + 1, m_nPage + 1 == m_nPageCount);
    QPainter painter(&widget);
    painter.fillRect(widget.rect(), QColor(128, 128, 128));
    painter.drawImage(page.left, page.top, dc.ToImage());
    // The page is white, framed one pixel black.
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(page.left - 1, page.top - 1, page.Width() + 1, page.Height() + 1);
    PaintOverlay(painter);
    // PaintGrid draws with the pen it finds, and PaintOverlay has just set its own, so this has to
    // stand between them.
    painter.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1, Qt::DotLine));
    PaintGrid(painter, page);
}

// --- Keys ---------------------------------------------------------------------------------

void LayoutDesignCanvas::OnKeyDown(int key, bool autoRepeat)
{
    switch (key) {
    // A tenth of the pages at a time, at least one.
    case Qt::Key_PageUp: SetPage(m_nPage - (m_nPageCount - 1 + 9) / 10); break;
    // Adding 9 rounds the tenth up: 25 pages give 33 / 10 = 3, while a single page gives 0.
    // SetPage clamps the result to the pages there are.
    case Qt::Key_PageDown: SetPage(m_nPage + (m_nPageCount - 1 + 9) / 10); break;
    default: LayoutDesigner::OnKeyDown(key, autoRepeat); return;
    }
    InvalidateView(true);
}

// In pixels and without the margin, because the grid's spacing is in pixels too.
CSize LayoutDesignCanvas::GridPageSize() const
{
    return CSize(Scale(m_pageSize.cx), Scale(m_pageSize.cy));
}

} // namespace ZelkorPrint
