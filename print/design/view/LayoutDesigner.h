#pragma once

// What every view that designs a print layout does with the layout, apart
// from where its pages are and how they are painted: the mouse to the
// current tool of kind 0, the keys and the designer's commands (tools
// 40601-40611, delete 40247, refresh 189, alignment 172-182, grid 183/184,
// undo 57643, redo 57644), each change one step of the print setup's undo
// queue, the object dialogs, and the overlay of rubber bands and drag
// outlines (a second call with the same rectangle takes it away, as the
// XOR drawing of the original did).
//
// A view derived from it says where its widget is, maps logical units to
// that widget's pixels (LPtoDP, DPtoLP) and paints the overlay and the
// grid with the helpers below.

#include <functional>
#include <set>
#include <tuple>

#include "platform/ui/qt/CommandTarget.h"
#include "print/design/DrawObjAdapter.h"
#include "print/design/ToolInput.h"

class QMouseEvent;
class QPainter;
class QWidget;

namespace ZelkorPrint {

class LayoutDesigner : public PrintDrawObjAdapter, public ToolInputSink, public CommandTarget {
public:
    // Edits a draw object this build has its own dialog for; false hands it
    // to the drawing-properties and text dialogs.
    using ObjectEditor = std::function<bool(QWidget* parent, CTablePrintSetup* setup, CDrawBase* object)>;

    explicit LayoutDesigner(CTablePrintSetup* setup);
    ~LayoutDesigner() override;
    LayoutDesigner(const LayoutDesigner&) = delete;
    LayoutDesigner& operator=(const LayoutDesigner&) = delete;

    // The widget the layout is shown and edited in.
    virtual QWidget* GetWidget() const = 0;
    void SetObjectEditor(ObjectEditor editor) { m_editor = std::move(editor); }
    bool IsGridShown() const { return m_bShowGrid; }
    int GetGridSize() const { return m_nGridSize; }
    // Ends what a tool is doing (a drag, a polygon): before the window goes.
    void CancelTool();
    // The keys every designer knows: arrows nudge, Delete and X delete, A
    // selects all (not on auto-repeat), Y redoes, Z undoes, Escape ends the
    // tool's drag; the others do nothing.
    virtual void OnKeyDown(int key, bool autoRepeat);

    // PrintDrawObjAdapter
    QWidget* CaptureMouse() override;
    bool IsMouseCaptured() override { return m_bCaptured; }
    void InvalidateObject(CDrawBase* object) override;
    void DrawObjectDragRect(CDrawBase* object) override;
    void DrawDragRects(const std::list<CDrawBase*>& objects) override;
    void InvalidateView(bool erase) override;
    void DrawNetRect(const CRect& rect) override;
    void MoveNetRect(const CRect& oldRect, const CRect& newRect) override;
    void EraseNetRect(const CRect& rect) override;
    void EditObjectProperties(CDrawBase* object) override;
    using PrintDrawObjAdapter::LPtoDP;
    using PrintDrawObjAdapter::DPtoLP;
    // Corner by corner.
    void LPtoDP(CRect& rect) override;
    void DPtoLP(CRect& rect) override;
    void RedrawView() override;
    CTablePrintSetup* GetPrintSetup() override { return m_pSetup; }

    // ToolInputSink
    void ReleaseCapture() override;
    void SetCursor(int cursor) override;

    // The overlay rectangles now shown (logical units), for tests.
    const std::multiset<std::tuple<int, int, int, int>>& Overlay() const { return m_overlay; }

protected:
    // The page in logical units, which 176 and 177 centre objects on.
    virtual CRect PageRectLogical() const = 0;
    // The largest shown page in pixels, for the grid dialog; empty: none.
    virtual CSize GridPageSize() const = 0;
    // A mouse event of the widget to the current tool.
    void OnMouse(QMouseEvent* event);
    // A key or command that edits while a drag or a polygon is under way
    // ends it first: it would act on an object not yet in the undo queue.
    void EndDragForEdit();
    void PaintOverlay(QPainter& painter);
    // Grid lines every grid size from the centre of the page (pixels),
    // deflated by 2, in the pen the painter has.
    void PaintGrid(QPainter& painter, const CRect& page) const;

    CTablePrintSetup* m_pSetup;
    bool m_bShowGrid = false;
    int m_nGridSize = 60;
    int m_nBaseGridSize = 60;

private:
    void AddCommands();
    // An outline drawn a second time is taken away.
    void FlipOverlay(const CRect& rect);
    void ToggleOverlay(const CRect& rect);
    void OnGridSize();

    ToolInputSink* m_pPreviousSink = nullptr;
    ObjectEditor m_editor;
    bool m_bCaptured = false;
    std::multiset<std::tuple<int, int, int, int>> m_overlay;
};

} // namespace ZelkorPrint
