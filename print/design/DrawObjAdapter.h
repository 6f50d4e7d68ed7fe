#pragma once

// What the draw tools and the designer commands need of the window that
// shows a print layout: mouse capture, invalidation, the focus rectangle of
// a rubber band, coordinate conversion between logical units (1/360 inch)
// and window pixels, the property dialogs of objects, and the layout itself.
// The order of the operations is part of the contract with the designer
// views of both builds.

#include <list>

#include "platform/types/Geometry.h"

class CDrawBase;
class CTablePrintSetup;
class QWidget;

class DrawObjAdapter {
public:
    virtual ~DrawObjAdapter() = default;
    // Captures the mouse for the view; the window that held it before.
    virtual QWidget* CaptureMouse() = 0;
    virtual bool IsMouseCaptured() = 0;
    // A null object does nothing.
    virtual void InvalidateObject(CDrawBase* object) = 0;
    // The object's drag outline at its position; drawn so that a second call
    // takes it away again.
    virtual void DrawObjectDragRect(CDrawBase* object) = 0;
    // The drag outlines of all the objects, as DrawObjectDragRect of each
    // in turn draws them; a view may draw them in one go. A drag takes
    // every outline away, moves the objects and draws them all again: the
    // outlines cancel out as they do object by object.
    virtual void DrawDragRects(const std::list<CDrawBase*>& objects)
    {
        for (CDrawBase* object : objects)
            DrawObjectDragRect(object);
    }
    virtual void InvalidateView(bool erase) = 0;
    virtual void ScrollView(int dx, int dy, bool doScroll) = 0;
    // Rubber band: drawn, moved (old taken away, new drawn) and erased.
    virtual void DrawNetRect(const CRect& rect) = 0;
    virtual void MoveNetRect(const CRect& oldRect, const CRect& newRect) = 0;
    virtual void EraseNetRect(const CRect& rect) = 0;
    virtual void EditObjectProperties(CDrawBase* object) = 0;
    virtual void LPtoDP(CPoint& point) = 0;
    virtual void LPtoDP(CRect& rect) = 0;
    virtual void DPtoLP(CRect& rect) = 0;
    virtual void DPtoLP(CPoint& point) = 0;
    virtual void RedrawView() = 0;

protected:
    DrawObjAdapter() = default;
    DrawObjAdapter(const DrawObjAdapter&) = default;
    DrawObjAdapter& operator=(const DrawObjAdapter&) = default;
};

namespace ZelkorPrint {

class PrintDrawObjAdapter : public DrawObjAdapter {
public:
    // The layout of the shown table; null when there is none.
    virtual CTablePrintSetup* GetPrintSetup() = 0;
    // The page shown, from 0: the page new objects belong to.
    virtual int GetCurrentPageIndex() = 0;
};

} // namespace ZelkorPrint
