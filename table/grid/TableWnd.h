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
class COleDataSource;
class COleDropSource;
class COleDropTarget;
class IOleDragDrop;
class QEvent;
class QWidget;
class TableWndTableEventListener;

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

    // Listens to the table from now on; the Return anchor starts at its
    // focus cell.
    void SetTable(CTable* table);
    CTable* GetTable() const { return m_pTable; }
    virtual void Init() { InitForDisp(); }
    void InitForDisp();
    void Freeze();
    // While held, the window shows its table as it was drawn when the hold
    // began, however often it paints: a command that empties the tables or
    // passes other units through them (with a dialog of its own over the
    // window) would otherwise show that. Releasing draws the table again.
    void HoldPicture(bool hold);
    bool IsPictureHeld() const;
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

    // --- Focus, keys and scrolling -------------------------------------------
    // Moves the focus cell (clamped, to its merge origin) and tells the owner
    // (notification 1); the selection stays. Nothing on an empty table.
    void SetFocusCell(CPoint cell);
    // flags: MK_SHIFT and MK_CONTROL.
    void MoveFocusCell(unsigned key, unsigned flags);
    void EnsureVisibleByScroll();
    void OnChooseAll();
    int GetTabOrder() const { return m_nTabOrder; }
    void SetTabOrder(int order);
    static int GetAutoCycle() { return m_bAutoCycle; }
    static void SetAutoCycle(int cycle) { m_bAutoCycle = cycle; }
    CPoint GetLButtonDownPoint() const { return m_ptLButtonDown; }
    int GetMouseState() const { return m_nMouseState; }
    void WhenInsertOneRow(int row);
    void WhenDeleteOneRow(int row);
    void WhenInsertOneCol(int col);
    void WhenDeleteOneCol(int col);

    // --- Messages (what the widget's events become) ------------------------------
    // The window's widget hands its events here first; true when one was taken.
    bool DispatchEvent(QEvent* event);
    // Scroll codes SB_LINELEFT (0) to SB_LEFT (6); pos for the thumb codes.
    virtual void OnHScroll(int code, int pos = 0);
    virtual void OnVScroll(int code, int pos = 0);
    virtual bool OnSetCursor();
    // flags: MK_* of the buttons and keys held; points in client pixels.
    virtual void OnLButtonDown(unsigned flags, CPoint point);
    virtual void OnMouseMove(unsigned flags, CPoint point);
    virtual void OnLButtonUp(unsigned flags, CPoint point);
    virtual void OnLButtonDblClk(unsigned flags, CPoint point);
    virtual void OnRButtonDown(unsigned flags, CPoint point);
    // flags: MK_SHIFT and MK_CONTROL held.
    virtual void OnKeyDown(unsigned key, unsigned repeat, unsigned flags);
    // A typed character (UTF-16 unit) and one committed by an input method.
    virtual void OnChar(unsigned ch, unsigned repeat, unsigned flags);
    virtual long OnImeChar(unsigned ch);
    virtual bool OnMouseWheel(unsigned flags, int delta, CPoint point);
    // point in screen pixels.
    virtual void OnContextMenu(CPoint point);

    // --- Drag and drop (TableWndDragDrop.cpp) --------------------------------
    // Owned; the previous one is freed unless it is the same object.
    void SetOleDragDrop(IOleDragDrop* dragDrop);
    IOleDragDrop* GetOleDragDrop() const { return m_pOleDragDrop.get(); }
    void SetOleDropTarget(COleDropTarget* target);
    COleDropTarget* GetOleDropTarget() const { return m_pDropTarget.get(); }
    void SetOleDataSource(COleDataSource* source);
    COleDataSource* GetOleDataSource() const { return m_pDataSource.get(); }
    void SetOleDropSource(COleDropSource* source);
    COleDropSource* GetOleDropSource() const { return m_pDropSource.get(); }
    void EnableOleDrag(bool on) { m_bOleDrag = on; }
    void EnableOleDrop(bool on) { m_bOleDrop = on; }
    bool CanOleDrag() const { return m_bOleDrag; }
    bool CanOleDrop() const { return m_bOleDrop; }
    // The drop messages 3000 to 3004: wParam is the COleDropInfo.
    virtual long OnDragEnter(std::uintptr_t wParam, std::intptr_t lParam);
    virtual long OnDragOver(std::uintptr_t wParam, std::intptr_t lParam);
    virtual long OnDrop(std::uintptr_t wParam, std::intptr_t lParam);
    virtual long OnDropEx(std::uintptr_t wParam, std::intptr_t lParam);
    virtual long OnDragLeave(std::uintptr_t wParam, std::intptr_t lParam);
    // Non-zero when the handler started a drag of the cell.
    virtual int OnBeginDrag(int row, int col, int a, int b);

protected:
    // WM_CREATE: after the widget exists; -1 makes Create fail.
    virtual int OnCreate() { return 0; }
    // True when the host took the click (double click) over.
    virtual bool ProcessClickOnCell();
    virtual bool ProcessDblClkOnCell();
    // A selection dragged from one cell to another; the host moves it.
    virtual void ProcessMovingCell(CPoint /*from*/, CPoint /*to*/) {}
    virtual void AutoFillRect(CRect /*source*/, CRect /*target*/) {}
    virtual void GetNextActiveCellByReturn(unsigned direction, CPoint& cell);
    virtual void GetNextActiveCellByKey(unsigned key, unsigned flags, CPoint& cell);

    void MouseMoveTest(CPoint point);
    void OnChooseRow();
    void OnChooseCol();
    void SetLastVKey(unsigned key) { m_wLastVKey = static_cast<std::uint16_t>(key); }
    bool ScrollWhenNotInSameQuadrant(CPoint last, CPoint now);
    // The whole window is painted again.
    void Repaint();
    bool HasCells() const;
    CPoint m_ptReturnAnchor{0, 0};

    void CalcTopLeft();
    void CalcFreezedZ();
    void CalcHPage();
    void CalcVPage();
    bool GetCellsInQuadrant(int quadrant, CRect* cells) const;
    int GetOffsetX(int quadrant) const;
    int GetOffsetY(int quadrant) const;
    // Both scroll offsets of the quadrant, in window-logical units.
    void GetOffsetSizeInQuadrant(int quadrant, CSize& offset) const;
    void DrawInQuadrant(int quadrant, CRect rect, CDC* dc);
    void Draw(CRect rect, CDC* dc);
    void InvalidateRectOnCells(int quadrant, CRect& cells);

private:
    friend class TableWndTableEventListener;
    void OnWindowDestroyed();
    void ShowDragFrame(const CRect* cells);
    int SendCellMove(int code, CPoint cell, unsigned key, unsigned direction);
    void ScrollH(int code, int times);
    void ScrollV(int code, int times);

    CSize ClientSize() const;
    // Whole columns (rows) the scrolling quadrant shows (at least one), from
    // the logical corners of the client area and of the frozen boundary.
    int CountHPage(CPoint clientCorner, CPoint boundary) const;
    int CountVPage(CPoint clientCorner, CPoint boundary) const;
    // The window's conversion context, put back to a fresh context's state
    // and prepared by OnPrepareDC.
    const CDC& ConversionDC() const;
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
    // Drag and drop.
    std::unique_ptr<IOleDragDrop> m_pOleDragDrop;
    std::unique_ptr<COleDropTarget> m_pDropTarget;
    std::unique_ptr<COleDataSource> m_pDataSource;
    std::unique_ptr<COleDropSource> m_pDropSource;
    bool m_bOleDrag = false;
    bool m_bOleDrop = false;
    // Mouse and keys (TableWndMouse.cpp).
    int m_nMouseState = 8;
    std::uint16_t m_wLastVKey = 0;
    int m_nTabOrder = 1;
    bool m_bCaptured = false;
    CPoint m_ptLastMouse{0, 0};      // table coordinates
    CPoint m_ptLButtonDown{0, 0};    // device
    CPoint m_ptLButtonDownLogic{0, 0};
    CPoint m_ptDragAnchor{0, 0};     // cell
    CRect m_rcFillSource{0, 0, 0, 0};
    int m_nStartWidth = 0;
    int m_nStartHeight = 0;
    int m_nBoundary = -1;            // the column or row on a boundary
    int m_nHeader = -1;              // the column or row under a header
    std::unique_ptr<TableWndTableEventListener> m_pListener;
    bool m_bListening = false;
    static int m_bAutoCycle;

    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};
