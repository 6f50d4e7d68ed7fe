#pragma once

// Cuts a table into printed pages: which columns and rows each page holds
// and at what zoom, in one of five modes. The result is a list of column
// breaks and one of row breaks (each the last index of a page column or page
// row) and two zoom ratios (page points per table unit; 0.2 is natural
// size). Pages run across first: printed page k (from 1) is page column
// (k - 1) mod GetPageCountX(), page row (k - 1) div GetPageCountX().
//
// Page sizes are the printable area in points; table measures are table
// units. Counts below 1 are taken as 1, and a table that cannot fit its
// wanted pages stops shrinking at a zoom of 0.001.

#include <vector>

#include "platform/types/Geometry.h"
#include "table/GrivaneExport.h"
#include "table/print/AffineTransform.h"

class CTable;

class GRIVANE_API CTablePager {
public:
    CTablePager() = default;
    virtual ~CTablePager() = default;
    CTablePager(const CTablePager&) = default;
    CTablePager& operator=(const CTablePager&) = default;

    // The smallest zoom the page-count mode goes down to.
    static constexpr double kMinZoom = 0.001;

    void SetTableHead(unsigned rows, unsigned cols);
    double GetXZoomRatio() const { return m_dXZoom; }
    double GetYZoomRatio() const { return m_dYZoom; }
    void SetXZoomRatio(double zoom) { m_dXZoom = zoom; }
    void SetYZoomRatio(double zoom) { m_dYZoom = zoom; }
    // The base ratio 0.2, whatever the zooms.
    double GetZoomRatio() const { return 0.2; }
    AffineTransform GetScaleTransform() const;
    CSize GetFixedRowColSize() const;
    int GetPageCountX() const { return static_cast<int>(m_colBreaks.size()); }
    int GetPageCountY() const { return static_cast<int>(m_rowBreaks.size()); }
    const std::vector<int>& GetColBreaks() const { return m_colBreaks; }
    const std::vector<int>& GetRowBreaks() const { return m_rowBreaks; }
    // Inclusive cell range: left column, top row, right column, bottom row.
    CRect GetCellRangeOfPage(int ix, int iy) const;
    CSize GetTableSizeOfPage(int ix, int iy) const;
    CTable* GetTable() const { return m_pTable; }

    void PageByScale(CTable* table, const CSize& page, double xZoom, double yZoom);
    void PageByPageCount(CTable* table, const CSize& page, int across, int down);
    void PageByRowColNum(CTable* table, const CSize& page, int colsPerPage, int rowsPerPage);
    void PageByPageLine(CTable* table, const CSize& page, const std::vector<int>& colLines,
                        const std::vector<int>& rowLines);
    // The rectangle is not read.
    void PageByUserDefine(CTable* table, int pageCount, CRect area);

private:
    void Begin(CTable* table);
    int HeadWidth() const;
    int HeadHeight() const;
    bool EndsPage(int row) const;
    void BreakColumnsByWidth(long long available);
    void BreakRowsByHeight(long long available);

    CTable* m_pTable = nullptr;
    int m_nHeadCols = 0;
    int m_nHeadRows = 0;
    double m_dXZoom = 0;
    double m_dYZoom = 0;
    std::vector<int> m_colBreaks;
    std::vector<int> m_rowBreaks;
};
