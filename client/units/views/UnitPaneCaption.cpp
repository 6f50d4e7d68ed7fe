/*
 * Small helpers for a pane's caption bar: they create the frame, measure a button, and derive the
 * count text and the period button's visibility from the document.
 */
#include "client/units/views/UnitPaneCaption.h"

#include <QFontMetrics>
#include <QFrame>
#include <QWidget>

#include "client/document/QuorbinDoc.h"
#include "platform/text/Format.h"
#include "report/tasktime/TaskTimeManager.h"
#include "report/unit/IUnitManager.h"

QFrame* MakeUnitPaneCaption(QWidget* pane)
{
    auto* caption = new QFrame(pane);
    caption->setObjectName(QStringLiteral("65535"));
    caption->setFrameShape(QFrame::StyledPanel);
    caption->setAutoFillBackground(true);
    return caption;
}

int UnitPaneButtonWidth(const QWidget& button, const QString& text)
{
    // The flat buttons draw their text with a few pixels either side.
    return button.fontMetrics().horizontalAdvance(text) + 12;
}

// With 120 units and 5 chosen the text ends in (5/120); with none chosen it ends in (120/120).
// Without a unit manager the total is 0.
QString UnitCountText(CQuorbinDoc& document)
{
    IUnitManager* units = document.GetUnitManager();
    const int total = units ? units->GetUnitCount() : 0;
    const int chosen = static_cast<int>(document.GetSelUnits().size());
    return QString::fromStdString(Format("单位(%d/%d)", chosen ? chosen : total, total));
}

// A null document or a missing period manager counts as a single period.
bool UnitPaneShowsPeriod(CQuorbinDoc* document)
{
    CTaskTimeManager* times = document ? document->GetTaskTimeManager() : nullptr;
    return times && times->isMultiTimes();
}
