#pragma once

// The surface on which a print layout is designed, for both builds' design
// windows: one page of a table at 96 pixels per inch, its draw objects and
// the handles of the selection; the mouse goes to the current tool of kind
// 0, the keys and the designer's commands (tools 40601-40611, delete 40247,
// refresh 189, alignment 172-182, grid 183/184, undo 57643, redo 57644)
// act on the layout, every change one step of its undo queue. What the
// page shows besides the objects (the table as it prints) comes from the
// owner's page painter.
//
// Rubber bands and drag outlines are an overlay: a second call with the
// same rectangle takes it away, as the XOR drawing of the original did.

#include <functional>
#include <memory>
#include <set>
#include <tuple>

#include "platform/ui/qt/CommandTarget.h"
#include "print/design/DrawObjAdapter.h"
#include "print/design/ToolInput.h"

class CDC;
class QWidget;

namespace ZelkorPrint {

class LayoutDesignCanvas : public PrintDrawObjAdapter, public ToolInputSink, public CommandTarget {
public:
    // Draws the page (from 0) in logical units, before the objects.
    using PagePainter = std::function<void(CDC& dc, int page)>;
    // Edits a draw object this build has its own dialog for; false hands it
    // to the drawing-properties and text dialogs.
    using ObjectEditor = std::function<bool(QWidget* parent, CTablePrintSetup* setup, CDrawBase* object)>;

    LayoutDesignCanvas(CTablePrintSetup* setup, QWidget* parent = nullptr);
    ~LayoutDesignCanvas() override;
    LayoutDesignCanvas(const LayoutDesignCanvas&) = delete;
    LayoutDesignCanvas& operator=(const LayoutDesignCanvas&) = delete;

    QWidget* GetWidget() const;
    // The page in logical units (its size) and the pages to go through.
    void SetPageSize(const CSize& size);
    void SetPageCount(int pages);
    void SetPage(int page);
    int GetPage() const { return m_nPage; }
    int GetPageCount() const { return m_nPageCount; }
    void SetPagePainter(PagePainter painter) { m_painter = std::move(painter); }
    void SetObjectEditor(ObjectEditor editor) { m_editor = std::move(editor); }
    // The page's top-left corner in the widget, pixels.
    CPoint GetPageOrigin() const { return m_origin; }

    // The page's scale on the screen: num/den of 96 pixels per inch.
    void SetZoom(int num, int den);
    int GetZoomNum() const { return m_nZoomNum; }
    int GetZoomDen() const { return m_nZoomDen; }

    bool IsGridShown() const { return m_bShowGrid; }
    int GetGridSize() const { return m_nGridSize; }
    // Ends what a tool is doing (a drag, a polygon): before the window goes.
    void CancelTool();
    virtual void OnKeyDown(int key, bool autoRepeat);

    // PrintDrawObjAdapter
    QWidget* CaptureMouse() override;
    bool IsMouseCaptured() override { return m_bCaptured; }
    void InvalidateObject(CDrawBase* object) override;
    void DrawObjectDragRect(CDrawBase* object) override;
    void InvalidateView(bool erase) override;
    void ScrollView(int dx, int dy, bool doScroll) override;
    void DrawNetRect(const CRect& rect) override;
    void MoveNetRect(const CRect& oldRect, const CRect& newRect) override;
    void EraseNetRect(const CRect& rect) override;
    void EditObjectProperties(CDrawBase* object) override;
    void LPtoDP(CPoint& point) override;
    void LPtoDP(CRect& rect) override;
    void DPtoLP(CRect& rect) override;
    void DPtoLP(CPoint& point) override;
    void RedrawView() override;
    CTablePrintSetup* GetPrintSetup() override { return m_pSetup; }
    int GetCurrentPageIndex() override { return m_nPage; }

    // ToolInputSink
    void ReleaseCapture() override;
    void SetCursor(int cursor) override;

    // The overlay rectangles now shown (logical units), for tests.
    const std::multiset<std::tuple<int, int, int, int>>& Overlay() const { return m_overlay; }

    struct Surface;

protected:
    // Ends a drag or a polygon under way before an edit command.
    void EndDragForEdit();

private:
    void AddCommands();
    void ToggleOverlay(const CRect& rect);
    void Paint(QWidget& widget);
    void OnGridSize();
    CRect PageRectLogical() const;
    int Scale(int logical) const;
    int Unscale(int pixels) const;

    CTablePrintSetup* m_pSetup;
    std::unique_ptr<Surface> m_pSurface;
    ToolInputSink* m_pPreviousSink = nullptr;
    PagePainter m_painter;
    ObjectEditor m_editor;
    CSize m_pageSize{2976, 4209};  // A4 in 1/360 inch
    CPoint m_origin{20, 20};
    int m_nPage = 0;
    int m_nPageCount = 1;
    bool m_bCaptured = false;
    bool m_bShowGrid = false;
    int m_nGridSize = 60;
    int m_nBaseGridSize = 60;
    int m_nZoomNum = 1;
    int m_nZoomDen = 1;
    std::multiset<std::tuple<int, int, int, int>> m_overlay;
};

} // namespace ZelkorPrint
