// A query view's print preview over the main window: the preview's window
// takes the document area's place, and the menu bar, toolbars, panes and
// status bar that were shown are hidden until it ends, when exactly those
// come back with the documents.
#include "client/frame/MainFrame.h"

#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

bool CMainFrame::IsShowingQueryPreview() const
{
    return centralWidget() != m_mdiArea;
}

namespace {

QList<QWidget*> FrameBars(QMainWindow& frame)
{
    QList<QWidget*> bars{frame.menuBar()};
    for (QToolBar* bar : frame.findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
        bars << bar;
    for (QDockWidget* dock : frame.findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        bars << dock;
    bars << frame.statusBar();
    return bars;
}

}  // namespace

bool CMainFrame::OnSetPreviewMode(bool preview, Query::CPrintPreviewState& state)
{
    if (preview) {
        if (state.window == nullptr || state.shown || IsShowingQueryPreview())
            return false;
        state.hidden.clear();
        for (QWidget* bar : FrameBars(*this))
            if (!bar->isHidden()) {
                state.hidden.emplace_back(bar);
                bar->hide();
            }
        // The documents stay this frame's, out of sight behind the preview.
        QWidget* documents = takeCentralWidget();
        documents->setParent(this);
        documents->hide();
        state.documents = documents;
        setCentralWidget(state.window);
        state.window->show();
        state.shown = true;
        // The hidden area gives up its active window: the bars do not
        // follow that while the preview is shown.
        m_bFollowing = true;
        return true;
    }
    if (!state.shown)
        return false;
    state.shown = false;
    if (centralWidget() == state.window) {
        QWidget* window = takeCentralWidget();
        window->hide();
    }
    if (state.documents != nullptr && state.documents == m_mdiArea) {
        setCentralWidget(m_mdiArea);
        m_mdiArea->show();
    }
    // The area gave up its active window while hidden: the window whose
    // menus were shown is active again.
    if (!m_pMenuChild.isNull() && !m_pMenuChild->isHidden())
        m_mdiArea->setActiveSubWindow(m_pMenuChild);
    m_bFollowing = false;
    // Exactly the bars of before: a document window shown again may have
    // put up one of its own meanwhile.
    for (QWidget* bar : FrameBars(*this)) {
        bool shown = false;
        for (const QPointer<QWidget>& was : state.hidden)
            shown = shown || was == bar;
        bar->setVisible(shown);
    }
    state.hidden.clear();
    return true;
}
