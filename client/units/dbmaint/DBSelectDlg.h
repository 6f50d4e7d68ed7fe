#pragma once

// Dialog 3558 "数据库管理": the task's databases in the document's order,
// created, renamed, deleted and moved at once on the list and the disk (the
// dialog's Cancel undoes nothing), and the one to open. However it closes
// (关闭, Esc, the close box, a double click) it ends with IDOK and the chosen
// database as its 1-based position, -1 for none.

#include <memory>
#include <string>

class CFhBaseDoc;
class QDialog;
class QWidget;

class CDBSelectDlg {
public:
    explicit CDBSelectDlg(QWidget* parent = nullptr);
    ~CDBSelectDlg();
    CDBSelectDlg(const CDBSelectDlg&) = delete;
    CDBSelectDlg& operator=(const CDBSelectDlg&) = delete;

    int DoModal();
    QDialog* GetSafeHwnd() const;

    // The document whose database list, current database, tables and period
    // the dialog uses; not owned.
    CFhBaseDoc* m_pDocument = nullptr;
    // With it set and no database, closing says "您没有建立任何数据库.".
    int m_bRequired = 0;
    int m_nSelection = -1;

private:
    struct Window;
    void OnInitDialog();
    void FillList(int select);
    int CurrentRow() const;
    void OnClose();
    void OnMove(int direction);
    void OnDelete();
    void OnNew();
    void OnRename();
    // The name is one of the listed databases' (ASCII case ignored).
    bool IsListedName(const std::string& name) const;
    bool FolderExists(const std::string& name) const;

    std::unique_ptr<Window> m_pWindow;
};
