#pragma once

// Dialog 147 "插入": how many rows (or columns) to insert, 1 to 100000 (edit
// 1022; its spin 1029 steps from 1 to 100), and whether after the current one
// (check box 1008). The caller may replace the label and check-box texts
// before DoModal.

#include <memory>
#include <string>

class QWidget;
class QDialog;

namespace Quarne {

class CDlgInputNumber {
public:
    explicit CDlgInputNumber(QWidget* parent = nullptr);
    ~CDlgInputNumber();
    CDlgInputNumber(const CDlgInputNumber&) = delete;
    CDlgInputNumber& operator=(const CDlgInputNumber&) = delete;

    int DoModal();
    QDialog* GetSafeHwnd() const;

    std::string m_strLabel = "插入行数:";
    std::string m_strCheck = "在当前行后插入";
    int m_nCount = 1;
    int m_nInsertAfter = 0;

private:
    void OnOK();
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

}  // namespace Quarne
