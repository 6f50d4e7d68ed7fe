#pragma once

// The window of the progress dialog of both lines, laid out in dialog units
// of its font: 233 wide and as high as the line's dialog. Enter does nothing;
// Cancel, Esc and the close box only raise the flag of its dialog. Included
// only by the dialog's member definitions (ProgressDialogCoreImpl.h).

#include <QDialog>
#include <QPointer>

class QCloseEvent;
class QKeyEvent;
class QLabel;
class QProgressBar;
class QPushButton;

class ProgressWindow : public QDialog {
public:
    // A window of its own over the owner (none for null), not its child:
    // as a child it would be disabled with it.
    ProgressWindow(int* cancelFlag, QWidget* owner, int heightDlu);

    void accept() override {}
    void reject() override { *m_pCancelFlag = 1; }

    QLabel* m_pStatus;
    QLabel* m_pPercent;
    QProgressBar* m_pBar;
    QPushButton* m_pCancel;
    bool m_bDestroying = false;
    QPointer<QWidget> m_owner;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    int* m_pCancelFlag;
};
