#pragma once

// Page 548 "选择要合并的数据库" of the database merge wizard: the source
// databases are ticked in a list of the task's databases, the target is
// chosen or typed. Leaving it forward fills the sheet's source roots and
// names, the target name and the target path.

#include <string>
#include <vector>

#include <QWizardPage>

class CFhBaseDoc;
class QComboBox;
class QTreeWidget;

// What the merge sheet shares with this page.
struct DBCombineSheetData {
    CFhBaseDoc* m_pDocument = nullptr;  // not owned
    std::vector<std::string> m_vecSourceRoots;
    std::vector<std::string> m_vecSourceNames;
    std::string m_strTargetName;
    std::string m_strTargetPath;
};

class CDlgDBCombinePage1 : public QWizardPage {
public:
    explicit CDlgDBCombinePage1(DBCombineSheetData* sheet, QWidget* parent = nullptr);

    void initializePage() override;
    // OnWizardNext: false keeps the page.
    bool validatePage() override;

private:
    DBCombineSheetData* m_pSheet;
    QTreeWidget* m_pList;
    QComboBox* m_pTarget;
};
