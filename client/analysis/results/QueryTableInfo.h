#pragma once

// Dialog 517 "查询表信息：": the name (edit 1525) and ID (edit 1526) of a
// query table. OK refuses an empty name, an empty ID and, with a document
// set, an ID another table of that document already has.

#include <memory>
#include <string>

class QDialog;
class QWidget;

namespace Quarne {

class CQueryDoc;

class CQueryTableInfo {
public:
    explicit CQueryTableInfo(QWidget* parent = nullptr);
    ~CQueryTableInfo();
    CQueryTableInfo(const CQueryTableInfo&) = delete;
    CQueryTableInfo& operator=(const CQueryTableInfo&) = delete;

    // The document whose other tables the ID must not repeat (not owned).
    void SetDocument(CQueryDoc* document) { m_pDocument = document; }
    int DoModal();
    QDialog* GetSafeHwnd() const;
    // The checks of OK; true when the dialog closed.
    bool OnOK();

    std::string m_strTableName;
    std::string m_strTableID;

private:
    struct Window;
    std::unique_ptr<Window> m_pWindow;
    CQueryDoc* m_pDocument = nullptr;
};

}  // namespace Quarne
