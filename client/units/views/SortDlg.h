#pragma once

// Dialog 405 "单位列表排序. . .": how the unit list is sorted (by name, by
// key, or by an indicator, which the dialog offers but the list cannot do
// yet) and in which direction. The indicators typed are kept in the task's
// option file. OK stores the choice in the document's list sort kind and
// direction.

#include <string>
#include <vector>

#include <QDialog>

class CQuorbinDoc;
class CTable;
class QButtonGroup;
class QComboBox;
class QPushButton;

class CSortDlg : public QDialog {
public:
    CSortDlg(CQuorbinDoc* document, std::vector<CTable*> tables, QWidget* parent = nullptr);

    int DoModal();

    std::string m_strIndicator;
    std::vector<std::string> m_history;
    int m_nSortKind = -1;
    int m_nDirection = -1;

    // Reads the controls; false (the dialog stays) after "请输入排序指标！".
    bool OnOK();

private:
    void OnInitDialog();
    void UpdateData(bool save);
    void EnableIndicator();
    void OnFormulaGenerator();

    CQuorbinDoc* m_pDocument;
    std::vector<CTable*> m_tables;
    QComboBox* m_pIndicator;
    QButtonGroup* m_pKinds;
    QButtonGroup* m_pDirections;
    QPushButton* m_pGenerator;
};
