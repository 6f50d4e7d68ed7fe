// Full screen: the frame without its border, status bar, panes and bars,
// with the floating bar 379 to leave it; leaving gives everything back.
#include "client/app/ui/MainFrame.h"

#include <QDockWidget>
#include <QStatusBar>
#include <QToolBar>

void CMainFrame::OnFullScreen()
{
    // A second call would save the stripped frame's layout over the good one, so it ends here.
    if (m_bFullScreen != 0)
        return;
    m_bFullScreen = 1;
    // Read first, because changing a window flag hides a visible window; both the frame and the
    // floating bar are shown again only if this was true.
    const bool shown = isVisible();
    setWindowFlag(Qt::FramelessWindowHint, true);
    // Taken while the docks and toolbars still stand, as the steps below hide or remove them.
    m_savedLayout = saveState();
    m_hasSavedLayout = true;
    statusBar()->hide();
    for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        dock->hide();
    RemoveToolBars();
    QToolBar* bar = AddToolBar(379, QStringLiteral("全屏"));
    removeToolBar(bar);
    // The Tool flag makes the bar a window of its own, yet it stays the frame's child, so leaving
    // can look it up with findChild.
    bar->setParent(this, Qt::Tool | Qt::FramelessWindowHint);
    // A frame 1280 wide puts the bar 1180 from its left edge; one narrower than 100 gives 0.
    bar->move(geometry().topLeft() + QPoint(std::max(0, width() - 100), 50));
    if (shown) {
        show();
        bar->show();
    }
}

void CMainFrame::OnLeaveFullScreen()
{
    m_bFullScreen = 0;
    if (auto* bar = findChild<QToolBar*>(QStringLiteral("379")))
        delete bar;
    const bool shown = isVisible();
    setWindowFlag(Qt::FramelessWindowHint, false);
    if (shown)
        show();
    if (m_nFrameMode == 0)
        CreateMainToolBar();
    else
        LoadCommandBars(m_nFrameMode);
    statusBar()->show();
    // restoreState matches bars by object name, so it has to come after the bars are rebuilt.
    if (m_hasSavedLayout) {
        (void)restoreState(m_savedLayout);
        m_hasSavedLayout = false;
        m_savedLayout.clear();
    }
    for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const auto kept = m_paneWindows.find(dock->objectName().toInt());
        if (dock->widget() == nullptr && kept != m_paneWindows.end())
            dock->setWidget(kept->second);
    }
}
