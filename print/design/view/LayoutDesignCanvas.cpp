#include "print/design/view/LayoutDesignCanvas.h"

#include <algorithm>

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QScrollBar>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "platform/gdi/Dc.h"
#include "print/design/DesignerActions.h"
#include "print/design/DrawTool.h"
#include "print/design/PrintObjHelper.h"
#include "print/design/dialogs/DlgResetGridSize.h"
#include "print/design/dialogs/ObjectPropertyEditing.h"
#include "table/print/DrawBase.h"
#include "table/print/TablePrintSetup.h"

namespace ZelkorPrint {

namespace {
DrawToolManager* CanvasTools()
{
    return DrawToolMgrFactory::GetInstance()->GetToolManager(0);
}

unsigned CanvasFlags(const QMouseEvent* event)
{
    unsigned flags = 0;
    if (event->buttons() & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (event->modifiers() & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (event->modifiers() & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

Qt::CursorShape CanvasCursor(int cursor)
{
    switch (cursor) {
    case CDrawBase::CursorSizeNWSE: return Qt::SizeFDiagCursor;
    case CDrawBase::CursorSizeNS: return Qt::SizeVerCursor;
    case CDrawBase::CursorSizeNESW: return Qt::SizeBDiagCursor;
    case CDrawBase::CursorSizeWE: return Qt::SizeHorCursor;
    case ToolCursorSizeAll: return Qt::SizeAllCursor;
    case ToolCursorCross: return Qt::CrossCursor;
    case ToolCursorHand: return Qt::OpenHandCursor;
    default: return Qt::ArrowCursor;
    }
}
} // namespace

struct LayoutDesignCanvas::Surface : QWidget {
    LayoutDesignCanvas* canvas;
    Surface(LayoutDesignCanvas* owner, QWidget* parent) : QWidget(parent), canvas(owner)
    {
        setObjectName(QStringLiteral("LayoutDesignCanvas"));
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    CPoint Logical(const QMouseEvent* event) const
    {
        CPoint p(event->position().toPoint().x(), event->position().toPoint().y());
        canvas->DPtoLP(p);
        return p;
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            CanvasTools()->OnLButtonDown(canvas, CanvasFlags(event), Logical(event));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            CanvasTools()->OnLButtonUp(canvas, CanvasFlags(event), Logical(event));
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            CanvasTools()->OnLButtonDblClk(canvas, CanvasFlags(event), Logical(event));
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        CanvasTools()->OnMouseMove(canvas, CanvasFlags(event), Logical(event));
    }
    void keyPressEvent(QKeyEvent* event) override { canvas->OnKeyDown(event->key(), event->isAutoRepeat()); }
    void paintEvent(QPaintEvent*) override { canvas->Paint(*this); }
};

LayoutDesignCanvas::LayoutDesignCanvas(CTablePrintSetup* setup, QWidget* parent)
    : m_pSetup(setup), m_pSurface(std::make_unique<Surface>(this, parent))
{
    m_pPreviousSink = SetToolInputSink(this);
    CanvasTools()->SetToolID(0);
    SetPageSize(m_pageSize);
    AddCommands();
}

LayoutDesignCanvas::~LayoutDesignCanvas()
{
    CancelTool();
    SetToolInputSink(m_pPreviousSink);
}

QWidget* LayoutDesignCanvas::GetWidget() const
{
    return m_pSurface.get();
}

void LayoutDesignCanvas::SetPageSize(const CSize& size)
{
    m_pageSize = size;
    m_pSurface->setMinimumSize(Scale(size.cx) + 2 * m_origin.x, Scale(size.cy) + 2 * m_origin.y);
    InvalidateView(true);
}

void LayoutDesignCanvas::SetZoom(int num, int den)
{
    m_nZoomNum = std::max(num, 1);
    m_nZoomDen = std::max(den, 1);
    SetPageSize(m_pageSize);
}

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

void LayoutDesignCanvas::CancelTool()
{
    // Only the tool of this canvas's drag is ended; another window's tools
    // have nothing going on.
    CanvasTools()->OnCancel();
    ReleaseCapture();
    m_overlay.clear();
}

// --- Coordinates ------------------------------------------------------------------

void LayoutDesignCanvas::LPtoDP(CPoint& point)
{
    point.x = Scale(point.x) + m_origin.x;
    point.y = Scale(point.y) + m_origin.y;
}

void LayoutDesignCanvas::LPtoDP(CRect& rect)
{
    CPoint a(rect.left, rect.top), b(rect.right, rect.bottom);
    LPtoDP(a);
    LPtoDP(b);
    rect = CRect(a.x, a.y, b.x, b.y);
}

void LayoutDesignCanvas::DPtoLP(CPoint& point)
{
    point.x = Unscale(point.x - m_origin.x);
    point.y = Unscale(point.y - m_origin.y);
}

void LayoutDesignCanvas::DPtoLP(CRect& rect)
{
    CPoint a(rect.left, rect.top), b(rect.right, rect.bottom);
    DPtoLP(a);
    DPtoLP(b);
    rect = CRect(a.x, a.y, b.x, b.y);
}

CRect LayoutDesignCanvas::PageRectLogical() const
{
    return CRect(0, 0, m_pageSize.cx, m_pageSize.cy);
}

// --- Adapter ------------------------------------------------------------------------

QWidget* LayoutDesignCanvas::CaptureMouse()
{
    QWidget* before = QWidget::mouseGrabber();
    if (m_pSurface->isVisible())
        m_pSurface->grabMouse();
    m_bCaptured = true;
    return before;
}

void LayoutDesignCanvas::ReleaseCapture()
{
    if (m_bCaptured && QWidget::mouseGrabber() == m_pSurface.get())
        m_pSurface->releaseMouse();
    m_bCaptured = false;
}

void LayoutDesignCanvas::SetCursor(int cursor)
{
    m_pSurface->setCursor(CanvasCursor(cursor));
}

void LayoutDesignCanvas::InvalidateObject(CDrawBase* object)
{
    if (!object)
        return;
    CRect r = object->GetPosition();
    r.NormalizeRect();
    PrintObjHelper helper(m_pSetup);
    const bool selected = m_pSetup && helper.IsSelected(object);
    if (selected)
        r.InflateRect(22, 22);
    LPtoDP(r);
    r.NormalizeRect();
    if (selected)
        r.InflateRect(5, 5);
    m_pSurface->update(r.left, r.top, r.Width() + 1, r.Height() + 1);
}

void LayoutDesignCanvas::InvalidateView(bool)
{
    m_pSurface->update();
}

void LayoutDesignCanvas::RedrawView()
{
    m_pSurface->update();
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
        return;
    }
}

void LayoutDesignCanvas::ToggleOverlay(const CRect& rect)
{
    CRect r = rect;
    r.NormalizeRect();
    const auto key = std::make_tuple(r.left, r.top, r.right, r.bottom);
    const auto it = m_overlay.find(key);
    if (it != m_overlay.end())
        m_overlay.erase(it);
    else
        m_overlay.insert(key);
    m_pSurface->update();
}

void LayoutDesignCanvas::DrawObjectDragRect(CDrawBase* object)
{
    if (object)
        ToggleOverlay(object->GetPosition());
}

void LayoutDesignCanvas::DrawNetRect(const CRect& rect)
{
    ToggleOverlay(rect);
}

void LayoutDesignCanvas::MoveNetRect(const CRect& oldRect, const CRect& newRect)
{
    ToggleOverlay(oldRect);
    ToggleOverlay(newRect);
}

void LayoutDesignCanvas::EraseNetRect(const CRect& rect)
{
    ToggleOverlay(rect);
}

void LayoutDesignCanvas::EditObjectProperties(CDrawBase* object)
{
    if (!object || !m_pSetup)
        return;
    if (!m_editor || !m_editor(m_pSurface.get(), m_pSetup, object))
        EditDrawObjectProperties(m_pSurface.get(), m_pSetup, object);
    InvalidateObject(object);
    InvalidateView(true);
}

// --- Painting --------------------------------------------------------------------------

void LayoutDesignCanvas::Paint(QWidget& widget)
{
    CRect page = PageRectLogical();
    LPtoDP(page);
    // The page is drawn on an image of its own with its corner at the
    // origin, as the print core draws its pages.
    const int perInch = std::max(1, 96 * m_nZoomNum / m_nZoomDen);
    CImageDC dc(std::max(1, page.Width()), std::max(1, page.Height()), perInch);
    dc.SetMapMode(MM_ANISOTROPIC);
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
    if (m_pSetup)
        m_pSetup->Draw(&dc, 0, m_nPage + 1, m_nPage + 1 == m_nPageCount);
    QPainter painter(&widget);
    painter.fillRect(widget.rect(), QColor(128, 128, 128));
    painter.drawImage(page.left, page.top, dc.ToImage());
    // The page is white, framed one pixel black.
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(page.left - 1, page.top - 1, page.Width() + 1, page.Height() + 1);
    // The overlay: dotted outlines of the rubber band and of dragged objects.
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    for (const auto& [l, t, r, b] : m_overlay) {
        CRect rect(l, t, r, b);
        LPtoDP(rect);
        painter.drawRect(rect.left, rect.top, rect.Width(), rect.Height());
    }
    if (m_bShowGrid && m_nGridSize >= 1) {
        painter.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1, Qt::DotLine));
        page.DeflateRect(2, 2);
        const int cx = (page.left + page.right) / 2;
        const int cy = (page.top + page.bottom) / 2;
        for (int x = cx; x <= page.right; x += m_nGridSize)
            painter.drawLine(x, page.top, x, page.bottom);
        for (int x = cx - m_nGridSize; x >= page.left; x -= m_nGridSize)
            painter.drawLine(x, page.top, x, page.bottom);
        for (int y = cy; y <= page.bottom; y += m_nGridSize)
            painter.drawLine(page.left, y, page.right, y);
        for (int y = cy - m_nGridSize; y >= page.top; y -= m_nGridSize)
            painter.drawLine(page.left, y, page.right, y);
    }
}

// --- Keys and commands ---------------------------------------------------------------------

void LayoutDesignCanvas::EndDragForEdit()
{
    // An edit while a drag or a polygon is under way would act on an object
    // that is not in the undo queue yet: the drag ends first.
    if (m_bCaptured)
        CancelTool();
}

void LayoutDesignCanvas::OnKeyDown(int key, bool autoRepeat)
{
    if (key != Qt::Key_A && key != Qt::Key_Escape)
        EndDragForEdit();
    switch (key) {
    case Qt::Key_Left: NudgeSelection(m_pSetup, this, -1, 0); break;
    case Qt::Key_Right: NudgeSelection(m_pSetup, this, 1, 0); break;
    case Qt::Key_Up: NudgeSelection(m_pSetup, this, 0, -1); break;
    case Qt::Key_Down: NudgeSelection(m_pSetup, this, 0, 1); break;
    case Qt::Key_Delete:
    case Qt::Key_X: DeleteSelection(m_pSetup, this); break;
    case Qt::Key_A:
        if (!autoRepeat)
            SelectAllObjects(m_pSetup);
        break;
    case Qt::Key_Y:
        if (m_pSetup && m_pSetup->CanRedo())
            m_pSetup->Redo();
        break;
    case Qt::Key_Z:
        if (m_pSetup && m_pSetup->CanUndo())
            m_pSetup->Undo();
        break;
    case Qt::Key_Escape: CancelTool(); break;
    // A tenth of the pages at a time, at least one.
    case Qt::Key_PageUp: SetPage(m_nPage - (m_nPageCount - 1 + 9) / 10); break;
    case Qt::Key_PageDown: SetPage(m_nPage + (m_nPageCount - 1 + 9) / 10); break;
    default: return;
    }
    InvalidateView(true);
}

void LayoutDesignCanvas::OnGridSize()
{
    CDlgResetGridSize dlg(m_pSurface.get());
    dlg.m_nPageWidth = Scale(m_pageSize.cx);
    dlg.m_nPageHeight = Scale(m_pageSize.cy);
    dlg.m_nGridSize = m_nGridSize;
    dlg.m_nBaseGridSize = m_nBaseGridSize;
    if (dlg.DoModal() == IDOK && dlg.m_nGridSize >= 1)
        m_nGridSize = dlg.m_nGridSize;
    InvalidateView(false);
}

void LayoutDesignCanvas::AddCommands()
{
    AddCommandRange(40601, 40611, [this](unsigned id) {
        CanvasTools()->OnCancel();  // a polygon in progress ends first
        CanvasTools()->SetToolID(static_cast<int>(id - 40601));
    });
    for (unsigned id = 40601; id <= 40611; ++id) {
        AddUpdate(id, [id](CommandState& state) {
            state.Enable(CanvasTools()->FindTool(static_cast<int>(id - 40601)) != nullptr);
            state.SetCheck(CanvasTools()->GetCurrentTool() != nullptr &&
                           CanvasTools()->GetToolID() == static_cast<int>(id - 40601));
        });
    }
    AddCommand(40247, [this] {
        EndDragForEdit();
        DeleteSelection(m_pSetup, this);
        InvalidateView(true);
    });
    AddCommand(189, [this] { InvalidateView(true); });
    AddCommand(57643, [this] {
        EndDragForEdit();
        m_pSetup->Undo();
        InvalidateView(true);
    });
    AddUpdate(57643, [this](CommandState& s) { s.Enable(m_pSetup && m_pSetup->CanUndo()); });
    AddCommand(57644, [this] {
        EndDragForEdit();
        m_pSetup->Redo();
        InvalidateView(true);
    });
    AddUpdate(57644, [this](CommandState& s) { s.Enable(m_pSetup && m_pSetup->CanRedo()); });

    using Align = void (PrintObjHelper::*)();
    const struct {
        unsigned id;
        Align align;
        std::size_t needed;
    } aligns[] = {
        {172, &PrintObjHelper::AlignLeft, 2},         {173, &PrintObjHelper::AlignRight, 2},
        {174, &PrintObjHelper::AlignTop, 2},          {175, &PrintObjHelper::AlignBottom, 2},
        {178, &PrintObjHelper::SpaceHorizontally, 3}, {179, &PrintObjHelper::SpaceVertically, 3},
        {180, &PrintObjHelper::SameWidth, 2},         {181, &PrintObjHelper::SameHeight, 2},
        {182, &PrintObjHelper::SameSize, 2},
    };
    for (const auto& a : aligns) {
        const Align align = a.align;
        AddCommand(a.id, [this, align] {
            EndDragForEdit();
            PrintObjHelper helper(m_pSetup);
            (helper.*align)();
            InvalidateView(true);
        });
        const std::size_t needed = a.needed;
        AddUpdate(a.id, [this, needed](CommandState& s) { s.Enable(m_pSetup && m_pSetup->m_selection.size() >= needed); });
    }
    AddCommand(176, [this] {
        PrintObjHelper(m_pSetup).CenterVertically(PageRectLogical());
        InvalidateView(true);
    });
    AddCommand(177, [this] {
        PrintObjHelper(m_pSetup).CenterHorizontally(PageRectLogical());
        InvalidateView(true);
    });
    for (unsigned id : {176u, 177u})
        AddUpdate(id, [this](CommandState& s) { s.Enable(m_pSetup && !m_pSetup->m_selection.empty()); });
    // "上一页" and "下一页".
    AddCommand(58115, [this] { SetPage(m_nPage - 1); });
    AddUpdate(58115, [this](CommandState& s) { s.Enable(m_nPage > 0); });
    AddCommand(58114, [this] { SetPage(m_nPage + 1); });
    AddUpdate(58114, [this](CommandState& s) { s.Enable(m_nPage + 1 < m_nPageCount); });
    AddCommand(183, [this] {
        m_bShowGrid = !m_bShowGrid;
        InvalidateView(false);
    });
    AddUpdate(183, [this](CommandState& s) {
        s.Enable(m_pSetup != nullptr);
        s.SetCheck(m_bShowGrid);
    });
    AddCommand(184, [this] { OnGridSize(); });
    AddUpdate(184, [this](CommandState& s) { s.Enable(m_pSetup && m_bShowGrid); });
}

} // namespace ZelkorPrint
