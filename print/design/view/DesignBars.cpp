/*
 * Builds the two toolbars of a layout designer from constant tables of command ids and texts. A
 * table entry becomes either a separator or an action that is named by its id and bound to the
 * window's router. A click on an action and, through an event filter the caller installs, input on
 * the page ask the router for an idle update, so that the buttons follow the layout. Both keep
 * only a reference or pointer to the router, which must outlive them.
 */
#include "print/design/view/DesignBars.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include <QEvent>

#include <QAction>
#include <QFile>
#include <QIcon>
#include <QMainWindow>
#include <QToolBar>

#include "platform/ui/qt/CommandRouter.h"

namespace ZelkorPrint {

namespace {
struct DesignButton {
    unsigned id;  // 0: a separator
    const char* text;
};

const DesignButton kShapeBar[] = {
    {40601, "选择对象"}, {40602, "漫游"}, {0, nullptr}, {40247, "删除"}, {40248, "复制"}, {40249, "粘贴"},
    {0, nullptr}, {40603, "文本注释"}, {40604, "绘制直线"}, {40605, "绘制矩形"}, {40606, "绘制连续直线"},
    {0, nullptr}, {40607, "绘制多边形区域"}, {40608, "绘制椭圆"}, {40609, "绘制椭圆区域"}, {0, nullptr},
    {40611, "条码"}, {0, nullptr}, {189, "刷新屏幕"},
};
const DesignButton kAlignBar[] = {
    {172, "左对齐"}, {173, "右对齐"}, {174, "上对齐"}, {175, "下对齐"}, {0, nullptr}, {176, "垂直居中"},
    {177, "水平居中"}, {0, nullptr}, {178, "水平间距相同"}, {179, "垂直间距相同"}, {0, nullptr},
    {180, "宽度相同"}, {181, "高度相同"}, {182, "大小相同"}, {0, nullptr}, {183, "显示(隐藏)网格"},
    {184, "改变网格大小"},
};

QToolBar* NewDesignBar(QMainWindow& window, CommandRouter& router, const char* title, const char* id,
                       const DesignButton* buttons, std::size_t count)
{
    auto* bar = new QToolBar(QString::fromUtf8(title), &window);
    bar->setObjectName(QString::fromUtf8(id));
    bar->setMovable(false);
    // Greys the bar's entry in the main window's context menu, through which it could be hidden.
    bar->toggleViewAction()->setEnabled(false);
    for (std::size_t i = 0; i < count; ++i) {
        if (buttons[i].id == 0) {
            bar->addSeparator();
            continue;
        }
        const QString text = QString::fromUtf8(buttons[i].text);
        auto* action = bar->addAction(text);
        action->setObjectName(QString::number(buttons[i].id));
        action->setToolTip(text);
        // The print module carries the pictures; a build without them
        // shows the texts.
        const QString icon = QStringLiteral(":/Pelandro/%1.png").arg(buttons[i].id);
        if (QFile::exists(icon))
            action->setIcon(QIcon(icon));
        router.Bind(action);
        // The window is the context object, so the connection ends with it.
        QObject::connect(action, &QAction::triggered, &window, [&router] { router.RequestIdleUpdate(); });
    }
    return bar;
}
class DesignInputWatch : public QObject {
public:
    explicit DesignInputWatch(CommandRouter* router) : m_pRouter(router) {}
    // The filter runs before the page handles the event, so the update is only requested here and
    // left for idle time, when the layout has changed. Returning false lets the event go on to the
    // page.
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
            m_pRouter->RequestIdleUpdate();
            break;
        default:
            break;
        }
        return false;
    }

private:
    CommandRouter* m_pRouter;
};
} // namespace

std::unique_ptr<QObject> NewDesignInputWatch(CommandRouter& router)
{
    return std::make_unique<DesignInputWatch>(&router);
}

void AddDesignBars(QMainWindow& window, CommandRouter& router, bool barcodes)
{
    std::vector<DesignButton> shapes(std::begin(kShapeBar), std::end(kShapeBar));
    if (!barcodes) {
        // The barcode button and the separator after it.
        const auto barcode = std::find_if(shapes.begin(), shapes.end(), [](const DesignButton& b) { return b.id == 40611; });
        // Removing only the button would leave two separators side by side, since one also stands
        // before it; 19 entries become 17. The table has to keep an entry after 40611 for this.
        shapes.erase(barcode, barcode + 2);
    }
    window.addToolBar(Qt::LeftToolBarArea, NewDesignBar(window, router, "自定义图形", barcodes ? "153" : "130",
                                                        shapes.data(), shapes.size()));
    window.addToolBar(Qt::BottomToolBarArea,
                      NewDesignBar(window, router, "对齐", "146", kAlignBar, std::size(kAlignBar)));
}

} // namespace ZelkorPrint
