#pragma once

// Dialog 130 "新建数据库": the name of a new database (edit 1035). A name
// DfFhDB refuses, or one that the caller's existing names already hold
// (compared ignoring ASCII case, as database folders are named in either
// case), keeps the dialog open.

#include <memory>
#include <string>
#include <vector>

class QWidget;
class QDialog;

namespace Quarne {

class DfFhDBDlg {
public:
    explicit DfFhDBDlg(QWidget* parent = nullptr);
    ~DfFhDBDlg();
    DfFhDBDlg(const DfFhDBDlg&) = delete;
    DfFhDBDlg& operator=(const DfFhDBDlg&) = delete;

    int DoModal();
    QDialog* GetSafeHwnd() const;

    std::vector<std::string> m_existing;
    std::string m_strName;

private:
    void OnOK();
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

}  // namespace Quarne
