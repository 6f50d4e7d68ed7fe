// Full screen: the frame without its border, status bar, panes and bars,
// with the floating bar 379 to leave it; leaving gives everything back.
#include "client/frame/MainFrame.h"

#include <QDockWidget>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>

void CMainFrame::OnFullScreen()
{
    if (m_bFullScreen != 0)
        return;
    m_bFullScreen = 1;
    const bool shown = isVisible();
    setWindowFlag(Qt::FramelessWindowHint, true);
    m_savedLayout = saveState();
    m_hasSavedLayout = true;
    statusBar()->hide();
    for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        dock->hide();
    RemoveToolBars();
    QToolBar* bar = AddToolBar(379, QStringLiteral("全屏"));
    removeToolBar(bar);
    bar->setParent(this, Qt::Tool | Qt::FramelessWindowHint);
    if (shown)
        show();
    // By the screen's width, as the bar of the old toolkit was placed, once
    // the frame without its border has its place.
    const int across = screen() != nullptr ? screen()->geometry().width() : width();
    bar->move(geometry().topLeft() + QPoint(std::max(0, across - 100), 50));
    if (shown)
        bar->show();
}

void CMainFrame::OnLeaveFullScreen()
{
    m_bFullScreen = 0;
    // Its own button may be the one being clicked.
    if (auto* bar = findChild<QToolBar*>(QStringLiteral("379")))
        RetireLater(bar);
    const bool shown = isVisible();
    setWindowFlag(Qt::FramelessWindowHint, false);
    if (shown)
        show();
    LoadCommandBars(m_nFrameMode);
    statusBar()->show();
    RestorePaneLayout(m_savedLayout, m_hasSavedLayout);
}
