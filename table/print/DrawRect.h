#pragma once

// Rectangles, rounded rectangles, ellipses and lines of a print layout. A
// line runs from its box's top-left to its bottom-right corner.

#include "table/print/DrawBase.h"

class GRIVANE_API CDrawRect : public CDrawBase {
public:
    enum Shape { rectangle = 0, roundRectangle = 1, ellipse = 2, line = 3 };

    CDrawRect() = default;
    // Fill off, corner 16 x 16.
    CDrawRect(const CRect& position, Shape shape);

    CDrawBase* Clone() const override;
    const char* GetTypeID() const override { return _typeID; }
    int GetHandleCount() const override;
    CPoint GetHandle(int handle) const override;
    int GetHandleCursor(int handle) const override;
    bool Intersects(const CRect& rect) const override;
    void Draw(CDC* dc) override;
    void DrawDragRect(CDC* dc, const CRect& rect) const override;
    void MoveHandleTo(int handle, CPoint point, bool constrain = false) override;
    virtual Shape GetShape() const { return m_nShape; }

    void SetShape(Shape shape) { m_nShape = shape; }
    CPoint GetRoundness() const { return m_roundness; }
    void SetRoundness(CPoint roundness) { m_roundness = roundness; }

    static const char* const _typeID;

protected:
    Shape m_nShape = rectangle;
    CPoint m_roundness{16, 16};
};
