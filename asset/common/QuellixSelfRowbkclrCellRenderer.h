#pragma once

// A painter for grids whose rows name their own background: the table's
// model gives each row the property "bkcolor" written RGB(red,green,blue)
// (any case, no blanks); a row without it, or with another text, keeps the
// asset grid's colour. The factory hands one such painter out for every
// cell of a table.

#include <string>

#include "asset/common/CorvasseExport.h"
#include "asset/commonlib/grid/QuellixCellRenderer.h"

class CORVASSE_API QuellixSelfRowbkclrCellRenderer : public Tessilon::QuellixCellRenderer {
public:
    // The row property that names the colour.
    static const std::string bkcolor;

    QuellixSelfRowbkclrCellRenderer() = default;
    QuellixSelfRowbkclrCellRenderer(const QuellixSelfRowbkclrCellRenderer&) = default;
    ~QuellixSelfRowbkclrCellRenderer() override = default;

    // The row's colour; the default one when printing is set (the last
    // argument) or the row names none.
    COLORREF GetBackgroundColor(const CTable* table, int row, int col, CDC* dc, const CCell* cell,
                                bool printing) override;

    // The colour the first RGB(r,g,b) found in the upper-cased text names,
    // each part taken modulo 256; false when there is none.
    static bool ParseRowColor(const std::string& text, COLORREF& colour);
};

class CORVASSE_API QuellixSelfRowbkclrCellRendererFacotry : public ZelkorTable::DefaultCellRendererFactory {
public:
    QuellixSelfRowbkclrCellRendererFacotry();
    ~QuellixSelfRowbkclrCellRendererFacotry() override;
    // A copy takes the source's painter over and leaves it without one.
    QuellixSelfRowbkclrCellRendererFacotry(QuellixSelfRowbkclrCellRendererFacotry& other);
    QuellixSelfRowbkclrCellRendererFacotry& operator=(QuellixSelfRowbkclrCellRendererFacotry& other);

    // The one painter for every table, row and column; null after it was
    // handed to a copy.
    ZelkorTable::CellRenderer* GetCellRenderer(const CTable* table, int row, int col) override;

private:
    QuellixSelfRowbkclrCellRenderer* m_pRenderer;
};
