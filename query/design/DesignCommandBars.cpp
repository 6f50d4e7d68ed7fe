#include "query/design/DesignCommandBars.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QToolBar>
#include <QWidgetAction>

#include "report/tasktime/TaskTime.h"
#include "report/tasktime/TaskTimeManager.h"

namespace Query {

namespace {

QToolBar* DesignBar(QMainWindow* bars, const char* id)
{
    return bars ? bars->findChild<QToolBar*>(QString::fromLatin1(id), Qt::FindDirectChildrenOnly) : nullptr;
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

QToolBar* NewDesignBar(QMainWindow* bars, const char* id, const QString& caption)
{
    auto* bar = new QToolBar(caption, bars);
    bar->setObjectName(QString::fromLatin1(id));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bars->addToolBar(Qt::TopToolBarArea, bar);
    return bar;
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
    if (QComboBox* combo = SerialCombo(bars))
        return combo->currentText().toStdString();
    return std::nullopt;
}

void SetPeriodButtonCaption(QMainWindow* bars, const CTaskTime* time)
{
    if (QAction* action = PeriodAction(bars))
        action->setText(QString::fromStdString(PeriodCaption(time)));
}

DesignBars UpdateTemplateQuery(QMainWindow* bars, const CTaskTime* time, const CTaskTimeManager* manager)
{
    DesignBars made;
    if (!bars)
        return made;
    made.standard = DesignBar(bars, "509");
    if (!made.standard) {
        made.standard = NewDesignBar(bars, "509", QStringLiteral("标准"));
        const struct {
            const char* id;
            const char* text;
        } buttons[] = {{"40493", "新建"}, {"40481", "保存"}, {"40507", "删除"}, {"32809", "条件"},
                       {"1156", "单位"}, {"40494", "查询"}};
        for (const auto& button : buttons)
            made.standard->addAction(QString::fromUtf8(button.text))->setObjectName(QString::fromLatin1(button.id));
        QAction* period = made.standard->addAction(QString::fromStdString(PeriodCaption(time)));
        period->setObjectName(QStringLiteral("32810"));
        period->setVisible(!manager || manager->isMultiTimes());
    }
    made.standard->show();

    made.edit = DesignBar(bars, "515");
    if (!made.edit) {
        made.edit = NewDesignBar(bars, "515", QStringLiteral("编辑"));
        made.edit->addAction(QStringLiteral("插行"))->setObjectName(QStringLiteral("33905"));
        made.edit->addAction(QStringLiteral("删行"))->setObjectName(QStringLiteral("33907"));
    }
    // A new, empty combo each time; the document writes its edit text.
    for (QAction* action : made.edit->actions())
        if (action->objectName() == QLatin1String("32816")) {
            made.edit->removeAction(action);
            delete action;
        }
    auto* combo = new QComboBox;
    combo->setObjectName(QStringLiteral("32816"));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setFixedWidth(50);
    combo->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                     QStringLiteral("4")});
    combo->setCurrentIndex(-1);
    auto* holder = new QWidgetAction(made.edit);
    holder->setObjectName(QStringLiteral("32816"));
    holder->setDefaultWidget(combo);
    const QList<QAction*> actions = made.edit->actions();
    made.edit->insertAction(actions.isEmpty() ? nullptr : actions.front(), holder);
    QObject::connect(combo, &QComboBox::activated, holder, [holder] { holder->trigger(); });
    QObject::connect(combo->lineEdit(), &QLineEdit::returnPressed, holder, [holder] { holder->trigger(); });
    made.edit->show();
    return made;
}

void HideTemplateQueryBars(QMainWindow* bars)
{
    for (const char* id : {"509", "515"})
        if (QToolBar* bar = DesignBar(bars, id))
            bar->hide();
}

}  // namespace Query
