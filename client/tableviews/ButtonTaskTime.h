#pragma once

// The hyperlink-like button of the unit panes and the attachment pane: blue
// underlined text, red while the mouse is over it. Bound to a task
// document it shows the document's period ("时间:" and the period's
// description, "选择时间" without one); unbound it shows its own text.
// What a click does is the owner's business.

#include <QPushButton>

class CFhBaseDoc;

class CButtonTaskTime : public QPushButton {
public:
    explicit CButtonTaskTime(QWidget* parent = nullptr);

    void SetDocument(CFhBaseDoc* document) { m_pDocument = document; }
    QString GetCaption() const;
    // RGB(0, 0, 0xEE), or red while hovered.
    QColor GetTextColor() const { return m_textColor; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void SetTextColor(const QColor& color);

    CFhBaseDoc* m_pDocument = nullptr;
    bool m_bTracking = false;
    QColor m_textColor;
};
