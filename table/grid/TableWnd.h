#pragma once

// The window that shows one table: column headers on top, row headers on
// the left, the cells, the selection with its focus cell and fill handle,
// and the frozen panes. Window-logical units are 1/360 inch at zoom 1, with
// (0, 0) at the top-left of the cell area. Quadrant 1 is the frozen corner,
// 2 the frozen rows over the scrolling columns, 3 the frozen columns beside
// the scrolling rows, 4 the scrolling area. The table is the host's.

#include <memory>

#include "platform/types/Color.h"
#include "platform/types/Geometry.h"
#include "table/editor/GrivaneUiExport.h"
#include "table/grid/TableDrawInfo.h"

class CDC;
class CTable;
class QWidget;

class GRIVANE_UI_API CTableWnd {
public:
    struct ScrollRange {
        int min = 0;
        int max = 0;
        int pos = 0;
        bool enabled = false;
    };

    CTableWnd();
    virtual ~CTableWnd();
    CTableWnd(const CTableWnd&) = delete;
    CTableWnd& operator=(const CTableWnd&) = delete;

    // Creates the window as a child of the parent with the control ID.
    [[nodiscard]] bool Create(QWidget* parent, unsigned id);
    QWidget* GetWindow() const;

    void SetTable(CTable* table) { m_pTable = table; }
    CTable* GetTable() const { return m_pTable; }
    virtual void Init() { InitForDisp(); }
    void InitForDisp();
    void Freeze();
    // Show or hide the header bands; the previous state.
    bool ShowTopRow(bool show);
    bool ShowLeftCol(bool show);
    void SetBackColor(COLORREF color) { m_BackColor = color; }
    void EnableDisplayRules(bool on) { m_bDisplayRules = on; }
    void SetDrawingOffset(CSize offset) { m_DrawingOffset = offset; }
    CSize GetDrawingOffset() const { return m_DrawingOffset; }

    const TABLE_DRAW_INFO& GetDrawInfo() const { return m_Info; }
    ScrollRange GetVScroll() const { return m_VScroll; }
    ScrollRange GetHScroll() const { return m_HScroll; }

    // Device and window-logical units through a prepared screen context.
    void Tbl_DPtoLP(CPoint* point) const;
    void Tbl_DPtoLP(CRect* rect) const;
    void Tbl_LPtoDP(CPoint* point) const;
    void Tbl_LPtoDP(CRect* rect) const;
    CPoint PtToLogic(CPoint device) const;
    CPoint PtToScreen(CPoint table) const;
    void RectToScreen(CRect* rect) const;

    // The screen mapping (or the print mapping on a printing context).
    virtual void OnPrepareDC(CDC* dc);
    // Paints the device rectangle of the context, prepared by OnPrepareDC.
    virtual void OnDraw(CDC* dc, CRect paint);

    static bool IsRectIntersect(const CRect& a, const CRect& b);

    // Repaint the cells' rectangles in every quadrant they show in, grown by
    // 4 pixels for the selection frame.
    void InvalidateRectOnCells(CRect cells);
    // The whole merge of the cell.
    void InvalidateBoxOnCell(CPoint cell);
    void InvalidateSelArea();

protected:
    void CalcTopLeft();
    void CalcFreezedZ();
    void CalcHPage();
    void CalcVPage();
    bool GetCellsInQuadrant(int quadrant, CRect* cells) const;
    int GetOffsetX(int quadrant) const;
    int GetOffsetY(int quadrant) const;
    void DrawInQuadrant(int quadrant, CRect rect, CDC* dc);
    void Draw(CRect rect, CDC* dc);
    void InvalidateRectOnCells(int quadrant, CRect& cells);

private:
    CSize ClientSize() const;
    // Logical and device units of the screen mapping.
    CPoint ToLogical(CPoint device) const;
    CPoint ToDevice(CPoint logical) const;
    bool HasFrozenCols() const;
    bool HasFrozenRows() const;

    TABLE_DRAW_INFO m_Info;
    CTable* m_pTable = nullptr;
    COLORREF m_BackColor = RGB(255, 255, 255);
    bool m_bDisplayRules = true;
    CSize m_DrawingOffset{0, 0};
    ScrollRange m_VScroll;
    ScrollRange m_HScroll;
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};
