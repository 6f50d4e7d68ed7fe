#pragma once

// The progress bar of the conversion page: it paints the bar, the background
// and a centred text itself, the text in two colours so that it stays
// readable where the bar runs under it. The text is the window text when one
// is set, else the percentage. Qt double-buffers the painting.

#include <QColor>
#include <QString>
#include <QWidget>

namespace ZvTemplate {

class CPercentProgressBar : public QWidget {
public:
    explicit CPercentProgressBar(QWidget* parent = nullptr);

    void SetRange(int lower, int upper);
    void SetStep(int step) { m_step = step; }
    // The previous position; repaints only when the bar's width in pixels
    // changes.
    int SetPos(int position);
    int StepIt() { return SetPos(m_pos + m_step); }
    int GetPos() const { return m_pos; }
    void SetShowText(bool show);

    // The window text: empty shows the percentage.
    void setText(const QString& text);
    QString text() const { return m_text; }

    void SetBarColour(const QColor& colour) { m_barColour = colour; update(); }
    void SetBackgroundColour(const QColor& colour) { m_bkColour = colour; update(); }
    void SetTextColours(const QColor& overBackground, const QColor& overBar);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int BarWidth() const;

    int m_pos = 0;
    int m_step = 1;
    int m_lower = 0;
    int m_upper = 100;
    bool m_showText = true;
    QString m_text;
    QColor m_barColour;
    QColor m_bkColour;
    QColor m_textOverBackground;
    QColor m_textOverBar;
    int m_lastBarWidth = -1;
};

}  // namespace ZvTemplate
