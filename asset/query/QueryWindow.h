#pragma once

// The window of one query document in the host's MDI area, until the query
// frame with its docking panes joins: the catalogue tree on the left (1015),
// and on the right the file and condition buttons, the tab strip of the
// chosen query's tables (1492) and the result table (59648).
//
// Choosing a query in the catalogue makes it the document's node, tells the
// host's main window (message 1224 with the node), asks for the query's
// condition and runs the query on OK; a double click asks again. The host's
// status panes "101" and "102" (labels of its status bar) show the
// document's texts; message 2024 with 0, 0 goes to the host's main window
// when the window closes.

#include <functional>
#include <memory>

#include <QWidget>

#include "asset/commonlib/database/tree/TreeNodeBuilder.h"
#include "asset/query/KestruneExport.h"

class CTable;
class CTableWnd;
class QAction;
class QMainWindow;
class QTabBar;
class QTreeWidgetItem;

namespace Tessilon {
class CNodeTreeCtrl;
}

namespace Kestrune {

class CQueryDoc;

class KESTRUNE_API CQueryWindow : public QWidget {
public:
    static constexpr unsigned ID_CATALOG_TREE = 1015;
    static constexpr unsigned ID_TAB_CONTROL = 1492;
    static constexpr unsigned ID_RESULT_VIEW = 59648;
    static constexpr unsigned QM_SHOW_PARAMETERS = 1224;
    static constexpr unsigned QM_SELECT_TABLE = 2024;

    // `mainWindow` gets the window's messages and shows its status panes.
    CQueryWindow(CQueryDoc* doc, QMainWindow* mainWindow, QWidget* parent = nullptr);
    ~CQueryWindow() override;

    // Builds the document's catalogue and shows it.
    void OnInitialUpdate();
    void OnUpdate(int hint);
    // Runs a command of the document and refreshes the buttons.
    void RunCommand(unsigned id);
    // Enables the buttons and sets the host's status panes.
    void UpdateCommands();

    // A catalogue node was chosen (selection) or chosen again (double click).
    void OnSelChanged(QTreeWidgetItem* item);
    void OnDblClk();

    CQueryDoc* GetDocument() const { return m_pDoc; }
    Tessilon::CNodeTreeCtrl* GetCatalogTree() const { return m_pTree.get(); }
    QTabBar* GetTabBar() const { return m_pTabs; }
    CTableWnd* GetTableWnd() const { return m_pTableWnd.get(); }
    QAction* GetAction(unsigned id) const;

    // Called once the window is being destroyed, before anything of it goes.
    void SetOnClosed(std::function<void()> closed) { m_onClosed = std::move(closed); }

private:
    void AskConditionAndRun(Tessilon::ITreeNodeBuilder::Node* node);
    void AskAgain(Tessilon::ITreeNodeBuilder::Node* node);
    void ShowTableNames();
    void ShowCurrentTable();

    CQueryDoc* m_pDoc;
    QMainWindow* m_pMainWindow;
    std::unique_ptr<Tessilon::CNodeTreeCtrl> m_pTree;
    std::unique_ptr<CTableWnd> m_pTableWnd;
    std::unique_ptr<CTable> m_pEmptyTable;  // shown while there is no result
    QTabBar* m_pTabs = nullptr;
    bool m_bReady = true;  // false while the tree is refilled
    std::function<void()> m_onClosed;
};

}  // namespace Kestrune
