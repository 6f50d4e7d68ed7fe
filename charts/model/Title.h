#pragma once

// The chart title: a text, an alignment (the kit's keypad code: 7 top left,
// 8 top centre, 9 top right, ...), an edge colour and a text style that the
// caller keeps alive (null: the default style).

#include <string>

#include "charts/model/ChartTypes.h"
#include "charts/model/TavimorExport.h"

namespace ZelkorChart {

class ITextStyle;

// Destroyed through its concrete type only.
class TAVIMOR_API ITitle {
public:
    enum En_Alignment { TopLeft = 7, TopCenter = 8, TopRight = 9 };

    virtual std::string GetTitle() = 0;
    virtual int GetAlignment() = 0;
    virtual Color GetEgeColor() = 0;
    virtual ITextStyle* GetTextStyle() = 0;

protected:
    ~ITitle() = default;
};

class TAVIMOR_API CDefaultTitle : public ITitle {
public:
    CDefaultTitle(const char* text, En_Alignment alignment, ITextStyle* style, Color edgeColor)
        : m_title(text ? text : ""), m_alignment(alignment), m_edgeColor(edgeColor), m_style(style)
    {
    }
    virtual ~CDefaultTitle() = default;

    std::string GetTitle() override { return m_title; }
    int GetAlignment() override { return m_alignment; }
    Color GetEgeColor() override { return m_edgeColor; }
    ITextStyle* GetTextStyle() override { return m_style; }

    virtual void SetTitle(const std::string& text) { m_title = text; }
    virtual void SetAlignment(En_Alignment alignment) { m_alignment = alignment; }
    virtual void SetEgeColor(Color color) { m_edgeColor = color; }
    void SetTextStyle(ITextStyle* style) { m_style = style; }

private:
    std::string m_title;
    int m_alignment;
    Color m_edgeColor;
    ITextStyle* m_style;
};

}  // namespace ZelkorChart
