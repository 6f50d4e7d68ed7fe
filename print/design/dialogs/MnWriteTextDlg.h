#pragma once

// "请输入文本信息" (285): text, font and binding of a text area. The font's
// height is in points outside the dialog; the font dialog (a door that
// tests replace, Qt's font dialog otherwise) sees it as a character height
// in screen pixels at 96 per inch.
//
// Controls by object name: "602" the text; "600" the font button;
// "1216"/"1217" page or table body; "1209", "1007", "1020", "1019", "1210",
// "1208" the bind positions; "1" and "2".

#include <functional>
#include <memory>
#include <string>

#include "platform/types/LogFont.h"

class QDialog;
class QWidget;

namespace ZelkorPrint {

// Asks for a font starting from the given one (lfHeight negative: the
// character height in pixels); false when cancelled.
using FontChooser = std::function<bool(QWidget* parent, LogFont& font)>;
FontChooser SetFontChooser(FontChooser chooser);

class MnWriteTextDlg {
public:
    explicit MnWriteTextDlg(QWidget* parent = nullptr);
    ~MnWriteTextDlg();
    MnWriteTextDlg(const MnWriteTextDlg&) = delete;
    MnWriteTextDlg& operator=(const MnWriteTextDlg&) = delete;

    int DoModal();
    void OnInitDialog();
    void OnOK();
    void OnCancel();
    void OnFont();
    QDialog* GetSafeHwnd() const;

    std::string m_strText;
    LogFont m_logFont;
    bool m_bFontChanged = false;
    bool m_bNoTableBinding = false;
    int m_nBindObject = 0;
    int m_nBindPosition = 0;

private:
    void DoDataExchange(bool save);
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

} // namespace ZelkorPrint
