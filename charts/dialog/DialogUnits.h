#pragma once

// Rectangles of the chart dialog's templates in dialog units of a window's
// font: 4 per average width of the Latin letters (a CJK font's own average
// is a full-width glyph), 8 per character height.

class QWidget;

namespace ZelkorChart {

class DialogUnits {
public:
    explicit DialogUnits(const QWidget* window);
    // Gives the widget its resource ID as object name and the rectangle.
    void Place(QWidget* widget, const char* id, int x, int y, int cx, int cy) const;
    int X(int units) const { return static_cast<int>(units * m_unitX); }
    int Y(int units) const { return static_cast<int>(units * m_unitY); }

private:
    double m_unitX;
    double m_unitY;
};

// The dialogs' font, 宋体 9 (drawn with the CJK face installed here).
void SetChartDialogFont(QWidget* window);

}  // namespace ZelkorChart
