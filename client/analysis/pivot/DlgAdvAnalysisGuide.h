#pragma once

// Dialog 588 "选择分类指标": the classification indicators of an advanced
// analysis. The tree lists every stored text cell of the task tables (only
// dictionary cells with "只显示枚举指标"); ">" or a double click appends
// the caret cell's key to the horizontal or the vertical list, as the
// combo box chooses, once; the list box shows the chosen list, whose
// entries move up and down or go. OK takes the three layout flags.
//
// Calling protocol: fill the tables, the two lists and the flags, DoModal,
// read them back after IDOK (cancel leaves them as they were given).

#include <map>
#include <memory>
#include <string>
#include <vector>

class CTable;
class QDialog;
class QTreeWidgetItem;
class QWidget;

namespace Quarne {

class CDlgAdvAnalysisGuide {
public:
    explicit CDlgAdvAnalysisGuide(QWidget* parent = nullptr);
    ~CDlgAdvAnalysisGuide();
    CDlgAdvAnalysisGuide(const CDlgAdvAnalysisGuide&) = delete;
    CDlgAdvAnalysisGuide& operator=(const CDlgAdvAnalysisGuide&) = delete;

    std::vector<CTable*> m_tables;  // not owned
    std::vector<std::string> m_horiScalars;
    std::vector<std::string> m_vertScalars;
    bool m_bNeedSum = false;
    bool m_bSumOnTop = false;
    bool m_bIndent = false;

    int DoModal();
    // Builds the window and fills it (OnInitDialog) without showing it.
    QDialog* Create();
    QDialog* GetSafeHwnd() const;

    void FillTree();
    void FillList();
    void OnAdd();
    void OnMoveUp();
    void OnMoveDown();
    void OnDelete();
    void OnOK();

private:
    struct Window;
    void OnInitDialog();
    // The list the combo box shows: 0 horizontal, else vertical.
    std::vector<std::string>& ChosenList();
    void MoveSelected(int step);

    QWidget* m_pParent;
    std::unique_ptr<Window> m_pWindow;
    std::map<const QTreeWidgetItem*, std::string> m_itemKeys;
    // What the lists were when the dialog opened: cancel gives them back.
    std::vector<std::string> m_savedHori, m_savedVert;
};

}  // namespace Quarne
