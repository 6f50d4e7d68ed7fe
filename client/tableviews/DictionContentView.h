#pragma once

// The right pane of the code dictionary window: the chosen dictionary's
// codes as a two-column read-only table ("代码", "代码含义") or as a tree,
// switched by SetDisplayMode. It reads the chosen dictionary and the
// factory from its owner, the window.

#include <memory>

#include <QWidget>

#include "table/CellModeGuard.h"

class CTable;
class CTableEditWnd;
namespace Report {
class CDictionTreeCtrl;
}
namespace ZelkorTable {
class CDicTableModel;
class Diction;
}  // namespace ZelkorTable

namespace Quarne {

class CDictionDlg;

class CDictionContentView : public QWidget {
public:
    explicit CDictionContentView(QWidget* parent = nullptr);
    ~CDictionContentView() override;

    void SetOwner(CDictionDlg* owner) { m_pOwner = owner; }
    // 0 the table, 1 the tree; nothing when the mode is the current one.
    void SetDisplayMode(int mode);
    int GetDisplayMode() const { return m_nDisplayMode; }
    // Shows the owner's chosen dictionary in the current mode.
    void OnUpdate();

    CTable* GetTable() const { return m_pTable.get(); }
    CTableEditWnd* GetGrid() const { return m_pGrid.get(); }
    Report::CDictionTreeCtrl& GetTree() const { return *m_pTree; }
    ZelkorTable::CDicTableModel& GetModel() const { return *m_pModel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ZelkorTable::Diction* ChosenDiction() const;
    void NewTable(ZelkorTable::Diction* diction);
    void LoadDictionIntoTable(ZelkorTable::Diction* diction);
    void RebuildTree(ZelkorTable::Diction* diction);
    void ShowGrid();

    // The codes show as they are stored, not by their names, while the
    // view lives; made first and gone last.
    CellModeGuard m_modes{0, 0};
    std::unique_ptr<CTableEditWnd> m_pGrid;
    std::unique_ptr<CTable> m_pTable;
    int m_nDisplayMode = -1;
    std::unique_ptr<Report::CDictionTreeCtrl> m_pTree;
    std::unique_ptr<ZelkorTable::CDicTableModel> m_pModel;
    CDictionDlg* m_pOwner = nullptr;
};

}  // namespace Quarne
