#pragma once

// The client's formula generator "公式生成器" (dialog 497): a script
// condition built by double-clicking cells of the task's fixed tables, one
// tab each, which appends "<table ID>.<cell name>" (the cell's label when it
// has no name), and by double-clicking operators of list 1448. "公式检查"
// compiles the text with the document's script engine.
//
// While it is open the tables show their design with the cell names, not a
// unit's data. In data entry it therefore runs inside the unit data guard:
// the user first saves or drops the current unit's edits (cancel: the dialog
// does not open), and the unit is loaded again when it closes. A task
// without fixed tables opens without tabs, only the edit box working.

#include <memory>
#include <string>
#include <vector>

#include <QDialog>

class CellModeGuard;
class CQuorbinDoc;
class CTable;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabBar;

namespace Quarne {

class CSelectTargetStandIn;

class CProduceFormula : public QDialog {
public:
    explicit CProduceFormula(QWidget* parent = nullptr);
    ~CProduceFormula() override;

    // IDOK or IDCANCEL; IDCANCEL without showing when the user cancelled
    // the question about the current unit's edits.
    int DoModal();
    // Builds the tabs and shows the first table (DoModal calls it).
    void OnInitDialog();

    // The double click on the table window: picks its current cell.
    void OnPickCell();
    // The double click on an operator (an invalid index only refreshes).
    void OnOperatorDoubleClick(int index);
    void OnOperatorSelected(int index);
    // 1487 "公式检查".
    void OnCheck();
    void ShowTab(int index);

    CTable* GetShownTable() const;
    const std::vector<CTable*>& GetFixedTables() const { return m_fixedTables; }
    std::string GetEditText() const;

    std::string m_strFormula;
    CQuorbinDoc* m_pDoc = nullptr;
    int m_nMode = 2;

    void accept() override;

private:
    struct Grid;
    void UpdateData(bool fromControls);

    std::unique_ptr<CSelectTargetStandIn> m_pTargets;
    std::unique_ptr<Grid> m_pGrid;
    std::vector<CTable*> m_fixedTables;
    std::string m_strTableID;
    // Cell names shown from the first OnInitDialog until DoModal returns.
    std::unique_ptr<CellModeGuard> m_pModes;
    bool m_bInitialised = false;
    QLabel* m_pDescription = nullptr;
    QListWidget* m_pOperators = nullptr;
    QTabBar* m_pTabs = nullptr;
    QLineEdit* m_pEdit = nullptr;
};

}  // namespace Quarne
