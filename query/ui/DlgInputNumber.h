#pragma once

// Dialog 154 "插入": how many rows to insert, 1 to 100000 (edit 1030; its
// spin 1031 steps from 1 to 100), and whether after the current row (check
// box 1029). The caller may replace the label (static 1032) and check-box
// texts before DoModal.

#include <memory>
#include <string>

#include "query/QueryExport.h"

class QDialog;
class QWidget;

namespace Query {

class QUERY_API CDlgInputNumber {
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

}  // namespace Query
