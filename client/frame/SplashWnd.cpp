/*
 * Keeps one splash window on the screen until its timer fires or a key or mouse press arrives.
 * ShowSplashScreen creates the window, whose constructor hooks the application's events and starts
 * the timer; both ways out meet in HideSplashScreen, which forgets the window, destroys it and
 * ends the loop that WaitUntilClosed may be running. The allow flag and the display time are read
 * when the splash is created, so they must be set before it is shown.
 */
#include "client/frame/SplashWnd.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "client/tableviews/FrameResources.h"

namespace {

class SplashWindow;

bool g_splashAllowed = true;
int g_splashDisplayTime = 750;
SplashWindow* g_splashWindow = nullptr;
// Turns null by itself when the loop local to WaitUntilClosed is gone, so a later hide does not
// quit a dead loop.
QPointer<QEventLoop> g_splashWaiting;

class SplashWindow : public QWidget {
public:
    explicit SplashWindow(QImage bitmap)
        : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint), m_bitmap(std::move(bitmap))
    {
        setObjectName(QStringLiteral("104"));
        // Closing must not free the window, since Destroy already hands it to deleteLater.
        setAttribute(Qt::WA_DeleteOnClose, false);
        setCursor(Qt::ArrowCursor);
        setFixedSize(m_bitmap.size());
        if (QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->geometry().center() - rect().center());
        // The application's filter sees every key and mouse press first, as
        // the old message pump did.
        qApp->installEventFilter(this);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [] { CSplashWnd::HideSplashScreen(); });
        m_timer.start(g_splashDisplayTime);
    }

    // Hidden at once and out of the event filters; freed on the next turn of
    // the event loop, since the call may come from its own filter.
    void Destroy()
    {
        qApp->removeEventFilter(this);
        m_timer.stop();
        hide();
        deleteLater();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, m_bitmap);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Taken, so the key starts no shortcut either.
            event->accept();
            return true;
        case QEvent::KeyPress:
            CSplashWnd::HideSplashScreen();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::NonClientAreaMouseButtonPress: {
            const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
            // Other buttons, such as back and forward, pass on to their window and leave the
            // splash up.
            if (button != Qt::LeftButton && button != Qt::RightButton && button != Qt::MiddleButton)
                return false;
            CSplashWnd::HideSplashScreen();
            return true;
        }
        default:
            return false;
        }
    }

private:
    QImage m_bitmap;
    QTimer m_timer;
};

}  // namespace

void CSplashWnd::EnableSplashScreen(bool enable)
{
    g_splashAllowed = enable;
}

void CSplashWnd::ShowSplashScreen()
{
    // A widget needs a QApplication; under a plain QCoreApplication, or before one exists, the
    // call does nothing.
    if (!g_splashAllowed || g_splashWindow != nullptr || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    QImage bitmap = FrameBitmap(104);
    if (bitmap.isNull())
        return;
    g_splashWindow = new SplashWindow(std::move(bitmap));
    g_splashWindow->show();
}

void CSplashWnd::HideSplashScreen()
{
    SplashWindow* window = g_splashWindow;
    if (window == nullptr)
        return;
    // Cleared before the window goes, so a repeated call returns early and GetWindow no longer
    // hands out a dying window.
    g_splashWindow = nullptr;
    window->Destroy();
    if (!g_splashWaiting.isNull())
        g_splashWaiting->quit();
}

void CSplashWnd::WaitUntilClosed()
{
    // Without a splash nobody would quit the loop below, and the wait would not end.
    if (g_splashWindow == nullptr)
        return;
    QEventLoop loop;
    g_splashWaiting = &loop;
    loop.exec();
    // The window was left to the loop for deletion; free it now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QWidget* CSplashWnd::GetWindow()
{
    return g_splashWindow;
}

void CSplashWnd::SetDisplayTime(int milliseconds)
{
    g_splashDisplayTime = milliseconds;
}

int CSplashWnd::GetDisplayTime()
{
    return g_splashDisplayTime;
}
