#pragma once

// The pages of the database split wizard (DBSplitSheet.h).

#include <set>
#include <string>

#include <QWizardPage>

class CDBSplitSheet;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTreeWidget;

// Page 106 "选择单位和目标数据库".
class CDBSplitPage1 : public QWizardPage {
public:
    explicit CDBSplitPage1(CDBSplitSheet* sheet);

    bool validatePage() override;
    // "..": the unit selection dialog over the document's unit tree.
    void OnSelectUnits();
    // The list from the sheet's units, each inserted at the top.
    void FillUnitList();

private:
    CDBSplitSheet* m_pSheet;
    QTreeWidget* m_pUnitList;
    QLineEdit* m_pNewName;
};

// Page 3609 "点击下一步开始分离数据".
class CDBSplitPage2 : public QWizardPage {
public:
    explicit CDBSplitPage2(CDBSplitSheet* sheet);

    void initializePage() override;
    // The first press runs the split and keeps the page with only Finish
    // offered; the next ends the wizard.
    bool validatePage() override;
    bool IsDone() const { return m_bDone; }

private:
    void RunSplit();

    CDBSplitSheet* m_pSheet;
    QProgressBar* m_pProgress;
    QLabel* m_pStatus;
    bool m_bDone = false;
};
