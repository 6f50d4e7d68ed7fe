#pragma once

// "整理数据库": page 390 ticks the databases of the task (the current one
// at first), page 161 re-indexes or packs them for the current period.
// Reorganise reports what the packer did: "数据库整理完成。" only when every
// table was packed, else the table it stopped at.

#include <string>
#include <vector>

#include "platform/ui/qt/WizardSheet.h"

class CFhBaseDoc;
class CFhDBFDatabase;
class CPackupPage1;
class CPageDBPackupSelDB;
class QLabel;

class CPackupSheet : public CWizardSheet {
public:
    explicit CPackupSheet(QWidget* parent = nullptr);
    ~CPackupSheet() override;

    int DoModal();

    // Each chosen database in order; the first failure ends it. When none
    // of them has a folder for the current period the status says that
    // nothing was reorganised.
    bool ReorganiseAll(QLabel* status, bool indexesOnly);
    // The current database for the current period.
    bool Reorganise(QLabel* status, bool indexesOnly);

    CFhBaseDoc* m_pDocument = nullptr;
    CFhDBFDatabase* m_pDatabase = nullptr;
    std::vector<CFhDBFDatabase*> m_vecDatabases;

    CPageDBPackupSelDB* m_pSelPage = nullptr;
    CPackupPage1* m_pWorkPage = nullptr;

private:
    // The databases of the run that had a period folder to work on.
    int m_nReorganised = 0;
};
