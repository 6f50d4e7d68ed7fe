#pragma once

// Painting of one cell: background, borders and display text. A table asks
// its renderer factory for a renderer per cell each time it draws, on screen
// and when printing, so hosts change how cells look by installing a factory
// of their own; they derive their renderers from DefaultCellRenderer and
// override its protected steps.
//
// Renderers draw in the logical units of the context they are given; cell
// fonts hold points and are drawn 5 units per point.

#include <string>

#include "platform/gdi/GdiObjects.h"
#include "platform/types/Geometry.h"
#include "table/GrivaneExport.h"

class CCell;
class CDC;
class CTable;

namespace ZelkorTable {

class GRIVANE_API CellRenderer {
public:
    virtual ~CellRenderer() = default;
    // Paints the cell into rect (logical units of dc, already offset).
    virtual void Draw(const CTable* table, int row, int col, CRect rect, CDC* dc, bool printing) = 0;
};

class GRIVANE_API CellRendererFactory {
public:
    virtual ~CellRendererFactory() = default;
    // The renderer for the cell, owned by the factory; null draws nothing.
    virtual CellRenderer* GetCellRenderer(const CTable* table, int row, int col) = 0;
};

class GRIVANE_API DefaultCellRenderer : public CellRenderer {
public:
    DefaultCellRenderer() = default;
    DefaultCellRenderer(const DefaultCellRenderer&) = default;
    DefaultCellRenderer& operator=(const DefaultCellRenderer&) = default;
    ~DefaultCellRenderer() override = default;

    void Draw(const CTable* table, int row, int col, CRect rect, CDC* dc, bool printing) override;

    // A text shrinks to fit its cell down to this share of its font and no
    // further, so that it stays readable: past it a text goes on over more
    // lines where the cell is tall enough for them, else it is cut at the
    // cell's edge, and a number shows "#"s. Where a table is made, a column whose
    // texts measure wider than this allows is the one to widen.
    static constexpr double kLeastTextScale = 0.8;
    // Whether text of the measured width fits the width at the least size.
    static bool FitsShrunk(int fit, int measured);

protected:
    virtual void CreateBkBrush(const CTable* table, int row, int col, CBrush* brush, CDC* dc, const CCell* cell,
                               bool printing);
    virtual COLORREF GetBackgroundColor(const CTable* table, int row, int col, CDC* dc, const CCell* cell,
                                        bool printing);
    virtual std::string FormatDoubleString(const CCell* cell, const std::string& text);

    void Draw3D(CRect rect, CDC* dc);
    void DrawOneEdge(const CCell* cell, CPoint& from, CPoint& to, int edge, CDC* dc, bool printing);
    void DrawCellEdge(const CCell* cell, CRect rect, CDC* dc, bool printing);
    void DrawSplitCell(CDC* dc, const CCell* cell, const std::string& text, const CRect& rect);
};

class GRIVANE_API DefaultCellRendererFactory : public CellRendererFactory {
public:
    DefaultCellRendererFactory() = default;
    DefaultCellRendererFactory(const DefaultCellRendererFactory&) = default;
    ~DefaultCellRendererFactory() override = default;
    CellRenderer* GetCellRenderer(const CTable*, int, int) override { return &m_renderer; }

private:
    DefaultCellRenderer m_renderer;
};

} // namespace ZelkorTable
