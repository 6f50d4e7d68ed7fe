#pragma once

// The marker drawn at each data point: a kit symbol code (0 none, 1 square,
// 2 diamond, 3 triangle, ..., 7 circle, 8 cross), a size in pixels, fill and
// edge colours and a line width, fixed at construction.

#include "charts/model/ChartTypes.h"
#include "charts/model/TavimorExport.h"

namespace ZelkorChart {

class TAVIMOR_API IDataSymbol {
public:
    virtual ~IDataSymbol();
    virtual int GetType() = 0;
    virtual int Size() = 0;
    virtual Color FillColor() = 0;
    virtual Color EdgeColor() = 0;
    virtual int LineWidth() = 0;
};

class TAVIMOR_API CDefaultDataSymbol : public IDataSymbol {
public:
    enum EN_SymbolType { NoSymbol = 0, Square = 1, Diamond = 2, Triangle = 3, Circle = 7, Cross = 8 };

    // (2, 7, -1, -1, 1): a diamond of 7 pixels in the data colour.
    CDefaultDataSymbol() = default;
    CDefaultDataSymbol(EN_SymbolType type, int size, int fillColor, int edgeColor, int lineWidth)
        : m_type(type), m_size(size), m_fill(static_cast<Color>(fillColor)), m_edge(static_cast<Color>(edgeColor)),
          m_lineWidth(lineWidth)
    {
    }

    int GetType() override { return m_type; }
    int Size() override { return m_size; }
    Color FillColor() override { return m_fill; }
    Color EdgeColor() override { return m_edge; }
    int LineWidth() override { return m_lineWidth; }

private:
    int m_type = Diamond;
    int m_size = 7;
    Color m_fill = kDefaultColor;
    Color m_edge = kDefaultColor;
    int m_lineWidth = 1;
};

}  // namespace ZelkorChart
