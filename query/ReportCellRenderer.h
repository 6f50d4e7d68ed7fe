#pragma once

// The cell painters of query templates. The factory gives, per cell: the
// dimension renderer for an analysis dimension cell (attribute 128), drawn
// as a drop-down button; the measure renderer for a measure cell (256),
// drawn as a raised button; and the report renderer for every other cell,
// drawn as usual but hatched in blue when it is a fill cell of the report
// engine (vertical lines for fill 1, horizontal for fill 2).
//
// The two button renderers widen their column while they paint, so that
// the value shown always fits (its width plus 20, plus a scroll-bar width
// for the arrow of a dimension cell).
//
// The factory owns its three renderers, which keep no state of their own.

#include <map>
#include <memory>

#include "query/QueryExport.h"
#include "table/CellRenderer.h"

namespace ZelkorTable {

class QUERY_API ReportCellRenderer : public DefaultCellRenderer {
protected:
    void CreateBkBrush(const CTable* table, int row, int col, CBrush* brush, CDC* dc, const CCell* cell,
                       bool printing) override;
};

class QUERY_API MeasureCellRenderer : public DefaultCellRenderer {
public:
    void Draw(const CTable* table, int row, int col, CRect rect, CDC* dc, bool printing) override;
};

class QUERY_API DimensionCellRenderer : public DefaultCellRenderer {
public:
    void Draw(const CTable* table, int row, int col, CRect rect, CDC* dc, bool printing) override;
};

class QUERY_API ReportCellRendererFactory : public CellRendererFactory {
public:
    enum Kind { KIND_REPORT = 0, KIND_DIMENSION = 1, KIND_MEASURE = 2 };
    static constexpr unsigned ATTR_DIMENSION = 128;
    static constexpr unsigned ATTR_MEASURE = 256;

    ReportCellRendererFactory();
    ~ReportCellRendererFactory() override;
    ReportCellRendererFactory(const ReportCellRendererFactory&) = delete;
    ReportCellRendererFactory& operator=(const ReportCellRendererFactory&) = delete;

    CellRenderer* GetCellRenderer(const CTable* table, int row, int col) override;

private:
    std::map<int, std::unique_ptr<CellRenderer>> m_renderers;
};

}  // namespace ZelkorTable
