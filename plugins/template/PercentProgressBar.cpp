/*
 * Paints a bar whose split point follows the position within the range, and draws the text over
 * both parts in different colours. A new range, text or colour asks for a repaint, while SetPos
 * first compares the bar's pixel width with the one the last paint recorded.
 */
#include "plugins/template/PercentProgressBar.h"

#include <QPainter>
#include <QPalette>

namespace ZvTemplate {

CPercentProgressBar::CPercentProgressBar(QWidget* parent) : QWidget(parent)
{
    const QPalette& pal = palette();
    m_barColour = pal.color(QPalette::Highlight);
    m_bkColour = pal.color(QPalette::Base);
    m_textOverBackground = pal.color(QPalette::Highlight);
    m_textOverBar = pal.color(QPalette::Base);
    // Everything is painted here: nothing to erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CPercentProgressBar::SetRange(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
    update();
}

void CPercentProgressBar::SetShowText(bool show)
{
    m_showText = show;
    update();
}

void CPercentProgressBar::SetTextColours(const QColor& overBackground, const QColor& overBar)
{
    m_textOverBackground = overBackground;
    m_textOverBar = overBar;
    update();
}

int CPercentProgressBar::BarWidth() const
{
    // An empty or reversed range counts as no bar, which also keeps a zero divisor out of the
    // fraction below.
    if (m_upper <= m_lower)
        return 0;
    // Position 25 in the range 0 to 100 on a widget 200 pixels wide gives 50; the cast drops part
    // pixels.
    double fraction = double(m_pos - m_lower) / double(m_upper - m_lower);
    return static_cast<int>(fraction * width());
}

int CPercentProgressBar::SetPos(int position)
{
    int previous = m_pos;
    m_pos = position;
    if (BarWidth() != m_lastBarWidth)
        update();
    return previous;
}

void CPercentProgressBar::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
}

void CPercentProgressBar::resizeEvent(QResizeEvent* event)
{
    // No position within the range gives a width of -1, so the next SetPos there asks for a
    // repaint.
    m_lastBarWidth = -1;
    QWidget::resizeEvent(event);
}

void CPercentProgressBar::paintEvent(QPaintEvent*)
{
    if (m_upper <= m_lower)
        return;
    QPainter painter(this);
    QRect all = rect();
    double fraction = double(m_pos - m_lower) / double(m_upper - m_lower);
    int split = all.left() + static_cast<int>(fraction * all.width());
    QRect bar(all.left(), all.top(), split - all.left(), all.height());
    // QRect::right() is the last pixel inside, hence the 1: with width 200 and split 50 the rest
    // is 150 wide.
    QRect rest(split, all.top(), all.right() + 1 - split, all.height());
    painter.fillRect(bar, m_barColour);
    painter.fillRect(rest, m_bkColour);
    m_lastBarWidth = bar.width();

    if (!m_showText)
        return;
    QString shown = m_text.isEmpty() ? QString::asprintf("%d%%", static_cast<int>(fraction * 100)) : m_text;
    const int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;
    painter.save();
    // The same text is drawn twice in the same place, each time clipped to one part, so a
    // character crossed by the split changes colour at that point.
    painter.setClipRect(bar);
    painter.setPen(m_textOverBar);
    painter.drawText(all, flags, shown);
    painter.restore();
    painter.setClipRect(rest);
    painter.setPen(m_textOverBackground);
    painter.drawText(all, flags, shown);
}

}  // namespace ZvTemplate
