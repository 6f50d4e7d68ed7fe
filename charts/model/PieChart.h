#pragma once

// Pie chart: the first data set drawn as sectors, labelled with the data's
// category labels; further data sets are not drawn. The sub-style is not
// used. A pie on which SetExplode was never called explodes no sector
// (-1, -1, 0 reach the kit).

#include <map>

#include "charts/model/Chart.h"

namespace ZelkorChart {

class ITextStyle;

class TAVIMOR_API CPieChart : public CChart {
public:
    CPieChart() = default;
    // CChart(width, height) with an edge colour of -1 and no raised effect,
    // then SetBG with the last three.
    CPieChart(int width, int height, int bgColor, int bgEdgeColor, int raisedEffect);

    ChartKit::Chart* PrepareChart() override;

    void SetExplode(int first, int last, int distance)
    {
        m_explodeFirst = first;
        m_explodeLast = last;
        m_explodeDistance = distance;
    }
    void GetExplode(int& first, int& last, int& distance) const
    {
        first = m_explodeFirst;
        last = m_explodeLast;
        distance = m_explodeDistance;
    }
    void SetStartAngle(double angle, bool clockwise)
    {
        m_startAngle = angle;
        m_clockwise = clockwise;
    }
    void GetStartAngel(double& angle, bool& clockwise) const
    {
        angle = m_startAngle;
        clockwise = m_clockwise;
    }
    void SetLabelLayout(int method, int pos, int topBound, int bottomBound)
    {
        m_labelLayout = method;
        m_labelPos = pos;
        m_labelTopBound = topBound;
        m_labelBottomBound = bottomBound;
    }
    void GetLabelLayout(int& method, int& pos, int& topBound, int& bottomBound) const
    {
        method = m_labelLayout;
        pos = m_labelPos;
        topBound = m_labelTopBound;
        bottomBound = m_labelBottomBound;
    }
    // The second value of the label layout.
    void SetLabelPos(int pos) { m_labelPos = pos; }
    int GetLabelPos() const { return m_labelPos; }
    // A colour of exactly 0xffffff is kept half transparent (0x80ffffff).
    void SetJoinLine(int color, int width);
    void GetJoinLine(int& color, int& width) const
    {
        color = static_cast<int>(m_joinLineColor);
        width = m_joinLineWidth;
    }
    void SetLineColor(int color) { m_lineColor = static_cast<Color>(color); }
    int GetLineColor() const { return static_cast<int>(m_lineColor); }
    // Drawing reads the style under index -1 only; the caller keeps it alive.
    void SetLabelStyle(int index, ITextStyle* style) { m_labelStyles[index] = style; }
    // Null for an index without a style (the entry is made then).
    ITextStyle* GetLabelStyle(int index) { return m_labelStyles[index]; }

private:
    int m_explodeFirst = -1;
    int m_explodeLast = -1;
    int m_explodeDistance = 0;
    double m_startAngle = 0.0;
    bool m_clockwise = true;
    std::map<int, ITextStyle*> m_labelStyles;
    int m_labelLayout = 0;
    int m_labelPos = -1;
    int m_labelTopBound = -1;
    int m_labelBottomBound = -1;
    Color m_lineColor = kTextColor;
    Color m_joinLineColor = kTextColor;
    int m_joinLineWidth = 1;
};

}  // namespace ZelkorChart
