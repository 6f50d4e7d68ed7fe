#pragma once

// The record-number edit of the card browser's status bar: a line edit with
// an optional background colour that reports Enter to the window the owner
// chooses, as a command with the edit's control ID and code 1.

#include <QLineEdit>

#include "asset/commonlib/TessilonExport.h"
#include "platform/types/Color.h"

namespace Tessilon {

class TESSILON_API CRecordNumEdit : public QLineEdit {
public:
    explicit CRecordNumEdit(QWidget* parent = nullptr);
    // The background in the colour given (a COLORREF).
    CRecordNumEdit(COLORREF colour, QWidget* parent = nullptr);

    // The window told of Enter (not owned).
    QWidget* m_pNotifyWnd = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace Tessilon
