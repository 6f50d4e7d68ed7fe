#pragma once

// The free shapes of a print layout. A draw object has a box in table units
// (1/360 inch), a pen and a brush, and may be bound to the table: it then
// keeps its distance to one of six anchor points of the table's printed
// rectangle and follows the table (CalcDistance / AdjustPosition).
//
// Bind positions: 0 top left, 1 top centre, 2 top right (the object's
// bottom edge on the table's top edge), 3 bottom left, 4 bottom centre,
// 5 bottom right (its top edge on the table's bottom edge).
//
// Hosts derive their own objects from CDrawBase; the order of the virtual
// operations is part of that contract.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gdi/GdiObjects.h"
#include "platform/types/Geometry.h"
#include "table/GrivaneExport.h"
#include "table/print/AffineTransform.h"

class CDC;
class CTablePrintSetup;

class GRIVANE_API CDrawBase {
public:
    // On which pages an object is printed. Any other non-zero value prints
    // on every page.
    enum BindPage { OwnPage = 0, EveryPage = 1, LastPage = 2 };
    // Cursors for the designer's handles.
    enum Cursor { CursorArrow, CursorSizeNWSE, CursorSizeNS, CursorSizeNESW, CursorSizeWE, CursorSizeAll };

    CDrawBase() = default;
    explicit CDrawBase(const CRect& position) : m_position(position) {}
    virtual ~CDrawBase() = default;

    // A copy without owner and with its position marked not valid; null for
    // objects that cannot be copied.
    virtual CDrawBase* Clone() const;
    virtual const char* GetTypeID() const { return _typeID; }
    virtual std::string GetText() const { return {}; }
    virtual void SetDealText(const std::string&) {}
    virtual int GetHandleCount() const { return 8; }
    virtual CPoint GetHandle(int handle) const;
    virtual int GetHandleCursor(int handle) const;
    virtual void SetLineColor(COLORREF color);
    virtual void SetFillColor(COLORREF color);
    virtual void AdjustSizeByScale(const AffineTransform& scale);
    virtual bool Intersects(const CRect& rect) const;
    virtual void Draw(CDC*) {}
    // Inverts the handles when state is 1 or 2.
    virtual void DrawTracker(CDC* dc, int state) const;
    virtual void DrawDragRect(CDC* dc, const CRect& rect) const;
    // Selected: the handle under the point (0 for none); else 1 inside the box.
    virtual int HitTest(CPoint point, bool selected) const;
    virtual void MoveTo(const CRect& position);
    virtual void MoveHandleTo(int handle, CPoint point, bool constrain = false);

    CRect GetHandleRect(int handle) const;

    const CRect& GetPosition() const { return m_position; }
    void SetPosition(const CRect& position) { m_position = position; }
    void SetLogPen(const LOGPEN& pen) { m_logpen = pen; }
    const LOGPEN& GetLogPen() const { return m_logpen; }
    void SetLogBrush(const LOGBRUSH& brush) { m_logbrush = brush; }
    const LOGBRUSH& GetLogBrush() const { return m_logbrush; }
    void SetPenOn(bool on) { m_bPen = on; }
    bool IsPenOn() const { return m_bPen; }
    void SetAreaGraph(int fill) { m_bBrush = fill != 0; }
    bool IsAreaGraph() const { return m_bBrush; }

    void SetBindPosition(int position) { m_nBindPosition = position; }
    int GetBindPosition() const { return m_nBindPosition; }
    std::string GetBindState() const;
    // The five named positions "centertop" to "rightbottom" give 1 to 5;
    // every other text (also "topleft") gives 0.
    void PutBindState(const std::string& state);
    void SetBindToTable(bool bound) { m_bBindToTable = bound; }
    bool IsBindToTable() const { return m_bBindToTable; }
    void SetBindPage(int page) { m_nBindPage = page; }
    int GetBindPage() const { return m_nBindPage; }
    CPoint GetDistanceToTable() const { return m_DistanceToTable; }
    void SetDistanceToTable(CPoint distance) { m_DistanceToTable = distance; }
    bool IsPositionValid() const { return m_bPositionValid; }
    void SetPostionInvalid() { m_bPositionValid = false; }
    void CalcDistance();
    void AdjustPosition();

    CTablePrintSetup* GetOwner() const { return m_pOwner; }
    void SetOwner(CTablePrintSetup* owner) { m_pOwner = owner; }
    // Marks the owner layout modified.
    void SetModified();

    // Which measures follow a paper change: 1 horizontal positions and
    // widths, 2 vertical ones, 4 font height by the horizontal factor, 8 by
    // the vertical one.
    static std::uint32_t m_sizeOption;
    static const char* const _typeID;

    // The page (from 0) an object of bind page OwnPage belongs to.
    int m_nPage = 0;

protected:
    CDrawBase(const CDrawBase&) = default;
    CDrawBase& operator=(const CDrawBase&) = default;
    // Selects the object's pen and brush; hands back what was selected.
    void SelectTools(CDC* dc, CPen* oldPen, CBrush* oldBrush) const;
    // Part of a clone: no owner, position not valid.
    void DetachCopy();

    bool m_bPen = true;
    LOGPEN m_logpen{static_cast<unsigned>(PS_INSIDEFRAME), CPoint(1, 1), 0};
    bool m_bBrush = true;
    LOGBRUSH m_logbrush{BS_SOLID, RGB(192, 192, 192), 0};
    int m_nBindPosition = 0;
    bool m_bBindToTable = false;
    int m_nBindPage = OwnPage;
    CRect m_position;
    bool m_bPositionValid = false;
    CPoint m_DistanceToTable;
    CTablePrintSetup* m_pOwner = nullptr;
};
