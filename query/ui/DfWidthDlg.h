#pragma once

// Dialog 155 "行高/列宽" of the query views: a row height or column width
// from 1 to 1000 (edit 1022 with its spin 1029), preset by the caller.

#include <memory>

#include "query/QueryExport.h"

class QDialog;
class QWidget;

namespace Query {

class QUERY_API DfWidthDlg {
public:
    explicit DfWidthDlg(QWidget* parent = nullptr);
    ~DfWidthDlg();
    DfWidthDlg(const DfWidthDlg&) = delete;
    DfWidthDlg& operator=(const DfWidthDlg&) = delete;

    int DoModal();
    QDialog* GetSafeHwnd() const;

    unsigned m_nValue = 0;

private:
    void OnOK();
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

}  // namespace Query
