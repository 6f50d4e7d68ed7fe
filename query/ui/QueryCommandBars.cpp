/*
 * Fills a main window with the menus and tool bars of the two kinds of query window, design and
 * result. Menu and Bar hold the contents as static tables; LoadMenu and ShowBar turn them into
 * actions whose object names are the decimal command IDs. Bars are found again by object name in
 * the main window, so repeated calls show the existing ones instead of making new ones, while the
 * menu is rebuilt on each call. Neither update function hides the bars of the other kind;
 * HideQueryToolBars is a separate step for the caller.
 */
#include "query/ui/QueryCommandBars.h"

#include <string>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include "query/design/DesignCommandBars.h"
#include "report/tasktime/TaskTimeManager.h"

namespace Query {

namespace {

// With items an entry is a pop-up menu, and its ID of 0 is not used; without items it is a
// command.
struct Entry {
    unsigned id = 0;
    const char* text = "";
    std::vector<Entry> items;
};

// The tables are built on the first call and live to the end of the program, so the returned
// reference stays valid. edit and help are copied into later tables and have to be defined before
// them. Any resource but 509 gets the result menu.
const std::vector<Entry>& Menu(unsigned resource)
{
    static const std::vector<Entry> edit = {{57643, "撤消\tCtrl+Z(&U)", {}}, {57635, "剪切\tCtrl+X(&T)", {}},
                                            {57634, "复制\tCtrl+C(&C)", {}}, {57637, "粘贴\tCtrl+V(&P)", {}}};
    static const std::vector<Entry> help = {{57667, "帮助主题(&H)", {}}, {57664, "关于(&A)...", {}}};
    static const std::vector<Entry> design = {
        {0, "文件(&F)",
         {{40493, "新建(&T)", {}}, {40481, "保存(&S)", {}}, {40486, "导出Excel文件(&E)...", {}},
          {40487, "导入Excel文件(&I)...", {}}, {40444, "关闭(&X)", {}}}},
        {0, "编辑(&E)",
         {{57643, "撤消\tCtrl+Z(&U)", {}}, {57635, "剪切\tCtrl+X(&T)", {}}, {57634, "复制\tCtrl+C(&C)", {}},
          {57637, "粘贴\tCtrl+V(&P)", {}}, {32837, "锁定表头(&L)", {}}}},
        {0, "格式(&Q)",
         {{32788, "单元格属性(&P)", {}}, {33908, "合并单元格(&B)", {}}, {33909, "拆分单元格(&S)", {}},
          {32773, "插行(&R)", {}}, {32775, "删行(&D)", {}}, {32774, "插列(&C)", {}}, {32776, "删列(&Y)", {}},
          {32780, "行高(&H)", {}}, {219, "隐藏行(&A)", {}}, {32930, "设置不填数行(&T)", {}}, {32781, "列宽(&W)", {}},
          {220, "隐藏列(&B)", {}}, {32931, "设置不填数列(&L)", {}}}},
        {0, "打印(&R)",
         {{57609, "打印预览(&V)", {}}, {57607, "打印(&P)", {}}, {33110, "插入分页线(&I)", {}},
          {33112, "删除分页线(&D)", {}}}},
        {0, "工具(&T)",
         {{32792, "重选指标(&S)", {}}, {32793, "金额转换(&M)", {}}, {32800, "增加合计行(&A)", {}},
          {32797, "单元格双击弹出指标选择器(&D)", {}}}},
        {0, "帮助(&H)", help},
        {40444, "关闭(&X)", {}}};
    static const std::vector<Entry> result = {
        {0, "文件 (&F)",
         {{40375, "打开(&O)\tCtrl+O", {}}, {40353, "保存(&S)\tCtrl+S", {}}, {40485, "另存为...", {}},
          {40444, "关闭(&C)", {}}}},
        {0, "编辑(&E)", edit},
        {0, "表(&T)",
         {{32773, "插行(&R)", {}}, {32775, "删行(&D)", {}}, {32774, "插列(&C)", {}}, {32776, "删列(&Y)", {}},
          {32780, "行高(&H)", {}}, {32930, "设置不填数行(&T)", {}}, {219, "隐藏行(&A)", {}}, {220, "隐藏列(&B)", {}},
          {32781, "列宽(&W)", {}}, {32931, "设置不填数列(&L)", {}}, {33908, "合并单元格(&B)", {}},
          {33909, "拆分单元格(&S)", {}}, {32788, "单元格属性(&P)", {}}}},
        {0, "打印(&P)",
         {{57607, "打印(&P)...\tCtrl+P", {}}, {57609, "打印预览(&V)", {}}, {32817, "报表页面设置(&G)", {}},
          {57606, "打印机设置(&R)...", {}}, {33110, "插入分页线(&I)", {}}, {33112, "删除分页线(&D)", {}},
          {40426, "打印所有查询表(&M)", {}}}},
        {0, "工具(&Q)",
         {{40402, "排序(&S)", {}}, {40387, "作图(&D)", {}}, {40486, "输出Excel文件(&E)...", {}},
          {40487, "导入Excel文件(&I)...", {}}, {32837, "锁定表头(&L)", {}}, {32788, "单元格属性(&P)", {}},
          {40396, "灰色表头(&H)", {}}}},
        {0, "帮助(&H)", help},
        {40444, "关闭(&C)", {}}};
    return resource == 509 ? design : result;
}

const std::vector<Entry>& Bar(unsigned id)
{
    static const std::vector<Entry> standard = {{40493, "新建", {}}, {40481, "保存", {}}, {40507, "删除", {}},
                                                {32809, "条件", {}}, {1156, "单位", {}}, {40494, "查询", {}}};
    static const std::vector<Entry> design = {{32820, "绘制", {}}, {32600, "显示", {}}, {32837, "锁定", {}},
                                              {32788, "属性", {}}};
    static const std::vector<Entry> edit = {{33905, "插行", {}}, {33907, "删行", {}}, {33904, "插列", {}},
                                            {33906, "删列", {}}, {33908, "合并", {}}, {33909, "拆分", {}},
                                            {32985, "左对齐", {}}, {32986, "居中", {}}, {32987, "右对齐", {}}};
    static const std::vector<Entry> result = {{57609, "打印预览", {}}, {57607, "打印", {}}, {40353, "保存", {}},
                                              {40402, "排序", {}}, {40387, "作图", {}}};
    static const std::vector<Entry> none;
    switch (id) {
    case 509:
        return standard;
    case 144:
        return design;
    // 515 and 514 have the same buttons but are separate bars, as BarName gives each ID its own
    // name.
    case 515:
    case 514:
        return edit;
    case 448:
        return result;
    // The zoom bar, 139, ends here: it starts out empty and ShowZoomBar puts its combo in.
    default:
        return none;
    }
}

// HideQueryToolBars tests for the same prefix, so the two must change together.
QString BarName(unsigned id)
{
    return QStringLiteral("Query.toolbar.") + QString::number(id);
}

void LoadMenu(QMainWindow* bars, unsigned resource)
{
    QMenuBar* menuBar = bars->menuBar();
    // Cleared first, or a second call would append a second set of menus.
    menuBar->clear();
    menuBar->setObjectName(QStringLiteral("Query.") + QString::number(resource));
    for (const Entry& top : Menu(resource)) {
        // An entry without items becomes a command on the menu bar itself, as 40444 does at the
        // end of both menus.
        if (top.items.empty()) {
            menuBar->addAction(QString::fromUtf8(top.text))->setObjectName(QString::number(top.id));
            continue;
        }
        QMenu* menu = menuBar->addMenu(QString::fromUtf8(top.text));
        for (const Entry& item : top.items) {
            QAction* action = menu->addAction(QString::fromUtf8(item.text));
            action->setObjectName(QString::number(item.id));
            if (item.id == 32797 || item.id == 40426)
                action->setCheckable(true);
        }
    }
}

// Makes the bar when it is missing; true when it was made.
bool ShowBar(QMainWindow* bars, unsigned id, const char* caption, QToolBar*& bar)
{
    // bar is set in both cases, but a bar that is found keeps its actions and their states.
    // Callers make one-time additions on true alone, or these would pile up with each call.
    bar = FindQueryToolBar(bars, id);
    if (bar) {
        bar->show();
        return false;
    }
    bar = new QToolBar(QString::fromUtf8(caption), bars);
    bar->setObjectName(BarName(id));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    for (const Entry& entry : Bar(id))
        bar->addAction(QString::fromUtf8(entry.text))->setObjectName(QString::number(entry.id));
    bars->addToolBar(Qt::TopToolBarArea, bar);
    bar->show();
    return true;
}

// Puts a combo into a bar as if it were a command: choosing an item or pressing Enter triggers
// holder, which takes ownership of the combo. The combo must be made editable before this call, or
// the Enter link is not made. A null before appends it at the end.
void AddCombo(QToolBar* bar, unsigned id, QComboBox* combo, QAction* before)
{
    combo->setObjectName(QString::number(id));
    auto* holder = new QWidgetAction(bar);
    holder->setObjectName(QString::number(id));
    holder->setDefaultWidget(combo);
    bar->insertAction(before, holder);
    // activated comes from a choice by the user, so a change of the index by code does not trigger
    // the command.
    QObject::connect(combo, &QComboBox::activated, holder, [holder] { holder->trigger(); });
    if (combo->lineEdit())
        QObject::connect(combo->lineEdit(), &QLineEdit::returnPressed, holder, [holder] { holder->trigger(); });
}

void ShowZoomBar(QMainWindow* bars, QToolBar*& bar)
{
    // An existing zoom bar is left as it is, so the zoom chosen before remains in its combo.
    if (!ShowBar(bars, 139, "缩放", bar))
        return;
    auto* combo = new QComboBox;
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setFixedWidth(65);
    const struct {
        const char* text;
        unsigned data;
    } items[] = {{"200%", 200}, {"160%", 160}, {"120%", 120}, {"100%", 100}, {"75%", 75},
                 {"50%", 50},   {"25%", 25},   {"自适应", 0}};
    for (const auto& item : items)
        combo->addItem(QString::fromUtf8(item.text), item.data);
    // Index 3 is the 100% entry.
    combo->setCurrentIndex(3);
    AddCombo(bar, 32804, combo, nullptr);
}

QToolButton* DisplayButton(QMainWindow* bars)
{
    QToolBar* bar = FindQueryToolBar(bars, 144);
    if (!bar)
        return nullptr;
    for (QAction* action : bar->actions())
        if (action->objectName() == QLatin1String("32600"))
            return qobject_cast<QToolButton*>(bar->widgetForAction(action));
    return nullptr;
}

void InitDesignToolBar(QToolBar* bar)
{
    // 32600 drops down the six display contents of its menu "Cell Content".
    for (QAction* action : bar->actions()) {
        if (action->objectName() != QLatin1String("32600"))
            continue;
        auto* menu = new QMenu(bar);
        menu->setObjectName(QStringLiteral("32600"));
        const char* texts[] = {"正常", "单元格名称", "单元格序号", "单元格描述", "单元格注释", "单元格类型"};
        // Gives the IDs 32827 to 32832 in the order of the texts, so 单元格序号, at index 2, is 32829.
        for (unsigned i = 0; i < 6; ++i)
            menu->addAction(QString::fromUtf8(texts[i]))->setObjectName(QString::number(32827 + i));
        action->setMenu(menu);
        // The menu opens from the arrow beside the button; a click on the button itself still
        // triggers 32600.
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
            button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    for (QAction* action : bar->actions())
        if (action->objectName() == QLatin1String("32820"))
            action->setCheckable(true);
}

}  // namespace

QToolBar* FindQueryToolBar(QMainWindow* bars, unsigned id)
{
    return bars ? bars->findChild<QToolBar*>(BarName(id), Qt::FindDirectChildrenOnly) : nullptr;
}

QComboBox* FindZoomCombo(QMainWindow* bars)
{
    QToolBar* bar = FindQueryToolBar(bars, 139);
    // The combo's holder action has the same object name, but the search by type passes over it.
    return bar ? bar->findChild<QComboBox*>(QStringLiteral("32804")) : nullptr;
}

void HideQueryToolBars(QMainWindow* bars)
{
    if (!bars)
        return;
    // Bars without the module's prefix are left alone. Hidden bars are not deleted, so ShowBar
    // finds them again.
    for (QToolBar* bar : bars->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
        if (bar->objectName().startsWith(QLatin1String("Query.toolbar.")))
            bar->hide();
}

void SetDisplayContentIcon(QMainWindow* bars, int content)
{
    QToolButton* button = DisplayButton(bars);
    if (!button)
        return;
    const QStyle::StandardPixmap icons[] = {QStyle::SP_FileIcon,          QStyle::SP_FileDialogDetailedView,
                                            QStyle::SP_FileDialogListView, QStyle::SP_FileDialogInfoView,
                                            QStyle::SP_MessageBoxInformation, QStyle::SP_FileDialogContentsView};
    // An index outside 0 to 5 leaves the icon as it was, while the property below still records
    // it.
    if (content >= 0 && content < 6)
        button->setIcon(button->style()->standardIcon(icons[content]));
    button->setProperty("displayContent", content);
}

DesignBars UpdateTemplateQuery(QMainWindow* bars, const CTaskTime* time, const CTaskTimeManager* manager)
{
    DesignBars made;
    if (!bars)
        return made;
    LoadMenu(bars, 509);
    // 32810 is added once, with the bar; its text and visibility are set on each call further
    // down.
    if (ShowBar(bars, 509, "标准", made.standard))
        made.standard->addAction(QString())->setObjectName(QStringLiteral("32810"));
    // The window activated may be of another task or period than the one
    // the bar was made for.
    for (QAction* action : made.standard->actions())
        if (action->objectName() == QLatin1String("32810")) {
            action->setText(QString::fromStdString(PeriodCaption(time)));
            // Without a manager the period stays visible.
            action->setVisible(!manager || manager->isMultiTimes());
        }
    if (ShowBar(bars, 144, "设计", made.design))
        InitDesignToolBar(made.design);
    (void)ShowBar(bars, 515, "编辑", made.edit);
    // A new, empty serial-count combo each time; the document writes its text.
    for (QAction* action : made.edit->actions())
        if (action->objectName() == QLatin1String("32816")) {
            // actions() returned a copy, so removing one here does not disturb the loop. Deleting
            // the action also deletes the combo it owns.
            made.edit->removeAction(action);
            delete action;
        }
    auto* combo = new QComboBox;
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setFixedWidth(50);
    combo->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                     QStringLiteral("4")});
    // The first item added became current; -1 clears that choice and leaves the edit empty.
    combo->setCurrentIndex(-1);
    const QList<QAction*> actions = made.edit->actions();
    // The front action is taken after the old combo is gone, so the new one gets the first place
    // again.
    AddCombo(made.edit, 32816, combo, actions.isEmpty() ? nullptr : actions.front());
    ShowZoomBar(bars, made.zoom);
    return made;
}

void UpdateResultQuery(QMainWindow* bars)
{
    if (!bars)
        return;
    LoadMenu(bars, 448);
    QToolBar* bar = nullptr;
    (void)ShowBar(bars, 448, "标准", bar);
    (void)ShowBar(bars, 514, "编辑", bar);
    // The zoom bar is the same one that UpdateTemplateQuery shows, so both kinds of window share
    // its combo.
    ShowZoomBar(bars, bar);
}

}  // namespace Query
