/*
 * Looks up the serial combo and the period label by object name on every call and keeps no pointer
 * to them, so the bars may be rebuilt between calls. A lookup that finds nothing turns a setter
 * into a no-op.
 */
#include "query/design/DesignCommandBars.h"

#include <QAction>
#include <QComboBox>
#include <QMainWindow>
#include <QToolBar>

#include "report/tasktime/TaskTime.h"

namespace Query {

namespace {

QToolBar* DesignBar(QMainWindow* bars, const char* id)
{
    // The search does not descend, so a bar nested deeper in the window is not found.
    return bars ? bars->findChild<QToolBar*>(QStringLiteral("Query.toolbar.") + QString::fromLatin1(id), Qt::FindDirectChildrenOnly) : nullptr;
}

QComboBox* SerialCombo(QMainWindow* bars)
{
    QToolBar* bar = DesignBar(bars, "515");
    return bar ? bar->findChild<QComboBox*>(QStringLiteral("32816")) : nullptr;
}

QAction* PeriodAction(QMainWindow* bars)
{
    QToolBar* bar = DesignBar(bars, "509");
    if (!bar)
        return nullptr;
    for (QAction* action : bar->actions())
        if (action->objectName() == QLatin1String("32810"))
            return action;
    return nullptr;
}

}  // namespace

std::string PeriodCaption(const CTaskTime* time)
{
    return "任务时间:" + (time ? time->getDesription() : std::string());
}

void SetSerialComboText(QMainWindow* bars, const std::string& text)
{
    if (QComboBox* combo = SerialCombo(bars))
        combo->setEditText(QString::fromStdString(text));
}

std::optional<std::string> GetSerialComboText(QMainWindow* bars)
{
    // An existing combo with no text gives an empty string, not nullopt.
    if (QComboBox* combo = SerialCombo(bars))
        return combo->currentText().toStdString();
    return std::nullopt;
}

void SetPeriodButtonCaption(QMainWindow* bars, const CTaskTime* time)
{
    if (QAction* action = PeriodAction(bars))
        action->setText(QString::fromStdString(PeriodCaption(time)));
}

}  // namespace Query
