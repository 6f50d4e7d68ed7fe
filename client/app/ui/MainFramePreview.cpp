// A query view's print preview over the main window: the preview's window
// takes the document area's place, and the menu bar, toolbars, panes and
// status bar that were shown are hidden until it ends, when exactly those
// come back with the documents.
#include "client/app/ui/MainFrame.h"

#include <QDockWidget>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

bool CMainFrame::IsShowingQueryPreview() const
{
    return centralWidget() != m_mdiArea;
}

bool CMainFrame::OnSetPreviewMode(bool preview, Query::CPrintPreviewState& state)
{
    if (preview) {
        if (state.window == nullptr || state.shown || IsShowingQueryPreview())
            return false;
        state.hidden.clear();
        QList<QWidget*> bars{menuBar()};
        for (QToolBar* bar : findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
            bars << bar;
        for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
            bars << dock;
        bars << statusBar();
        for (QWidget* bar : bars)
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
    for (const QPointer<QWidget>& bar : state.hidden)
        if (bar != nullptr)
            bar->show();
    state.hidden.clear();
    return true;
}
