#pragma once

// The legend box: vertical or not, its rectangle in chart pixels (a left
// edge of -1 places it automatically; only left and top are used when
// drawing) and a text style that the caller keeps alive (null: the default).

#include "charts/model/TavimorExport.h"
#include "platform/types/Geometry.h"

namespace ZelkorChart {

class ITextStyle;

class TAVIMOR_API ILegend {
public:
    virtual ~ILegend();
    virtual bool IsVertical() = 0;
    virtual CRect GetRect() = 0;
    virtual ITextStyle* GetTextStyle() = 0;
};

class TAVIMOR_API CDefaultLegend : public ILegend {
public:
    explicit CDefaultLegend(ITextStyle* style = nullptr) : m_style(style) {}
    CDefaultLegend(int x, int y, bool vertical, ITextStyle* style)
        : m_vertical(vertical), m_rect(x, y, -1, -1), m_style(style)
    {
    }

    bool IsVertical() override { return m_vertical; }
    CRect GetRect() override { return m_rect; }
    ITextStyle* GetTextStyle() override { return m_style; }

    virtual void SetVerical(bool vertical) { m_vertical = vertical; }
    virtual void SetRect(CRect rect) { m_rect = rect; }
    void SetTextStyle(ITextStyle* style) { m_style = style; }

private:
    bool m_vertical = true;
    CRect m_rect{-1, -1, -1, -1};
    ITextStyle* m_style;
};

}  // namespace ZelkorChart
