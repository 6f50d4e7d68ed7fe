#pragma once

// Window 163 "字典编辑": the code dictionaries of the open task. On the left
// the list of dictionaries by ID and name over the chosen one's properties
// (read-only: the window changes no dictionary), on the right the chosen
// dictionary's codes as a table or a tree, switched by the toolbar.
//
// The content view sets the process-wide cell display (CCell::m_nDrawMode
// and m_nDispContent) to 0 so codes show as stored, and puts the values the
// process had back when it goes with the window, so data entry draws as
// before.

#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "client/tableviews/KeepOpenDialog.h"

class PropertyGrid;
class QAction;
class QToolBar;
class QTreeWidget;
class CQuorbinDoc;
namespace ZelkorTable {
class DictionFactory;
}

namespace Quarne {

class CDictionContentView;
class CDictionDlg;

class CDictNameListView : public QWidget {
public:
    explicit CDictNameListView(QWidget* parent = nullptr);

    void SetOwner(CDictionDlg* owner) { m_pOwner = owner; }
    // Fills the list with the factory's dictionaries; the chosen one is
    // selected.
    void OnInitialUpdate();
    void OnUpdate() {}
    void RefreshProperties();
    // The levels as "1,3": decimal numbers joined by ",", empty for none.
    static std::string JoinLevels(const std::vector<int>& levels);
    // The reverse of JoinLevels as the dictionary editor reads it: a piece
    // before a comma always counts, the last one only when it is not 0.
    static std::vector<int> ParseLevels(const std::string& text);

    QTreeWidget* GetList() const { return m_pList; }
    PropertyGrid* GetPropertyGrid() const { return m_pGrid; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnItemFocused(int index);

    QTreeWidget* m_pList;
    PropertyGrid* m_pGrid;
    CDictionDlg* m_pOwner = nullptr;
};

// Keys go to the control that has the focus: Enter and Escape do not end
// the window.
class CDictionDlg : public CKeepOpenDialog {
public:
    explicit CDictionDlg(QWidget* parent = nullptr);
    ~CDictionDlg() override;

    void SetDictionFactory(ZelkorTable::DictionFactory* factory) { m_pFactory = factory; }
    ZelkorTable::DictionFactory* GetDictionFactory() const { return m_pFactory; }
    const std::string& GetCurrentDictionID() const { return m_strCurrentID; }
    void SetCurrentDictionID(const std::string& id);
    void RefreshViews();
    bool OnInitDialog();

    // The toolbar's commands: 32954 table, 32955 tree, 32963 close.
    void OnCommand(unsigned id);
    int GetDisplayMode() const { return m_nDisplayMode; }
    CDictNameListView* GetListView() const { return m_pListView; }
    CDictionContentView* GetContentView() const { return m_pContentView; }

private:
    void UpdateCommands();

    QToolBar* m_pToolBar;
    std::string m_strCurrentID;
    CDictNameListView* m_pListView;
    CDictionContentView* m_pContentView;
    ZelkorTable::DictionFactory* m_pFactory = nullptr;
    int m_nDisplayMode = 0;
    QAction* m_pTableAction = nullptr;
    QAction* m_pTreeAction = nullptr;
};

// 40526 "代码字典(&D)" of the task document opens the window over the task's
// dictionary factory.
void InstallDictionDialog();

}  // namespace Quarne
