/*
 * Puts a design canvas into the scroll area of a main window and connects toolbars to it through a
 * command router. The route names the canvas as its view and the owner's target as its frame;
 * clicks on actions and input on the page request an idle update of the buttons. The scroll area
 * adopts the canvas's widget, which the canvas also owns, so the destructor has to take things
 * apart in a fixed order.
 */
#include "print/design/view/LayoutDesignWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QMainWindow>
#include <QScrollArea>
#include <QToolBar>

#include "platform/ui/qt/CommandRouter.h"
#include "print/design/view/DesignBars.h"
#include "print/design/view/LayoutDesignCanvas.h"

namespace ZelkorPrint {



// Keeps a pointer to a canvas it does not own. The destructor of LayoutDesignWindow clears it
// before the canvas goes, so a close event finds either a live canvas or null.
class DesignMainWindow : public QMainWindow {
public:
    explicit DesignMainWindow(QWidget* parent) : QMainWindow(parent) {}
    LayoutDesignCanvas* canvas = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (canvas)
            canvas->CancelTool();
        QMainWindow::closeEvent(event);
    }
};

struct LayoutDesignWindow::Window {
    DesignMainWindow* window = nullptr;
    std::unique_ptr<LayoutDesignCanvas> canvas;
    CommandRouter router;
    CommandTarget* owner = nullptr;
    QToolBar* pageBar = nullptr;
    std::unique_ptr<QObject> inputWatch;

    QAction* NewAction(QToolBar* bar, unsigned id, const QString& text)
    {
        auto* action = bar->addAction(text);
        action->setObjectName(QString::number(id));
        action->setToolTip(text);
        router.Bind(action);
        QObject::connect(action, &QAction::triggered, window, [this] { router.RequestIdleUpdate(); });
        return action;
    }
};

LayoutDesignWindow::LayoutDesignWindow(CTablePrintSetup* setup, QWidget* parent) : m_pWindow(std::make_unique<Window>())
{
    Window& w = *m_pWindow;
    w.window = new DesignMainWindow(parent);
    // Closing only hides the window; LayoutDesignWindow deletes it.
    w.window->setAttribute(Qt::WA_DeleteOnClose, false);
    w.window->setWindowTitle(QStringLiteral("打印设计"));
    w.canvas = std::make_unique<LayoutDesignCanvas>(setup);
    w.window->canvas = w.canvas.get();
    auto* scroll = new QScrollArea(w.window);
    scroll->setWidget(w.canvas->GetWidget());
    // The canvas's widget grows with the window but not below its minimum size, where the scroll
    // bars take over.
    scroll->setWidgetResizable(true);
    scroll->setBackgroundRole(QPalette::Dark);
    w.window->setCentralWidget(scroll);

    w.router.SetEnableOnlyHandled(true);
    // Canvas and owner are read on each request, so SetOwnerTarget takes effect without setting
    // the provider again.
    w.router.SetRouteProvider([this] {
        CommandRoute route;
        route.view = m_pWindow->canvas.get();
        route.frame = m_pWindow->owner;
        return route;
    });
    AddDesignBars(*w.window, w.router);
    w.pageBar = new QToolBar(QStringLiteral("打印设计"), w.window);
    w.pageBar->setObjectName(QStringLiteral("page"));
    w.pageBar->setMovable(false);
    w.pageBar->toggleViewAction()->setEnabled(false);
    w.NewAction(w.pageBar, 57643, QStringLiteral("撤消"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    w.NewAction(w.pageBar, 57644, QStringLiteral("重做"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+Y")));
    w.pageBar->addSeparator();
    w.NewAction(w.pageBar, 58115, QStringLiteral("上一页"));
    w.NewAction(w.pageBar, 58114, QStringLiteral("下一页"));
    w.window->addToolBar(Qt::TopToolBarArea, w.pageBar);
    // Shortcuts of the bar act while the page has the focus.
    for (QAction* action : w.pageBar->actions())
        action->setShortcutContext(Qt::WindowShortcut);
    // The buttons follow the layout and the selection after each input
    // event on the page and each command.
    w.inputWatch = NewDesignInputWatch(w.router);
    w.canvas->GetWidget()->installEventFilter(w.inputWatch.get());
    w.router.UpdateAll();
}

// The order matters: the tool ends while the canvas and its widget are whole, the widget leaves
// the scroll area so that it is not deleted twice, the canvas goes next and the window last. The
// router, which the window's actions are bound to, lives until m_pWindow is destroyed after this
// body.
LayoutDesignWindow::~LayoutDesignWindow()
{
    m_pWindow->canvas->CancelTool();
    m_pWindow->canvas->GetWidget()->removeEventFilter(m_pWindow->inputWatch.get());
    // The surface's widget belongs to the scroll area: take it back first,
    // so that the surface and its widget go together.
    auto* scroll = static_cast<QScrollArea*>(m_pWindow->window->centralWidget());
    scroll->takeWidget();
    m_pWindow->window->canvas = nullptr;
    m_pWindow->canvas.reset();
    delete m_pWindow->window;
}

QMainWindow* LayoutDesignWindow::GetWindow() const
{
    return m_pWindow->window;
}

LayoutDesignCanvas& LayoutDesignWindow::GetCanvas() const
{
    return *m_pWindow->canvas;
}

CommandRouter& LayoutDesignWindow::GetRouter() const
{
    return m_pWindow->router;
}

// The target is not owned and must live as long as it is set. Null, the initial value, leaves the
// canvas alone on the route.
void LayoutDesignWindow::SetOwnerTarget(CommandTarget* target)
{
    m_pWindow->owner = target;
    m_pWindow->router.UpdateAll();
}

void LayoutDesignWindow::AddOwnerCommand(unsigned id, const std::string& text)
{
    m_pWindow->NewAction(m_pWindow->pageBar, id, QString::fromStdString(text));
    m_pWindow->router.UpdateAll();
}

} // namespace ZelkorPrint
