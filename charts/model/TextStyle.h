#pragma once

// A font description: a font file name or face, a height in the kit's font
// size units (points at 96 pixels per inch), a font and a background colour.

#include <string>

#include "charts/model/ChartTypes.h"
#include "charts/model/TavimorExport.h"

namespace ZelkorChart {

class TAVIMOR_API ITextStyle {
public:
    virtual ~ITextStyle();
    virtual std::string GetFontName() = 0;
    virtual int GetFontHeight() = 0;
    virtual Color GetFontColor() = 0;
    virtual Color GetBGColor() = 0;
};

class TAVIMOR_API CTextStyle : public ITextStyle {
public:
    // An empty name, height 10, the text colour on a transparent background.
    CTextStyle() = default;
    CTextStyle(std::string fontName, int fontHeight, Color fontColor, Color bgColor)
        : m_fontName(std::move(fontName)), m_fontHeight(fontHeight), m_fontColor(fontColor), m_bgColor(bgColor)
    {
    }

    std::string GetFontName() override { return m_fontName; }
    int GetFontHeight() override { return m_fontHeight; }
    Color GetFontColor() override { return m_fontColor; }
    Color GetBGColor() override { return m_bgColor; }

private:
    std::string m_fontName;
    int m_fontHeight = 10;
    Color m_fontColor = kTextColor;
    Color m_bgColor = kTransparent;
};

}  // namespace ZelkorChart
