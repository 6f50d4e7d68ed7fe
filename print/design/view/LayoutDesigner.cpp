/*
 * Implements the editing behaviour of a design surface and leaves the widget, the coordinates and
 * the page to the derived class. Mouse events are converted to logical units and given to the tool
 * manager; the designer passes itself along as the adapter for capturing the mouse, setting the
 * cursor and drawing outlines. Keys and router commands work on the setup directly, and several of
 * them first end a drag in progress. The tool manager is shared between designers, and so is the
 * input sink, which the constructor takes over and the destructor hands back.
 */
#include "print/design/view/LayoutDesigner.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "print/design/DesignerActions.h"
#include "print/design/DrawTool.h"
#include "print/design/PrintObjHelper.h"
#include "print/design/dialogs/DlgResetGridSize.h"
#include "print/design/dialogs/ObjectPropertyEditing.h"
#include "table/print/DrawBase.h"
#include "table/print/TablePrintSetup.h"

namespace ZelkorPrint {

namespace {
// Each call gives the manager with number 0, so a tool chosen in one designer is also the current
// tool of another.
DrawToolManager* DesignerTools()
{
    return DrawToolMgrFactory::GetInstance()->GetToolManager(0);
}

// For a release, buttons() holds only the buttons still down, so MK_LBUTTON is not set when the
// left button goes up.
unsigned DesignerFlags(const QMouseEvent* event)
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

Qt::CursorShape DesignerCursor(int cursor)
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

LayoutDesigner::LayoutDesigner(CTablePrintSetup* setup) : m_pSetup(setup)
{
    // The former sink is kept for the destructor. Designers whose lifetimes overlap have to go in
    // reverse order of creation for the right sink to be restored.
    m_pPreviousSink = SetToolInputSink(this);
    DesignerTools()->SetToolID(0);
    AddCommands();
}

LayoutDesigner::~LayoutDesigner()
{
    SetToolInputSink(m_pPreviousSink);
}

void LayoutDesigner::CancelTool()
{
    // Only the tool of this designer's drag is ended; another window's
    // tools have nothing going on.
    DesignerTools()->OnCancel();
    ReleaseCapture();
    m_overlay.clear();
}

void LayoutDesigner::OnMouse(QMouseEvent* event)
{
    CPoint p(event->position().toPoint().x(), event->position().toPoint().y());
    DPtoLP(p);
    DrawToolManager* tools = DesignerTools();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (event->button() == Qt::LeftButton)
            tools->OnLButtonDown(this, DesignerFlags(event), p);
        break;
    case QEvent::MouseButtonRelease:
        if (event->button() == Qt::LeftButton) {
            tools->OnLButtonUp(this, DesignerFlags(event), p);
            // The outlines belong to the drag that has just ended: the
            // objects are now painted where they stand, so none may stay.
            if (!m_overlay.empty()) {
                m_overlay.clear();
                GetWidget()->update();
            }
        }
        break;
    case QEvent::MouseButtonDblClick:
        if (event->button() == Qt::LeftButton)
            tools->OnLButtonDblClk(this, DesignerFlags(event), p);
        break;
    case QEvent::MouseMove: tools->OnMouseMove(this, DesignerFlags(event), p); break;
    default: break;
    }
}

// --- Adapter ------------------------------------------------------------------------

void LayoutDesigner::LPtoDP(CRect& rect)
{
    CPoint a(rect.left, rect.top), b(rect.right, rect.bottom);
    LPtoDP(a);
    LPtoDP(b);
    rect = CRect(a.x, a.y, b.x, b.y);
}

void LayoutDesigner::DPtoLP(CRect& rect)
{
    CPoint a(rect.left, rect.top), b(rect.right, rect.bottom);
    DPtoLP(a);
    DPtoLP(b);
    rect = CRect(a.x, a.y, b.x, b.y);
}

// Returns the widget that held the mouse before, or null. A hidden widget does not grab the mouse,
// but the flag is set all the same, because EndDragForEdit goes by it to know that a tool is at
// work.
QWidget* LayoutDesigner::CaptureMouse()
{
    QWidget* before = QWidget::mouseGrabber();
    if (GetWidget()->isVisible())
        GetWidget()->grabMouse();
    m_bCaptured = true;
    return before;
}

void LayoutDesigner::ReleaseCapture()
{
    // Releases only what this designer still holds, since another widget may have grabbed the
    // mouse meanwhile.
    if (m_bCaptured && QWidget::mouseGrabber() == GetWidget())
        GetWidget()->releaseMouse();
    m_bCaptured = false;
}

void LayoutDesigner::SetCursor(int cursor)
{
    GetWidget()->setCursor(DesignerCursor(cursor));
}

// Repaints the area of one object. A selected one gets 22 units and then 5 pixels more on each
// side: on a canvas at zoom 1, a span of 360 to 1080 widens to 338 to 1102, becomes pixels 110 to
// 313 and ends as 105 to 318.
void LayoutDesigner::InvalidateObject(CDrawBase* object)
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
    GetWidget()->update(r.left, r.top, r.Width() + 1, r.Height() + 1);
}

void LayoutDesigner::InvalidateView(bool)
{
    GetWidget()->update();
}

void LayoutDesigner::RedrawView()
{
    GetWidget()->update();
}

// Works like drawing in XOR mode: the first call with a rectangle adds it, the next one takes it
// away. It is normalised first, so that a rectangle dragged upwards cancels the same one given
// downwards. The keys are logical units.
void LayoutDesigner::FlipOverlay(const CRect& rect)
{
    CRect r = rect;
    r.NormalizeRect();
    const auto key = std::make_tuple(r.left, r.top, r.right, r.bottom);
    const auto it = m_overlay.find(key);
    if (it != m_overlay.end())
        m_overlay.erase(it);
    else
        m_overlay.insert(key);
}

void LayoutDesigner::ToggleOverlay(const CRect& rect)
{
    FlipOverlay(rect);
    GetWidget()->update();
}

void LayoutDesigner::DrawObjectDragRect(CDrawBase* object)
{
    if (object)
        ToggleOverlay(object->GetPosition());
}

// One repaint for the whole selection's outlines, not one an object.
void LayoutDesigner::DrawDragRects(const std::list<CDrawBase*>& objects)
{
    for (const CDrawBase* object : objects) {
        if (object)
            FlipOverlay(object->GetPosition());
    }
    GetWidget()->update();
}

void LayoutDesigner::DrawNetRect(const CRect& rect)
{
    ToggleOverlay(rect);
}

// oldRect has to be exactly the one drawn last; otherwise it is added instead of removed and stays
// until the overlay is cleared. If both are equal, the outline simply stays.
void LayoutDesigner::MoveNetRect(const CRect& oldRect, const CRect& newRect)
{
    ToggleOverlay(oldRect);
    ToggleOverlay(newRect);
}

void LayoutDesigner::EraseNetRect(const CRect& rect)
{
    ToggleOverlay(rect);
}

void LayoutDesigner::EditObjectProperties(CDrawBase* object)
{
    if (!object || !m_pSetup)
        return;
    // The editor that was set comes first; the general dialog opens only if there is none or it
    // returns false.
    if (!m_editor || !m_editor(GetWidget(), m_pSetup, object))
        EditDrawObjectProperties(GetWidget(), m_pSetup, object);
    InvalidateObject(object);
    InvalidateView(true);
}

// --- Painting ------------------------------------------------------------------------

void LayoutDesigner::PaintOverlay(QPainter& painter)
{
    // Dotted outlines of the rubber band and of dragged objects.
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    for (const auto& [l, t, r, b] : m_overlay) {
        CRect rect(l, t, r, b);
        // Converted only when painting, so the outlines stay right after a change of zoom.
        LPtoDP(rect);
        painter.drawRect(rect.left, rect.top, rect.Width(), rect.Height());
    }
}

void LayoutDesigner::PaintGrid(QPainter& painter, const CRect& pageRect) const
{
    // A spacing below 1 would keep the loops below from ending.
    if (!m_bShowGrid || m_nGridSize < 1)
        return;
    CRect page = pageRect;
    page.DeflateRect(2, 2);
    // The lines run from the centre outwards, so the middle of the page has one at any spacing.
    // For a page from 20 to 980 and a spacing of 30, x goes from 500 up to 950 and from 470 down
    // to 50, which makes 31 lines.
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

// --- Keys and commands ---------------------------------------------------------------

void LayoutDesigner::EndDragForEdit()
{
    // A polygon keeps the mouse between its clicks, so this ends it as well as a drag with the
    // button down. Without it the edit that follows would change the setup under a tool still at
    // work.
    if (m_bCaptured)
        CancelTool();
}

void LayoutDesigner::OnKeyDown(int key, bool autoRepeat)
{
    // A changes only the selection and Escape cancels by itself; the other keys may edit objects,
    // so the drag ends first.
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
    default: return;
    }
    InvalidateView(true);
}

void LayoutDesigner::OnGridSize()
{
    const CSize page = GridPageSize();
    if (page.cx <= 0 || page.cy <= 0)
        return;
    CDlgResetGridSize dlg(GetWidget());
    dlg.m_nPageWidth = page.cx;
    dlg.m_nPageHeight = page.cy;
    dlg.m_nGridSize = m_nGridSize;
    dlg.m_nBaseGridSize = m_nBaseGridSize;
    // The size changes only on OK, and a value below 1 is refused, which keeps the grid drawable.
    if (dlg.DoModal() == IDOK && dlg.m_nGridSize >= 1)
        m_nGridSize = dlg.m_nGridSize;
    InvalidateView(false);
}

// Runs inside the constructor, before the derived class exists, so overrides such as
// PageRectLogical and GetWidget may be called only in the lambdas, which run later.
void LayoutDesigner::AddCommands()
{
    AddCommandRange(40601, 40611, [](unsigned id) {
        DesignerTools()->OnCancel();  // a polygon in progress ends first
        // Tool ids count from 0: command 40605 selects tool 4.
        DesignerTools()->SetToolID(static_cast<int>(id - 40601));
    });
    for (unsigned id = 40601; id <= 40611; ++id) {
        AddUpdate(id, [id](CommandState& state) {
            // A command of the range without a tool of its own is disabled.
            state.Enable(DesignerTools()->FindTool(static_cast<int>(id - 40601)) != nullptr);
            state.SetCheck(DesignerTools()->GetCurrentTool() != nullptr &&
                           DesignerTools()->GetToolID() == static_cast<int>(id - 40601));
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
        // The least number of selected objects: aligning takes two, while equal spacing compares
        // at least two gaps and so takes three.
        std::size_t needed;
    } aligns[] = {
        {172, &PrintObjHelper::AlignLeft, 2},         {173, &PrintObjHelper::AlignRight, 2},
        {174, &PrintObjHelper::AlignTop, 2},          {175, &PrintObjHelper::AlignBottom, 2},
        {178, &PrintObjHelper::SpaceHorizontally, 3}, {179, &PrintObjHelper::SpaceVertically, 3},
        {180, &PrintObjHelper::SameWidth, 2},         {181, &PrintObjHelper::SameHeight, 2},
        {182, &PrintObjHelper::SameSize, 2},
    };
    for (const auto& a : aligns) {
        // Copied, since aligns is a local array and gone when the command runs.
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
    // Centring works against the page, so one selected object is enough. The page is asked for
    // when the command runs and so follows a change of its size.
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
