#pragma once

// The client's main window: a QMainWindow over an MDI area, with the menu
// bar and toolbars of its working mode, the status bar, the docking panes
// around the document windows, full screen and the window styles. Every
// command goes through one CommandRouter: the open task document first,
// then the active document window, this frame, the application.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include "platform/ui/qt/CommandTarget.h"
#include "client/analysis/printing/ClientPrintDesigner.h"
#include "client/tableviews/ViewFrameHost.h"
#include "query/QueryHost.h"

class CAuditResult;
class CFoldTreeCtrl;
class CFrameTaskDocument;
class CLineTypeSelecter;
struct CommandBarEntry;
class CommandRouter;
class QDockWidget;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

// One open call of the query module: the command that asked for it, the
// template (509 design, 448 result, 513 quick query), the task file and
// the database the design windows work on.
struct CQueryWindowRequest {
    unsigned command = 0;
    unsigned templateId = 0;
    std::string taskPath;
    std::string database;
};

// What the frame takes from the application.
struct CMainFrameServices {
    std::function<CFrameTaskDocument*()> getTaskDocument;
    CommandTarget* application = nullptr;
    // The profile's window theme: the presets in, the translated themes out.
    std::function<void(int& paintTheme, int& paneTheme)> getWindowTheme;
    std::function<void(int theme, int pane)> setWindowTheme;
    std::function<bool()> isUserManageEnabled;
    std::function<void()> onUserManage;
    std::function<void()> onNetworkSettings;
    std::function<void()> onUploadData;
    // The query module's open calls; the window it gives becomes a document
    // window of the frame. Until the query windows are built, an empty
    // window named by the template stands in (also when this is unset).
    std::function<QWidget*(const CQueryWindowRequest&)> openQueryWindow;
};

class CMainFrame : public QMainWindow,
                   public CommandTarget,
                   public Query::IQueryHost,
                   public CViewFrameHost,
                   public Quarne::IPrintPreviewModeHost {
public:
    explicit CMainFrame(CMainFrameServices services, QWidget* parent = nullptr);
    ~CMainFrame() override;

    QMainWindow* GetFrameWindow() override { return this; }
    CommandRouter& GetRouter() override { return *m_router; }
    QMdiArea* GetMdiArea() const { return m_mdiArea; }

    // Command bars of the mode (0 main, 1 data entry, 4 query design, 5
    // query result, 6 quick query).
    void LoadCommandBars(int mode);
    void CreateMainToolBar();
    int GetFrameMode() const { return m_nFrameMode; }

    // The zoom of combo 1054 of toolbar 502: 0 fit, 10 to 400, -1 after a
    // refusal, 100 without the toolbar.
    int GetZoomScale() override;
    void SetMoneyUnit(double unit);
    int GetMoneyUnitIndex() const;

    void SetStatusPaneText(int pane, const std::string& text) override;

    // The window of a pane is made by its factory when the pane is first
    // shown; a factory that gives null leaves the pane empty.
    using PaneFactory = std::function<QWidget*()>;
    void SetPaneFactory(int paneId, PaneFactory factory);
    // The data-entry window; it may implement CFrameChild.
    void SetInputFrameFactory(std::function<QWidget*()> factory);
    // The client's query result window of 40441 and 1124, one at a time
    // (again, it is activated); without a factory the query module's open
    // call stands in.
    void SetQueryResultFactory(std::function<QWidget*()> factory);
    // The result window of a design's run (message 1725), a new one each
    // time; without a factory the query module's own result window opens.
    void SetRunResultFactory(std::function<QWidget*()> factory);
    // The quick query's window (40511); 40511 stays greyed without it.
    void SetQuickQueryFactory(std::function<QWidget*()> factory);
    // The pane's dock, created (hidden) on first request; null for an
    // unknown pane.
    QDockWidget* GetPane(int paneId, bool create = false) override;
    void ShowPane(int paneId) override;
    // The template tree of pane 236 (the folder tree of the query
    // templates), or null while the pane has no such window.
    CFoldTreeCtrl* GetFolderTree();
    long SendPaneMessage(int paneId, unsigned message, unsigned long wParam, long lParam);
    long SendToUnitPanes(unsigned message, unsigned long wParam, long lParam);
    // Pane 221 shows the results, which its view owns from now on (freed
    // without the view); the document's views get hint 3.
    void ShowAuditMessages(std::vector<CAuditResult*> results = {});
    // Hides pane 221 after an audit that found nothing.
    void CloseAuditPane();
    // The view of pane 221 forgets its results (the task's tables go).
    void ClearAuditMessages();
    // Command 32788 of the table views: pane 238 on the right.
    void ShowCellPropertyPane() override;

    bool CreateInputFrame();
    // Closes the active document window and, when none is left, the panes,
    // back to the main command bars (also when the task closes).
    void CloseTaskWindows();
    // Around a query window: the folders "查询" of the task, the pane layout
    // and the menus of the window the frame returns to.
    bool PrepareForQuery();
    bool RestoreFromQuery() override;
    // A toolbar of a document window's kind (499 the format bar), built from
    // its table with the frame's own controls.
    QToolBar* AddCommandBar(unsigned resource, const QString& title) override;
    // The line-type combo of control 33921; null until a bar asks for it.
    CLineTypeSelecter* GetLineTypeSelecter() const;
    bool IsFullScreen() const { return m_bFullScreen != 0; }
    // The paint theme of the current window style (0, 2, 3; 1 preset).
    int GetPaintTheme() const { return m_nPaintTheme; }

    void UpdateFrameTitle();

    // The query module's host: message 1725 opens its result window; the
    // query document of the active document window.
    long SendMessage(unsigned message, unsigned long wParam, long lParam) override;
    Query::CQueryDoc* GetActiveQueryDocument() override;
    // A query view's preview over the document area (MainFrameQueryPreview.cpp).
    bool OnSetPreviewMode(bool preview, Query::CPrintPreviewState& state) override;
    bool IsShowingQueryPreview() const;

    // The preview switch around the client's print designer, a window of
    // its own over this one: the panes and bars here stay as they are.
    void EnterPrintPreview(QMainWindow& preview, CommandRouter& router) override;
    void LeavePrintPreview() override;
    bool IsInPrintPreview() const { return m_bInPreview != 0; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A double-click on the database pane opens database management; a
    // document window that hides as it closes hands the activation back to
    // the window it came from.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddFrameCommands();
    bool FilterCommand(unsigned id);
    // Takes a bar of the mode that is left out of the frame and deletes it
    // on the next turn of the event loop.
    void RetireLater(QWidget* widget);
    void RemoveToolBars();
    QToolBar* AddToolBar(unsigned resource, const QString& title);
    void LoadMenuBar(unsigned resource);
    void DropStaleMenus();
    // A top-level menu none of whose items is enabled is greyed too: it
    // would open on nothing to choose.
    void UpdateMenuTitles();
    // Every command's state and the menu titles, once on the next idle turn.
    void RequestFrameUpdate();
    void AdjustExtractionMenu(QMenu* menu);
    void OnDataEntry();
    void OnQueryWindow(unsigned command);
    void OnQueryResultWindow();
    void OnQuickQuery();
    // Pane 229 "查询条件" beside the query design windows.
    void ShowConditionPane();
    // Pane 237 "查询指标" under it while a quick query is open.
    void ShowQueryIndicatorPane();
    QMdiSubWindow* OpenQueryWindow(unsigned command, unsigned templateId);
    QMdiSubWindow* OpenQueryResultFrame(unsigned command);
    // A document window of the MDI area, shown maximised and made active; it
    // is deleted when it closes, and closing it activates the window that
    // was active when it opened, when that one is still open.
    QMdiSubWindow* AddDocumentWindow(QWidget* window);
    // The document windows that are open (a closed one may wait for its
    // deletion).
    QList<QMdiSubWindow*> DocumentWindows() const;
    // The bars and panes follow the active document window: those of its
    // kind's mode, or task mode when no document window is left. The window
    // that left and the one that became active are told, so that they take
    // their own bars out and put them in.
    void FollowActiveWindow();
    void SwitchMode(int mode);
    void ReturnToTaskMode();
    // The task's database, closed while a query design window holds its
    // files, opens again once no design window is left; true when it did.
    bool ReopenTaskDatabase();
    void AddCommandBarControl(QToolBar* bar, unsigned resource, const CommandBarEntry& entry);
    void OnFullScreen();
    void OnLeaveFullScreen();
    void ApplyWindowStyle(int paintTheme, int paneTheme);
    // Puts back a layout kept by full screen or a query window, once, and
    // gives every pane without a window its window again.
    void RestorePaneLayout(QByteArray& layout, bool& kept);
    QStringList VisiblePanes() const;
    // Fills the grid of pane 238 from the active document window.
    void UpdateCellPropertyPane(QWidget* window);
    QMdiSubWindow* ActiveChild() const;
    CFrameTaskDocument* Task() const;

    CMainFrameServices m_services;
    std::unique_ptr<CommandRouter> m_router;
    QMdiArea* m_mdiArea = nullptr;
    int m_nFrameMode = 0;
    int m_bFullScreen = 0;
    int m_bInPreview = 0;
    // The task document's mode while the preview is open.
    int m_nSavedDocMode = 0;
    int m_nPaintTheme = 1;
    int m_nPaneTheme = 2;
    std::map<int, QWidget*> m_paneWindows;
    std::map<int, PaneFactory> m_paneFactories;
    std::function<QWidget*()> m_inputFrameFactory;
    std::function<QWidget*()> m_queryResultFactory;
    std::function<QWidget*()> m_runResultFactory;
    std::function<QWidget*()> m_quickQueryFactory;
    QByteArray m_savedLayout;
    bool m_hasSavedLayout = false;
    QPointer<CLineTypeSelecter> m_wndLineType;
    // The task time's menu entries and its button on bar 127, found once
    // after the bars were built (AddToolBar, LoadMenuBar make them): the
    // update of 40468 runs after every command, and a search of the
    // frame's every descendant cost more than most commands themselves.
    std::vector<QPointer<QAction>> m_periodActions;
    QPointer<QAction> m_periodButton;
    bool m_bPeriodActionsFound = false;
    // Commands of the loaded menus and bars that stay hidden whatever their
    // update handlers answer: the certificates without their template.
    std::vector<unsigned> m_hiddenCommands;
    // The pane layout each working mode had when the frame left it, with
    // the panes it showed: a pane made later in another mode stays hidden
    // when the mode comes back.
    struct ModePanes {
        QByteArray layout;
        QStringList shown;
    };
    std::map<int, ModePanes> m_modePanes;
    QStringList m_panesBeforeWindow;
    bool m_bPanesNoted = false;
    QPointer<QMdiSubWindow> m_pReturnFrame;
    // Each document window with the window that was active when it opened.
    std::vector<std::pair<QPointer<QMdiSubWindow>, QPointer<QMdiSubWindow>>> m_returnFrames;
    // Bars taken out by RetireLater and not deleted yet.
    std::vector<QPointer<QWidget>> m_retired;
    bool m_bFollowing = false;
    bool m_bUpdatePending = false;
    // The task's database was closed for a query design window.
    bool m_bTaskDatabaseClosed = false;
    QPointer<QMdiSubWindow> m_pTemplateQueryFrame;
    QPointer<QMdiSubWindow> m_pVertQueryFrame;
    QPointer<QMdiSubWindow> m_pHoriQueryFrame;
    QPointer<QMdiSubWindow> m_pQuickResultFrame;
    QPointer<QMdiSubWindow> m_pQueryResultFrame;
    QPointer<QMdiSubWindow> m_pMenuChild;
};
