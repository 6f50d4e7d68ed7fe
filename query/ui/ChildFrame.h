#pragma once

// The frame both query windows stand on: the tab bar of the document's
// tables at the top, the view below, and the panes of the window, which
// belong to it and not to the main window (its own QMainWindow holds
// them): 102 the table list (list 101; pops up, jumps to a table, hides),
// 104 the cell properties (grid 59658, "单元格属性"). The frame owns its
// document and view; closing it closes both. 40444 closes the frame's own
// window, never the main window. While it is the active window it puts
// its cell display modes into effect and gives back the ones it found when
// it is left.

#include <map>
#include <memory>
#include <vector>

#include <QWidget>

#include "platform/ui/qt/CommandTarget.h"
#include "query/QueryExport.h"

class CCellPropertyGrid;
class CTable;
class QDockWidget;
class QListWidget;
class QMainWindow;

namespace Query {

struct CPrintPreviewState;
class CQueryDoc;
class CQueryView;
class CTableDialogBar;

class QUERY_API CChildFrame : public QWidget {
public:
    CChildFrame();
    ~CChildFrame() override;

    // The inner window, the list and pane 102; false when they cannot be
    // made.
    virtual bool OnCreate();
    // The frame takes the document and the view (created already over it).
    void Attach(std::unique_ptr<CQueryDoc> document, std::unique_ptr<CQueryView> view);

    CQueryDoc* GetActiveDocument() const { return m_pDocument.get(); }
    CQueryView* GetActiveView() const { return m_pView.get(); }
    CTableDialogBar* GetTabBar() const { return m_pTabBar; }
    QMainWindow* GetPaneHost() const { return m_pInner; }
    QListWidget* GetTableList() const { return m_pList; }
    QDockWidget* GetPane(int id) const;
    CCellPropertyGrid* GetPropertyGrid() const { return m_pPropertyGrid; }
    bool IsCellPropertyPaneOpen() const;
    CommandTarget& GetCommands() { return m_commands; }

    // The document's new table list: the list and the tabs are made again.
    void SetTables(const std::vector<CTable*>& tables);
    // The document switched tables: the tab follows.
    void FollowCurrentTable(int index);
    void FillTableList();
    void ShowTableList();
    void ShowCellPropertyPane();

    // The window takes the display modes its document set as its own and
    // gives back those found before the document was made, until it is
    // activated.
    void TakeOwnModes(int foundDispContent, int foundDrawMode);

    bool IsFrameWnd() const { return m_bFrame; }
    void SetFrameFlag(bool on) { m_bFrame = on; }
    // The preview of this window's view goes over the whole main window:
    // the query environment's host shows it and hides its bars around it.
    // False when there is no host or it shows no preview.
    virtual bool OnSetPreviewMode(bool preview, CPrintPreviewState& state);

    // The window became active (true) or was left.
    virtual void OnUpdateFrameMenu(bool activate);

    // The pane setting of the client's profile ("WindowTheme" "pane"); the
    // client sets it at start-up, 2 without it.
    inline static int (*s_pPaneThemeSetting)() = nullptr;
    // The panes' look for a pane setting, as the main window's styles show
    // the docking themes: 1 the plain theme 5, 2 the light blue theme 1
    // with rounded tabs; other settings leave the look as it is.
    void ApplyWindowTheme(int paneSetting);
    // 0 until a setting chose one.
    int GetDockingTheme() const { return m_nDockingTheme; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Pane 102 shown: the list is filled and follows the current tab.
    virtual void OnPaneShown(int id);
    // The derived frame lets go of its document before the frame goes.
    virtual void CloseDocument() {}
    QDockWidget* CreatePane(int id, Qt::DockWidgetArea area, QWidget* content, const QSize& size);
    // A pane made after the theme was applied gets its look too.
    void ApplyPaneTheme(QDockWidget* pane) const;
    void PlaceTabBar(CTableDialogBar* bar);
    // Gives back the display modes it found when it became active (if it
    // is), lets the view go and closes the document, whose mode guard has
    // the last word on the modes (table/CellModeGuard.h); once. A derived
    // frame calls it from its own destructor, where its CloseDocument
    // still runs.
    void TearDown();

    std::unique_ptr<CQueryDoc> m_pDocument;
    std::unique_ptr<CQueryView> m_pView;
    QMainWindow* m_pInner = nullptr;
    std::map<int, QWidget*> m_attached;

private:
    void OnListSelection(int row);

    CTableDialogBar* m_pTabBar = nullptr;
    QListWidget* m_pList = nullptr;
    CCellPropertyGrid* m_pPropertyGrid = nullptr;
    std::vector<CTable*> m_tables;
    bool m_bFrame = true;
    int m_nDockingTheme = 0;
    bool m_bTornDown = false;
    bool m_bActive = false;
    CommandTarget m_commands;
    // The display modes of this window and those it found when it became
    // active.
    int m_nOwnDispContent = -1;
    int m_nOwnDrawMode = -1;
    int m_nFoundDispContent = 0;
    int m_nFoundDrawMode = 0;
};

}  // namespace Query
