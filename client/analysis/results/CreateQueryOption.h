#pragma once

// Dialog 514 "创建查询": the size (rows, edit 1521; columns, edit 1048; each
// 1 to 200) and the ID (edit 1531) and name (edit 1530) of a new query
// table. OK keeps the dialog open on an empty ID or name and on an ID that
// a table of the document has already, in any ASCII letter case: the
// template's scripts are keyed by the upper-cased ID, so "TABLE1" beside
// "Table1" would share one formula and one condition.

#include <memory>
#include <string>

class QDialog;
class QWidget;

namespace Quarne {

class CQueryDoc;

class CCreateQueryOption {
public:
    explicit CCreateQueryOption(QWidget* parent = nullptr);
    ~CCreateQueryOption();
    CCreateQueryOption(const CCreateQueryOption&) = delete;
    CCreateQueryOption& operator=(const CCreateQueryOption&) = delete;

    void SetDocument(CQueryDoc* document) { m_pDocument = document; }
    int DoModal();
    QDialog* GetSafeHwnd() const;
    // Shows the members in the controls (DoModal does it first).
    void UpdateControls();
    // The checks of OK; true when the dialog closed.
    bool OnOK();

    int m_nRows = 10;
    int m_nCols = 10;
    std::string m_strTableID;
    std::string m_strTableName;

    // When set, answers DoModal in place of the window (tests).
    inline static int (*s_pRunner)(CCreateQueryOption& dialog) = nullptr;

private:
    struct Window;
    std::unique_ptr<Window> m_pWindow;
    CQueryDoc* m_pDocument = nullptr;
};

// True when a table of the document has the ID in any ASCII letter case.
bool IsTableIDTaken(const CQueryDoc& document, const std::string& id, int skipIndex);

}  // namespace Quarne
