#pragma once

// Dialog 137 "输出文本文件" ("引入文本文件" when importing): the text file,
// the separator and the options of a table's text export or import.
//
// Separator kinds: 0 comma, 1 semicolon, 2 space, 3 tab, 4 another
// character (edit 1008), 5 fixed width (edit 1009, 1 to 255 characters).
// After IDOK m_nSeparator holds the separator character: a space for kinds 2
// and 5, and for kind 4 the character typed, as its GBK code (one byte, or
// the lead byte times 256 plus the trail byte). A file name without "."
// gets ".TXT".

#include <memory>
#include <string>

class QWidget;
class QDialog;

namespace Quarne {

class DfExTextDlg {
public:
    explicit DfExTextDlg(QWidget* parent = nullptr);
    ~DfExTextDlg();
    DfExTextDlg(const DfExTextDlg&) = delete;
    DfExTextDlg& operator=(const DfExTextDlg&) = delete;

    int DoModal();
    QDialog* GetSafeHwnd() const;

    std::string m_strFileName;
    int m_nSeparator = 0;
    int m_nDirection = 1;  // 1 export, 0 import
    int m_nDataEntry = 1;  // the calling view's data-entry flag
    int m_nKind = 0;
    int m_nWidth = 10;
    int m_nTransposed = 0;
    int m_nWholeTable = 0;
    std::string m_strOther;

private:
    bool OnInitDialog();
    void OnOK();
    void OnBrowse();
    void OnKind(int kind);
    // Controls to members; false when the width is out of range.
    bool TakeValues();
    void ShowValues();
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

}  // namespace Quarne
