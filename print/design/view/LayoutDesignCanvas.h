#pragma once

// A design surface of its own: one page of a layout at 96 pixels per inch
// (or the zoom set), its draw objects and the handles of the selection,
// designed as every designer does (LayoutDesigner), with "上一页" 58115 and
// "下一页" 58114. What the page shows besides the objects (the table as it
// prints) comes from the owner's page painter.

#include <functional>
#include <memory>

#include "print/design/view/LayoutDesigner.h"

class CDC;
class QWidget;

namespace ZelkorPrint {

class LayoutDesignCanvas : public LayoutDesigner {
public:
    // Draws the page (from 0) in logical units, before the objects.
    using PagePainter = std::function<void(CDC& dc, int page)>;

    LayoutDesignCanvas(CTablePrintSetup* setup, QWidget* parent = nullptr);
    ~LayoutDesignCanvas() override;

    QWidget* GetWidget() const override;
    // The page in logical units (its size) and the pages to go through.
    void SetPageSize(const CSize& size);
    void SetPageCount(int pages);
    void SetPage(int page);
    int GetPage() const { return m_nPage; }
    int GetPageCount() const { return m_nPageCount; }
    void SetPagePainter(PagePainter painter) { m_painter = std::move(painter); }
    // The page's top-left corner in the widget, pixels.
    CPoint GetPageOrigin() const { return m_origin; }

    // The page's scale on the screen: num/den of 96 pixels per inch.
    void SetZoom(int num, int den);
    int GetZoomNum() const { return m_nZoomNum; }
    int GetZoomDen() const { return m_nZoomDen; }

    // Page Up and Page Down go a tenth of the pages; the rest as every
    // designer.
    void OnKeyDown(int key, bool autoRepeat) override;

    // PrintDrawObjAdapter
    void ScrollView(int dx, int dy, bool doScroll) override;
    using LayoutDesigner::LPtoDP;
    using LayoutDesigner::DPtoLP;
    void LPtoDP(CPoint& point) override;
    void DPtoLP(CPoint& point) override;
    int GetCurrentPageIndex() override { return m_nPage; }

    struct Surface;

protected:
    CRect PageRectLogical() const override;
    CSize GridPageSize() const override;

private:
    void Paint(QWidget& widget);
    int Scale(int logical) const;
    int Unscale(int pixels) const;

    std::unique_ptr<Surface> m_pSurface;
    PagePainter m_painter;
    CSize m_pageSize{2976, 4209};  // A4 in 1/360 inch
    CPoint m_origin{20, 20};
    int m_nPage = 0;
    int m_nPageCount = 1;
    int m_nZoomNum = 1;
    int m_nZoomDen = 1;
};

} // namespace ZelkorPrint
