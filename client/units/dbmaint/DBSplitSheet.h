#pragma once

// The database split wizard: page 1 chooses the units and names the new
// database, the table page the tables, page 2 copies their data for every
// period folder of the current database into the new database and then
// offers only Finish.

#include <map>
#include <string>

class CDBSplitPage1;
class CDBSplitPage2;
class CDownLoadPageSelTable;
class CFhBaseDoc;
class QWidget;
class QWizard;

class CDBSplitSheet {
public:
    explicit CDBSplitSheet(QWidget* parent = nullptr);
    ~CDBSplitSheet();
    CDBSplitSheet(const CDBSplitSheet&) = delete;
    CDBSplitSheet& operator=(const CDBSplitSheet&) = delete;

    // IDOK when the wizard ended with Finish.
    int DoModal();
    // While DoModal runs: the wizard window.
    QWizard* GetWizard() const { return m_pWizard; }

    CFhBaseDoc* m_pDocument = nullptr;  // not owned
    // Chosen units: code to name.
    std::map<std::string, std::string> m_mapUnits;
    std::string m_strNewName;

    CDBSplitPage1* m_pPage1 = nullptr;
    CDBSplitPage2* m_pPage2 = nullptr;
    CDownLoadPageSelTable* m_pPageSelTable = nullptr;

private:
    QWidget* m_pParent;
    QWizard* m_pWizard = nullptr;
};
