#pragma once

// The editors' modeless find and replace dialog, in place of the system's
// common one: "查找" with the find text, or "替换" with the replacement too;
// whole word, match case, up or down. Each button reports to the editor
// with the common dialog's flag numbers (FIND_... of ScintillaWndCore.h);
// closing reports FIND_DIALOGTERM and the dialog deletes itself later.
// Controls carry the common dialog's control numbers as object names.

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace ScintillaCore {

class CFindReplaceDlg : public QDialog {
public:
    using Handler = std::function<void(unsigned flags, const std::string& findWhat, const std::string& replaceWith)>;

    CFindReplaceDlg(bool replace, const std::string& findWhat, unsigned flags, QWidget* parent, Handler handler);

    bool IsReplace() const { return m_bReplace; }
    // The editor goes first: no report any more.
    void Detach() { m_handler = nullptr; }
    // Reports as the button of that flag does (FIND_FINDNEXT, FIND_REPLACE,
    // FIND_REPLACEALL).
    void Press(unsigned action);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    unsigned Flags() const;
    void Terminate();

    bool m_bReplace;
    bool m_bTerminated = false;
    Handler m_handler;
    QLineEdit* m_pFind = nullptr;
    QLineEdit* m_pReplace = nullptr;
    QCheckBox* m_pWholeWord = nullptr;
    QCheckBox* m_pMatchCase = nullptr;
    QRadioButton* m_pUp = nullptr;
    QRadioButton* m_pDown = nullptr;
};

}  // namespace ScintillaCore
