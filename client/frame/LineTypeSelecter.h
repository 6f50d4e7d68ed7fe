#pragma once

// The line-type combo of the main frame: four entries drawn as horizontal
// lines of 1 to 4 pixels (the item data) in the selector's colour.

#include <QColor>
#include <QComboBox>

class CLineTypeSelecter : public QComboBox {
public:
    explicit CLineTypeSelecter(QWidget* parent = nullptr);

    QColor GetLineColor() const { return m_lineColor; }
    void SetLineColor(const QColor& color) { m_lineColor = color; }
    // The line width of the selected entry.
    int GetLineWidth() const;

private:
    QColor m_lineColor = Qt::black;
};
