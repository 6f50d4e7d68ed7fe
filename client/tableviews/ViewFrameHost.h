#pragma once

// What the table views, their child frames and the query windows need of
// the main frame around them: its window (toolbars and controls by object
// name), the command router, the docking panes, the zoom, the status bar,
// the bars a window kind adds, and the way back from a query window. The
// main frame (client/frame/MainFrame.h) implements it; a view finds it as
// its top-level window, and does without it when it has none (a view in a
// test or in a dialog of its own).

#include <string>

class CommandRouter;
class QDockWidget;
class QMainWindow;
class QString;
class QToolBar;

class CViewFrameHost {
public:
    virtual ~CViewFrameHost() = default;

    virtual QMainWindow* GetFrameWindow() = 0;
    virtual CommandRouter& GetRouter() = 0;
    // The pane's dock, created (hidden) on first request; null for an
    // unknown pane.
    virtual QDockWidget* GetPane(int paneId, bool create = false) = 0;
    virtual void ShowPane(int paneId) = 0;
    // Command 32788 of the table views: pane 238 on the right.
    virtual void ShowCellPropertyPane() = 0;
    // The zoom of combo 1054 of toolbar 502: 0 fit, 10 to 400, -1 after a
    // refusal, 100 without the toolbar.
    virtual int GetZoomScale() = 0;
    virtual void SetStatusPaneText(int pane, const std::string& text) = 0;
    // A toolbar of a document window's kind (499 the format bar), built from
    // its table with the frame's own controls.
    virtual QToolBar* AddCommandBar(unsigned resource, const QString& title) = 0;
    // A query window closes: the frame's menus and panes of the window it
    // returns to.
    virtual bool RestoreFromQuery() = 0;
};
