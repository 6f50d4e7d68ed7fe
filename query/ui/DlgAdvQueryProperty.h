#pragma once

// Dialog 139 "查询参数设置": the parameters of a multi-dimensional analysis:
// the number of classification indicators (edit 1011, spin 1019) and of
// vertical ones (1020, spin 1021), both spun from 0 to the column count,
// and the flags 1016 "显示合计", 1017 "合计在上方", 1018 "缩进显示" and 1022
// "以后不再显示本对话框". OK reads them back; the counts are not checked
// against each other.

#include <memory>

#include "query/QueryExport.h"

class QDialog;
class QWidget;

namespace Query {

class QUERY_API CDlgAdvQueryProperty {
public:
    explicit CDlgAdvQueryProperty(QWidget* parent = nullptr);
    ~CDlgAdvQueryProperty();
    CDlgAdvQueryProperty(const CDlgAdvQueryProperty&) = delete;
    CDlgAdvQueryProperty& operator=(const CDlgAdvQueryProperty&) = delete;

    void SetColCount(int count) { m_nColCount = count; }
    int DoModal();
    QDialog* GetSafeHwnd() const;

    int m_nTotalScalar = 0;
    int m_nHoriScalar = 0;
    bool m_bNeedSum = false;
    bool m_bSumOnTop = false;
    bool m_bIndent = false;
    bool m_bNeverPrompt = false;

private:
    void OnOK();
    int m_nColCount = 0;
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

}  // namespace Query
