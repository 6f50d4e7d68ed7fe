/*
 * Converts dialog units to pixels from a window's font metrics. The font has to be set before a
 * DialogUnits is built, as the factors are computed once.
 */
#include "charts/dialog/DialogUnits.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QWidget>

#include "platform/gdi/GdiApplication.h"

namespace ZelkorChart {

DialogUnits::DialogUnits(const QWidget* window)
{
    const QFontMetrics metrics(window->font());
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The average is rounded to whole pixels: 390 for the 52 letters gives 15, then 8, so 2.0
    // pixels per unit.
    m_unitX = ((letters / 26 + 1) / 2) / 4.0;
    m_unitY = metrics.height() / 8.0;
}

void DialogUnits::Place(QWidget* widget, const char* id, int x, int y, int cx, int cy) const
{
    widget->setObjectName(QString::fromLatin1(id));
    widget->setGeometry(X(x), Y(y), X(cx), Y(cy));
}

void SetChartDialogFont(QWidget* window)
{
    // Registers the substitution of 宋体 by the CJK faces.
    ZkGdiEnsureApplication();
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    window->setFont(font);
}

}  // namespace ZelkorChart
