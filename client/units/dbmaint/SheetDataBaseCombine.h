#pragma once

// The three-page sheet of "接收数据" (caption "接收下级数据", mode 0:
// receive page, table page, load page) and "数据库合并" (caption
// "合并数据库", mode 1: database page 548, table page, load page). The sheet
// holds what its pages share: the package files, the selected tables, the
// source databases with their names and the target.

#include <map>
#include <string>
#include <vector>

#include "client/units/dbmaint/DlgDBCombinePage1.h"
#include "platform/ui/qt/WizardSheet.h"

class CDlgDBUploadPage1;
class CDlgDBUploadPage2;
class CDownLoadPageSelTable;

class CSheetDataBaseCombine : public CWizardSheet, public DBCombineSheetData {
public:
    CSheetDataBaseCombine(const char* caption, QWidget* parent = nullptr, unsigned startPage = 0);
    ~CSheetDataBaseCombine() override;

    // 0 receive, 1 merge; rebuilds the page list (any other mode leaves the
    // sheet without pages).
    void SetCombineMode(int mode);
    // Gives the table page the document's tables and runs the sheet; IDOK
    // after "完成".
    int DoModal();

    int m_nMode = 0;
    // Key to name of the units already in the current database.
    std::map<std::string, std::string> m_existingUnits;
    std::vector<std::string> m_vecPackageFiles;

    CDlgDBUploadPage1* m_pUploadPage1;
    CDlgDBCombinePage1* m_pCombinePage1;
    CDownLoadPageSelTable* m_pPageSelTable;
    CDlgDBUploadPage2* m_pUploadPage2;
};
