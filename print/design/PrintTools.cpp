/*
 * Turns mouse input into edits of a print layout. A press usually captures the mouse, sets a mode
 * and, where objects will change, builds a macro in m_pPending; moves then change the objects
 * directly, and ending the drag hands the macro to the layout. The rectangle and polygon tools
 * execute their creation macro at the press and let the select tool's move handler stretch the
 * new, selected object. The text tool keeps nothing pending. Cancelling relies on m_pPending and
 * m_pDragView, so both must stay set while a drag lasts.
 */
#include "print/design/PrintTools.h"

#include <cstring>

#include "print/design/DrawObjAdapter.h"
#include "print/design/MoveCommands.h"
#include "print/design/ObjectCommands.h"
#include "print/design/PrintObjHelper.h"
#include "print/design/ToolInput.h"
#include "table/CommandMacro.h"
#include "table/print/DrawPoly.h"
#include "table/print/DrawText.h"
#include "table/print/TablePrintSetup.h"

namespace ZelkorPrint {

namespace {
// Lets a band be dragged in any direction: from (50,50) to (40,70) gives (40,50,50,70).
CRect PrintToolNormalRect(CPoint a, CPoint b)
{
    CRect r(a.x, a.y, b.x, b.y);
    r.NormalizeRect();
    return r;
}

CTablePrintSetup* PrintToolSetupOf(PrintDrawObjAdapter* view)
{
    return view ? view->GetPrintSetup() : nullptr;
}

// The four corners of a drag step, added in one go. MoveTo reads the new
// position as a whole; one written a corner at a time makes every object
// of a dragged selection wait for four stores to land first.
class PrintToolStep {
public:
    // The lanes stand for left, top, right, bottom, so the size is kept: (10,20,30,40) moved by
    // (5,-3) becomes (15,17,35,37).
    PrintToolStep(int dx, int dy) : m_lanes{dx, dy, dx, dy} {}
    CRect Moved(const CRect& r) const
    {
        // The rectangle is copied as raw bytes, so a CRect of another size must not compile. The
        // order of its fields is not checked here.
        static_assert(sizeof(CRect) == sizeof(Lanes));
        Lanes corners;
        std::memcpy(&corners, &r, sizeof corners);
        corners += m_lanes;
        CRect moved;
        std::memcpy(static_cast<void*>(&moved), &corners, sizeof moved);
        return moved;
    }

private:
    using Lanes = int __attribute__((vector_size(16)));
    Lanes m_lanes;
};
} // namespace

// --- Common behaviour --------------------------------------------------------

PrintDrawTool::PrintDrawTool() = default;
PrintDrawTool::~PrintDrawTool() = default;

void PrintDrawTool::SetPendingCommand(ZelkorTable::CommandMacro* command)
{
    m_pPending.reset(command);
}

void PrintDrawTool::OnLButtonDown(PrintDrawObjAdapter*, unsigned flags, const CPoint& point)
{
    m_downPoint = m_lastPoint = point;
    m_nDownFlags = flags;
}

void PrintDrawTool::OnLButtonDblClk(PrintDrawObjAdapter*, unsigned, const CPoint&) {}

// A release at the press point counts as a click and returns to the select tool; after a drag the
// tool stays current. PrintSelectTool calls this last, because its own work tests the capture
// released here.
void PrintDrawTool::OnLButtonUp(PrintDrawObjAdapter*, unsigned, const CPoint& point)
{
    ReleaseToolCapture();
    if (point == m_downPoint)
        BackToSelectTool();
}

void PrintDrawTool::OnMouseMove(PrintDrawObjAdapter* view, unsigned, const CPoint& point)
{
    m_lastPoint = point;
    CTablePrintSetup* setup = PrintToolSetupOf(view);
    SetToolCursor(setup && setup->ObjectAt(point) ? ToolCursorSizeAll : ToolCursorArrow);
}

void PrintDrawTool::OnCancel()
{
    BackToSelectTool();
}

// --- Select tool -------------------------------------------------------------

bool PrintSelectTool::IsSelectToolCurrent() const
{
    // Derived tools run the same handlers, so the identifier is tested as well as the current
    // tool.
    return GetToolID() == 0 && IsCurrentPrintTool(this);
}

void PrintSelectTool::OnLButtonDown(PrintDrawObjAdapter* view, unsigned flags, const CPoint& point)
{
    CTablePrintSetup* setup = PrintToolSetupOf(view);
    m_downPoint = m_lastPoint = m_dragPoint = point;
    m_nDownFlags = flags;
    m_nMode = ModeNone;
    if (!setup)
        return;
    view->CaptureMouse();
    m_pDragView = view;
    auto& sel = setup->m_selection;
    bool found = false;
    // Handles come before objects: with one object selected, a press on its handle resizes it even
    // where another object lies under the point. With several selected no handle is tested.
    if (sel.size() == 1) {
        const int handle = sel.front()->HitTest(point, true);
        if (handle != 0) {
            m_nMode = ModeSize;
            m_nHandle = handle;
            found = true;
        }
    }
    if (m_nMode == ModeNone) {
        PrintObjHelper helper(setup);
        if (CDrawBase* object = setup->ObjectAt(point)) {
            found = true;
            m_nMode = ModeMove;
            if (!helper.IsSelected(object)) {
                helper.Select(object, (flags & MK_SHIFT) != 0);
                view->InvalidateView(true);
            }
            // The copies are not selected, so the drag that follows moves the originals. The
            // duplication is an undo step apart from the move.
            if (flags & MK_CONTROL) {
                helper.DuplicateSelection();
                view->InvalidateView(false);
            }
        } else {
            if (!(flags & MK_SHIFT)) {
                sel.clear();
                view->InvalidateView(true);
            }
            m_nMode = ModeNetSelect;
            view->DrawNetRect(CRect(point.x, point.y, point.x, point.y));
        }
    }
    // First half of the undo step: one Prev command for each selected object, made before a mouse
    // move changes anything. OnLButtonUp adds the matching second half; OnCancel undoes with this
    // half alone.
    if (IsSelectToolCurrent() && found && (m_nMode == ModeMove || m_nMode == ModeSize) && !sel.empty()) {
        auto* macro = new ZelkorTable::CommandMacro("移动对象");
        for (CDrawBase* object : sel) {
            if (m_nMode == ModeMove)
                macro->Add(new ZelkorTable::CommandPrevMovestate(object));
            else
                macro->Add(new ZelkorTable::CommandPrevSizestate(object, m_nHandle));
        }
        SetPendingCommand(macro);
    }
}

void PrintSelectTool::OnMouseMove(PrintDrawObjAdapter* view, unsigned flags, const CPoint& point)
{
    CTablePrintSetup* setup = PrintToolSetupOf(view);
    if (!setup)
        return;
    auto& sel = setup->m_selection;
    if (!view->IsMouseCaptured()) {
        if (!IsCurrentPrintTool(this))
            return;
        if (sel.size() == 1) {
            if (const int handle = sel.front()->HitTest(point, true)) {
                SetToolCursor(sel.front()->GetHandleCursor(handle));
                return;
            }
        }
        PrintDrawTool::OnMouseMove(view, flags, point);
        return;
    }
    switch (m_nMode) {
    case ModeMove: {
        // Measured from the last move, not from the press, because each object moves on from its
        // current position. A press at x 100 and moves to 103 and 107 give dx 3 and then 4,
        // together 7.
        const int dx = point.x - m_dragPoint.x;
        const int dy = point.y - m_dragPoint.y;
        const PrintToolStep step(dx, dy);
        view->DrawDragRects(sel);
        for (CDrawBase* object : sel)
            object->MoveTo(step.Moved(object->GetPosition()));
        view->DrawDragRects(sel);
        m_dragPoint = m_lastPoint = point;
        if (IsSelectToolCurrent())
            SetToolCursor(ToolCursorSizeAll);
        break;
    }
    case ModeSize:
        for (CDrawBase* object : sel) {
            if (m_nHandle != 0) {
                object->MoveHandleTo(m_nHandle, point, (flags & MK_CONTROL) != 0);
                view->InvalidateObject(object);
            }
        }
        m_dragPoint = m_lastPoint = point;
        if (IsSelectToolCurrent() && !sel.empty())
            SetToolCursor(sel.front()->GetHandleCursor(m_nHandle));
        break;
    case ModeNetSelect:
        // m_lastPoint still holds the end of the previous band here; the base call then advances
        // it, so these two calls must keep their order.
        view->MoveNetRect(PrintToolNormalRect(m_downPoint, m_lastPoint), PrintToolNormalRect(m_downPoint, point));
        PrintDrawTool::OnMouseMove(view, flags, point);
        break;
    default:
        PrintDrawTool::OnMouseMove(view, flags, point);
        break;
    }
}

void PrintSelectTool::OnLButtonUp(PrintDrawObjAdapter* view, unsigned flags, const CPoint& point)
{
    CTablePrintSetup* setup = PrintToolSetupOf(view);
    if (setup && view->IsMouseCaptured()) {
        if (m_nMode == ModeNetSelect) {
            // The band ends at m_lastPoint, where it was last drawn, so the same rectangle is
            // erased. Selecting adds, since a press without Shift has already cleared the
            // selection.
            const CRect band = PrintToolNormalRect(m_downPoint, m_lastPoint);
            view->EraseNetRect(band);
            PrintObjHelper(setup).SelectInRect(band, true);
            view->InvalidateView(false);
        } else if (m_nMode == ModeMove || m_nMode == ModeSize) {
            // A click that moved nothing leaves no empty step in the queue.
            if (m_pPending && point != m_downPoint) {
                for (CDrawBase* object : setup->m_selection) {
                    if (m_nMode == ModeMove)
                        m_pPending->Add(new ZelkorTable::CommandMovestate(object));
                    else
                        m_pPending->Add(new ZelkorTable::CommandSizestate(object, m_nHandle));
                }
                // The objects already stand at their new places, so the macro goes to Add, not
                // Execute. Without release() the reset below would delete a queued command.
                setup->Add(m_pPending.release());
            }
            SetPendingCommand(nullptr);
            view->InvalidateView(true);
        } else if (m_nMode != ModeNone) {
            view->InvalidateView(true);
        }
    }
    m_nMode = ModeNone;
    m_pDragView = nullptr;
    PrintDrawTool::OnLButtonUp(view, flags, point);
}

void PrintSelectTool::OnLButtonDblClk(PrintDrawObjAdapter* view, unsigned flags, const CPoint& point)
{
    CTablePrintSetup* setup = PrintToolSetupOf(view);
    if (!setup)
        return;
    if (!(flags & MK_SHIFT)) {
        if (setup->m_selection.size() == 1)
            view->EditObjectProperties(setup->m_selection.front());
    } else if (CDrawBase* object = setup->ObjectAt(point)) {
        PrintObjHelper(setup).Deselect(object);
        view->InvalidateView(true);
    }
}

void PrintSelectTool::OnCancel()
{
    if (m_pPending) {
        m_pPending->Unexecute();  // the dragged objects go back
        SetPendingCommand(nullptr);
    }
    if (m_pDragView) {
        // The mode and both points still describe the band here, so it is erased before m_nMode is
        // reset.
        if (m_nMode == ModeNetSelect)
            m_pDragView->EraseNetRect(PrintToolNormalRect(m_downPoint, m_lastPoint));
        m_pDragView->InvalidateView(true);
        m_pDragView = nullptr;
    }
    if (m_nMode != ModeNone)
        ReleaseToolCapture();
    m_nMode = ModeNone;
    BackToSelectTool();
}

// --- Scroll tool -------------------------------------------------------------

void PrintRollTool::OnMouseMove(PrintDrawObjAdapter* view, unsigned flags, const CPoint& point)
{
    // The flags must equal MK_LBUTTON, so a move with Shift or Ctrl held does not scroll. A move
    // from (100,80) to (110,75) scrolls by (10,-5).
    if (flags != MK_LBUTTON || !view)
        return;
    SetToolCursor(ToolCursorHand);
    view->ScrollView(point.x - m_lastPoint.x, point.y - m_lastPoint.y, true);
    m_lastPoint = point;
}

void PrintRollTool::OnLButtonUp(PrintDrawObjAdapter* view, unsigned flags, const CPoint& point)
{
    PrintDrawTool::OnLButtonUp(view, flags, point);
    SetToolCursor(ToolCursorArrow);
}

// --- Rectangle family ----------------------------------------------------------

CDrawBase* PrintRectTool::NewObject(const CPoint& point) const
{
    return new CDrawRect(CRect(point.x, point.y, point.x, point.y), m_nShape);
}

void PrintRectTool::OnLButtonDown(PrintDrawObjAdapter* view, unsigned flags, const CPoint& point)
{
    m_downPoint = m_lastPoint = m_dragPoint = point;
    m_nDownFlags = flags;
    CTablePrintSetup* setup = PrintToolSetupOf(view);
    if (!setup)
        return;
    // An object left by a press whose release did not arrive is taken out before its pointer is
    // overwritten.
    AbandonNewObject();
    view->CaptureMouse();
    CDrawBase* object = NewObject(point);
    object->m_nPage = view->GetCurrentPageIndex();
    auto* macro = new ZelkorTable::CommandMacro(CommandName());
    macro->Add(new ZelkorTable::CommandAddObject(setup, object));
    auto* select = new ZelkorTable::CommandSelectObject(setup, false);
    select->AddObject(object);
    macro->Add(select);
    // Executed at once so that the object is in the layout and selected while it is drawn, but not
    // queued until OnLButtonUp knows that the mouse moved.
    macro->Execute();
    SetPendingCommand(macro);
    m_pSetup = setup;
    m_pNewObject = object;
    m_pDragView = view;
    view->InvalidateObject(object);
    // With this mode and handle PrintSelectTool::OnMouseMove stretches the selection, now the new
    // object.
    m_nMode = ModeSize;
    m_nHandle = 5;
}

void PrintRectTool::OnMouseMove(PrintDrawObjAdapter* view, unsigned flags, const CPoint& point)
{
    SetToolCursor(ToolCursorCross);
    PrintSelectTool::OnMouseMove(view, flags, point);
}

void PrintRectTool::OnLButtonUp(PrintDrawObjAdapter* view, unsigned flags, const CPoint& point)
{
    CTablePrintSetup* setup = PrintToolSetupOf(view);
    if (setup && m_pNewObject && setup == m_pSetup) {
        if (point == m_downPoint) {
            // A click draws nothing: the new object goes and the click
            // selects what lies there.
            AbandonNewObject();
            PrintSelectTool::OnLButtonDown(view, flags, point);
        } else {
            if (!setup->m_selection.empty() && m_pPending) {
                // The final size joins creation and selection in the same macro, so one undo
                // removes the whole object.
                m_pPending->Add(new ZelkorTable::CommandSizestate(m_pNewObject, m_nHandle));
                setup->Add(m_pPending.release());
            }
            m_pNewObject = nullptr;
            m_pSetup = nullptr;
        }
    }
    PrintSelectTool::OnLButtonUp(view, flags, point);
}

void PrintRectTool::OnLButtonDblClk(PrintDrawObjAdapter*, unsigned, const CPoint&)
{
    OnCancel();
}

void PrintRectTool::AbandonNewObject()
{
    if (m_pPending && m_pNewObject) {
        // Undoing the creation takes the object out; the command then owns
        // it and frees it with the macro.
        m_pPending->Unexecute();
    }
    SetPendingCommand(nullptr);
    m_pNewObject = nullptr;
    m_pSetup = nullptr;
}

void PrintRectTool::OnCancel()
{
    // Read before AbandonNewObject clears the pointer. Setting ModeNone below keeps
    // PrintSelectTool::OnCancel from releasing the capture a second time.
    const bool drawing = m_pNewObject != nullptr;
    AbandonNewObject();
    if (drawing) {
        ReleaseToolCapture();
        m_nMode = ModeNone;
    }
    PrintSelectTool::OnCancel();
}

// --- Polyline and polygon --------------------------------------------------------

void PrintPolyTool::OnLButtonDown(PrintDrawObjAdapter* view, unsigned flags, const CPoint& point)
{
    m_downPoint = point;
    m_nDownFlags = flags;
    CTablePrintSetup* setup = PrintToolSetupOf(view);
    if (!setup)
        return;
    // A polygon begun in another layout is ended there before a new one starts in this one.
    if (m_pDrawObj && setup != m_pSetup)
        OnCancel();
    if (!m_pDrawObj) {
        // Taken once for the whole polygon: OnLButtonUp does nothing in this tool, so capture and
        // mode last from click to click until Finish.
        view->CaptureMouse();
        auto* poly = new CDrawPoly(CRect(point.x, point.y, point.x, point.y));
        poly->m_nPage = view->GetCurrentPageIndex();
        poly->m_bOpen = GetToolID() == 5;
        auto* macro = new ZelkorTable::CommandMacro("添加对象");
        macro->Add(new ZelkorTable::CommandAddObject(setup, poly));
        auto* select = new ZelkorTable::CommandSelectObject(setup, false);
        select->AddObject(poly);
        macro->Add(select);
        macro->Execute();
        SetPendingCommand(macro);
        m_pDrawObj = poly;
        m_pSetup = setup;
        m_pDragView = view;
        poly->AddPoint(point);
        view->InvalidateObject(poly);
    } else {
        // The moving vertex comes to the click, whether or not a mouse move
        // brought it there.
        m_pDrawObj->MoveHandleTo(m_pDrawObj->GetPointCount(), point);
        // After clicks at A, B, C and A again the last vertex lies on the first; Finish deletes
        // it, and A, B, C remain.
        if (point == m_pDrawObj->GetPoints()[0]) {
            Finish(view);
            return;
        }
    }
    // The moving vertex, one unit to the right so that it is a point of
    // its own, follows the mouse until the next click.
    m_pDrawObj->AddPoint(CPoint(point.x + 1, point.y));
    m_nMode = ModeSize;
    m_nHandle = m_pDrawObj->GetHandleCount();
    m_lastPoint = m_dragPoint = point;
}

void PrintPolyTool::OnMouseMove(PrintDrawObjAdapter* view, unsigned flags, const CPoint& point)
{
    if (m_pDrawObj && (flags & MK_LBUTTON))
        return;
    SetToolCursor(ToolCursorCross);
    PrintSelectTool::OnMouseMove(view, flags, point);
}

void PrintPolyTool::OnLButtonDblClk(PrintDrawObjAdapter* view, unsigned, const CPoint&)
{
    if (m_pDrawObj)
        Finish(view);
    else
        BackToSelectTool();
}

void PrintPolyTool::Finish(PrintDrawObjAdapter* view)
{
    ReleaseToolCapture();
    CDrawPoly* poly = m_pDrawObj;
    // Cleared first, so that an OnCancel during the tool change below would not enter Finish
    // again.
    m_pDrawObj = nullptr;
    m_nMode = ModeNone;
    // The last vertex is always the one that followed the mouse.
    poly->DeleteLastPoint();
    // After a single click one vertex is left here, too few for a line, and the creation is
    // undone.
    if (poly->GetPointCount() >= 2 && m_pPending) {
        m_pSetup->Add(m_pPending.release());
        if (view)
            view->InvalidateObject(poly);
    } else if (m_pPending) {
        m_pPending->Unexecute();  // the polygon goes; the macro frees it
        if (view)
            view->InvalidateView(true);
    }
    // This may free poly, so it comes after the last use of it.
    SetPendingCommand(nullptr);
    m_pSetup = nullptr;
    m_pDragView = nullptr;
    BackToSelectTool();
}

void PrintPolyTool::OnCancel()
{
    // Cancelling keeps what has been drawn: with two or more fixed vertices Finish queues the
    // polygon, whereas PrintRectTool removes its object. Finish leaves no pending macro, so the
    // base call undoes nothing more.
    if (m_pDrawObj)
        Finish(m_pDragView);
    PrintSelectTool::OnCancel();
}

// --- Text ----------------------------------------------------------------------

LogFont DesignTextFont(int height)
{
    LogFont font;
    font.lfHeight = height;
    font.lfWeight = 400;
    font.lfCharSet = 134;
    font.lfOutPrecision = 3;
    font.lfClipPrecision = 2;
    font.lfQuality = 1;
    font.lfPitchAndFamily = 2;
    font.lfFaceName = "宋体";
    return font;
}

// The text area is complete at the press, so the layout executes its macro at once and the release
// has nothing to queue.
void PrintTextTool::OnLButtonDown(PrintDrawObjAdapter* view, unsigned flags, const CPoint& point)
{
    PrintDrawTool::OnLButtonDown(view, flags, point);
    CTablePrintSetup* setup = PrintToolSetupOf(view);
    if (!setup)
        return;
    auto* text = new CDrawText(point, std::string(), DesignTextFont(12));
    text->m_nPage = view->GetCurrentPageIndex();
    auto* macro = new ZelkorTable::CommandMacro("添加对象");
    macro->Add(new ZelkorTable::CommandAddObject(setup, text));
    auto* select = new ZelkorTable::CommandSelectObject(setup, false);
    select->AddObject(text);
    macro->Add(select);
    setup->Execute(macro);
    view->InvalidateObject(text);
    m_nMode = ModeNetSelect;
    m_nHandle = 5;
    m_dragPoint = point;
}

// Returns to the select tool even when the mouse has moved, unlike the base handler. The press
// took no capture, so none is released.
void PrintTextTool::OnLButtonUp(PrintDrawObjAdapter*, unsigned, const CPoint&)
{
    m_nMode = ModeNone;
    BackToSelectTool();
}

} // namespace ZelkorPrint
