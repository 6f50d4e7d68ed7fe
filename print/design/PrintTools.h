#pragma once

// The print designer's tools: select (also moves and resizes), scroll,
// rectangle family, polyline and polygon, text. Every change they make is
// one step in the layout's undo queue; a drag builds its step while the
// button is down and queues it when the button comes up.

#include <memory>

#include "print/design/DrawTool.h"
#include "platform/types/LogFont.h"
#include "table/print/DrawRect.h"

class CDrawBase;
class CDrawPoly;
class CTablePrintSetup;

namespace ZelkorTable {
class CommandMacro;
}

namespace ZelkorPrint {

// The font of new text areas: "宋体" of the given height (points, or a
// negative character height), normal weight, GB2312 character set.
LogFont DesignTextFont(int height);

class PrintDrawTool : public IDrawTool {
public:
    enum Mode { ModeNone = 0, ModeNetSelect = 1, ModeMove = 2, ModeSize = 3 };

    PrintDrawTool();
    ~PrintDrawTool() override;
    void OnLButtonDown(PrintDrawObjAdapter* view, unsigned flags, const CPoint& point) override;
    void OnLButtonDblClk(PrintDrawObjAdapter* view, unsigned flags, const CPoint& point) override;
    void OnLButtonUp(PrintDrawObjAdapter* view, unsigned flags, const CPoint& point) override;
    void OnMouseMove(PrintDrawObjAdapter* view, unsigned flags, const CPoint& point) override;
    void OnCancel() override;

    int GetMode() const { return m_nMode; }
    const ZelkorTable::CommandMacro* GetPendingCommand() const { return m_pPending.get(); }

protected:
    // Replacing the pending command deletes the one before.
    void SetPendingCommand(ZelkorTable::CommandMacro* command);

    CPoint m_downPoint;
    unsigned m_nDownFlags = 0;
    CPoint m_lastPoint;
    int m_nMode = ModeNone;
    int m_nHandle = 0;
    CPoint m_dragPoint;
    std::unique_ptr<ZelkorTable::CommandMacro> m_pPending;
};

class PrintSelectTool : public PrintDrawTool {
public:
    void OnLButtonDown(PrintDrawObjAdapter* view, unsigned flags, const CPoint& point) override;
    void OnLButtonDblClk(PrintDrawObjAdapter* view, unsigned flags, const CPoint& point) override;
    void OnLButtonUp(PrintDrawObjAdapter* view, unsigned flags, const CPoint& point) override;
    void OnMouseMove(PrintDrawObjAdapter* view, unsigned flags, const CPoint& point) override;
    // A drag in progress is taken back: moved objects return, the rubber
    // band goes; nothing is queued.
    void OnCancel() override;

protected:
    // The view of a drag in progress, for taking it back on cancel.
    PrintDrawObjAdapter* m_pDragView = nullptr;

private:
    bool IsSelectToolCurrent() const;
};

class PrintRollTool : public PrintDrawTool {
public:
    void OnLButtonUp(PrintDrawObjAdapter* view, unsigned flags, const CPoint& point) override;
    void OnMouseMove(PrintDrawObjAdapter* view, unsigned flags, const CPoint& point) override;
};

// Rectangles, rounded rectangles, ellipses and lines; the barcode tool
// makes its own object through NewObject.
class PrintRectTool : public PrintSelectTool {
public:
    explicit PrintRectTool(CDrawRect::Shape shape = CDrawRect::rectangle) : m_nShape(shape) {}
    void OnLButtonDown(PrintDrawObjAdapter* view, unsigned flags, const CPoint& point) override;
    void OnLButtonDblClk(PrintDrawObjAdapter* view, unsigned flags, const CPoint& point) override;
    void OnLButtonUp(PrintDrawObjAdapter* view, unsigned flags, const CPoint& point) override;
    void OnMouseMove(PrintDrawObjAdapter* view, unsigned flags, const CPoint& point) override;
    // An object being drawn is taken away again.
    void OnCancel() override;

protected:
    virtual CDrawBase* NewObject(const CPoint& point) const;
    virtual const char* CommandName() const { return "添加对象"; }

private:
    void AbandonNewObject();

    CDrawRect::Shape m_nShape;
    CTablePrintSetup* m_pSetup = nullptr;
    CDrawBase* m_pNewObject = nullptr;
};

// Identifier 5 draws an open polyline, 6 a closed polygon. A click adds a
// vertex; clicking the first vertex, a double click, Escape or another tool
// ends it.
class PrintPolyTool : public PrintSelectTool {
public:
    void OnLButtonDown(PrintDrawObjAdapter* view, unsigned flags, const CPoint& point) override;
    void OnLButtonDblClk(PrintDrawObjAdapter* view, unsigned flags, const CPoint& point) override;
    void OnLButtonUp(PrintDrawObjAdapter*, unsigned, const CPoint&) override {}
    void OnMouseMove(PrintDrawObjAdapter* view, unsigned flags, const CPoint& point) override;
    void OnCancel() override;

    const CDrawPoly* GetDrawObject() const { return m_pDrawObj; }

private:
    void Finish(PrintDrawObjAdapter* view);

    CDrawPoly* m_pDrawObj = nullptr;
    CTablePrintSetup* m_pSetup = nullptr;
};

class PrintTextTool : public PrintDrawTool {
public:
    void OnLButtonDown(PrintDrawObjAdapter* view, unsigned flags, const CPoint& point) override;
    void OnLButtonDblClk(PrintDrawObjAdapter*, unsigned, const CPoint&) override {}
    void OnLButtonUp(PrintDrawObjAdapter* view, unsigned flags, const CPoint& point) override;
    void OnMouseMove(PrintDrawObjAdapter*, unsigned, const CPoint&) override {}
};

} // namespace ZelkorPrint
