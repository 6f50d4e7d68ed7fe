#pragma once

// The query window of a query document in the host's MDI area: a main
// window of its own inside the sub-window, with the menu 文件, 编辑, 视图,
// 打印, 帮助, the tab strip of the chosen query's tables ("132") above the
// result view ("59648"), the catalogue pane "1014" on the left and, from
// the first chosen query on, the parameter pane "1012" on the right.
// Commands go to the view, then the document, then the frame.
//
// The tool bar the host shows while a query window is active ("工具条") is
// made of the frame's actions under its child object "150": 57601, 57603,
// 57609, 57607, 57602 and 32775, with separators between. The frame tells
// the host's main window when it goes (message 2024 with 0 and 0).
//
// Window messages it answers: 2024 (a tab's index: the result of that
// index is shown), 2025 (the tab names), 1224 (a chosen catalogue node:
// the parameter pane shows its parameters), 1225 (answered with 0).

#include <functional>
#include <memory>

#include <QMainWindow>

#include "asset/commonlib/database/tree/TreeNodeBuilder.h"
#include "asset/commonlib/grid/WindowThemeManager.h"
#include "asset/query/KestruneExport.h"
#include "platform/ui/qt/CommandTarget.h"

class CommandRouter;
class QDockWidget;

namespace Kestrune {

class CCatalogView;
class CQueryDoc;
class CQueryView;
class CTabDialogBar;
class ParameterGridWnd;

class KESTRUNE_API CQueryChildFrame : public QMainWindow, public CommandTarget, public Tessilon::IThemeDockingPanes {
public:
    static constexpr unsigned ID_CATALOG_PANE = 1014;
    static constexpr unsigned ID_PARAMETER_PANE = 1012;
    static constexpr unsigned ID_TOOLBAR = 150;
    static constexpr unsigned QM_SELECT_TABLE = 2024;
    static constexpr unsigned QM_SET_TABLE_NAMES = 2025;
    static constexpr unsigned QM_SHOW_PARAMETERS = 1224;
    static constexpr unsigned QM_PARAMETER_CHANGED = 1225;

    // `mainWindow` is the host's; it receives the frame's messages.
    CQueryChildFrame(CQueryDoc* doc, QMainWindow* mainWindow, QWidget* parent = nullptr);
    ~CQueryChildFrame() override;

    // Builds the catalogue and shows it.
    void OnInitialUpdate();
    void OnShowParameters(Tessilon::ITreeNodeBuilder::Node* node);
    // Enables the commands, sets their texts and the host's status panes.
    void UpdateCommands();
    // Runs a command through the route; false when nothing handled it.
    bool RunCommand(unsigned id);

    CQueryDoc* GetDocument() const { return m_pDoc; }
    CQueryView* GetView() const { return m_pView; }
    CCatalogView* GetCatalogView() const { return m_pCatalog; }
    CTabDialogBar* GetTabBar() const { return m_pTabBar; }
    ParameterGridWnd* GetParameterGrid() const { return m_pParameters; }
    QDockWidget* GetPane(unsigned id) const;
    CommandRouter* GetRouter() const { return m_pRouter.get(); }
    // Called while the frame is being destroyed, once nothing of it refers
    // to the document any more.
    void SetOnClosed(std::function<void()> closed) { m_onClosed = std::move(closed); }

    void SetTheme(int theme) override;
    void SetTabAppearance(int appearance) override;
    void SetTabColor(int colorSet) override;

protected:
    bool event(QEvent* event) override;

private:
    void CreateMenus();
    void CreateToolBarActions();
    QDockWidget* AddPane(unsigned id, Qt::DockWidgetArea area, QWidget* content);
    void OnUpdate(int hint);

    CQueryDoc* m_pDoc;
    QMainWindow* m_pMainWindow;
    std::unique_ptr<CommandRouter> m_pRouter;
    CTabDialogBar* m_pTabBar = nullptr;
    CQueryView* m_pView = nullptr;
    CCatalogView* m_pCatalog = nullptr;
    ParameterGridWnd* m_pParameters = nullptr;
    std::function<void()> m_onClosed;
};

}  // namespace Kestrune
