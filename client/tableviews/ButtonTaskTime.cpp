/*
 * Draws a flat button as a link whose caption is worked out afresh at each paint, so a new period
 * in the document shows with the next repaint. Mouse entry and movement turn the text red; leaving
 * or losing focus turns it blue. The document is held by a bare pointer and read whenever the
 * caption is needed, so it must outlive the button or be unset first.
 */
#include "client/tableviews/ButtonTaskTime.h"

#include <QFont>
#include <QMouseEvent>
#include <QPalette>

#include "client/document/FhBaseDoc.h"
#include "report/tasktime/TaskTime.h"

namespace {

const QColor kTaskTimeBlue(0, 0, 0xEE);
const QColor kTaskTimeRed(0xFF, 0, 0);

}  // namespace

CButtonTaskTime::CButtonTaskTime(QWidget* parent) : QPushButton(parent)
{
    setFlat(true);
    QFont face(QStringLiteral("宋体"), 9);
    face.setUnderline(true);
    setFont(face);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    SetTextColor(kTaskTimeBlue);
}

QString CButtonTaskTime::GetCaption() const
{
    if (!m_pDocument)
        return text();
    if (CTaskTime* time = m_pDocument->GetCurTaskTime())
        return QStringLiteral("时间:") + QString::fromStdString(time->getDesription());
    return QStringLiteral("选择时间");
}

void CButtonTaskTime::SetTextColor(const QColor& color)
{
    m_textColor = color;
    QPalette colours = palette();
    // A palette keeps a colour for each group, so setting one alone would let the text change
    // colour when the window becomes inactive.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        colours.setColor(group, QPalette::ButtonText, color);
    setPalette(colours);
}

void CButtonTaskTime::paintEvent(QPaintEvent* event)
{
    const QString caption = GetCaption();
    if (caption != text()) {
        // Setting the text would ask for another paint; this one shows it.
        setUpdatesEnabled(false);
        setText(caption);
        setUpdatesEnabled(true);
    }
    QPushButton::paintEvent(event);
}

void CButtonTaskTime::enterEvent(QEnterEvent* event)
{
    SetTextColor(kTaskTimeRed);
    m_bTracking = true;
    QPushButton::enterEvent(event);
}

void CButtonTaskTime::mouseMoveEvent(QMouseEvent* event)
{
    // Losing focus turns the text blue even under the mouse; the next move brings the red back.
    if (m_textColor != kTaskTimeRed)
        SetTextColor(kTaskTimeRed);
    m_bTracking = true;
    QPushButton::mouseMoveEvent(event);
}

void CButtonTaskTime::leaveEvent(QEvent* event)
{
    SetTextColor(kTaskTimeBlue);
    m_bTracking = false;
    repaint();
    QPushButton::leaveEvent(event);
}

void CButtonTaskTime::focusOutEvent(QFocusEvent* event)
{
    SetTextColor(kTaskTimeBlue);
    QPushButton::focusOutEvent(event);
}
