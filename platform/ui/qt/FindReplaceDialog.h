#pragma once

// The platform's modeless find dialog, find only: text 1152, whole word
// 1040, match case 1041, direction up 1056 and down 1057, "查找下一个" (1)
// and "取消" (2). It tells its owner through the notify callback when the
// user asks for the next match and when the dialog is closing; during the
// call FindNext or IsTerminating says which. After the closing notice the
// owner deletes the dialog (deleteLater), as the owner of the original did.

#include <functional>
#include <string>

#include <QDialog>

#include "platform/ui/qt/UiQtExport.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

class PLATFORM_UIQT_API CFindReplaceDialog : public QDialog {
public:
    // The flags of Create.
    static constexpr unsigned FR_DOWN = 0x1;
    static constexpr unsigned FR_WHOLEWORD = 0x2;
    static constexpr unsigned FR_MATCHCASE = 0x4;

    explicit CFindReplaceDialog(QWidget* parent = nullptr);

    // Sets the text and options and shows the dialog modeless.
    bool Create(const std::string& findWhat, unsigned flags, std::function<void()> notify);

    std::string GetFindString() const;
    bool SearchDown() const;
    bool MatchCase() const;
    bool MatchWholeWord() const;
    bool FindNext() const { return m_bFindNext; }
    bool IsTerminating() const { return m_bTerminating; }

    // "查找下一个" as the user presses it.
    void RequestFindNext();

protected:
    void done(int result) override;

private:
    void Notify(bool findNext, bool terminating);

    QLineEdit* m_pText;
    QCheckBox* m_pWholeWord;
    QCheckBox* m_pMatchCase;
    QRadioButton* m_pUp;
    QRadioButton* m_pDown;
    std::function<void()> m_notify;
    bool m_bFindNext = false;
    bool m_bTerminating = false;
};
