#pragma once

// Dialog 546 "导入文本选项：": which float template row of the table takes the
// lines of a text file (combo 1482, "~n" for logical row n) and the file's
// first line to read (edit 1903, 1 to 100). After IDOK m_nTemplateRow is the
// template row's float row (CTable::OriPhyRowToFloatRow).

#include <memory>

class CTable;
class QWidget;
class QDialog;

namespace Quarne {

class CDlgImportTxt {
public:
    explicit CDlgImportTxt(QWidget* parent = nullptr);
    ~CDlgImportTxt();
    CDlgImportTxt(const CDlgImportTxt&) = delete;
    CDlgImportTxt& operator=(const CDlgImportTxt&) = delete;

    int DoModal();
    QDialog* GetSafeHwnd() const;

    int m_nStartLine = 1;
    CTable* m_pTable = nullptr;
    int m_nTemplateRow = 0;

private:
    bool OnInitDialog();
    void OnOK();
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

}  // namespace Quarne
