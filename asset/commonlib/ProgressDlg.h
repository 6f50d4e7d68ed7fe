#pragma once

// The progress window of the asset line: the modeless window that every long
// operation shows while it runs, with a bar, a percentage, a status text and
// a Cancel button that only raises a flag the operation reads
// (CheckCancelButton). While it is shown its owner is disabled. Calling
// protocol: construct (caption id 0 for the default), Create, SetRange and
// SetStep, HideCancelBtn when the work cannot stop, SetStatus; per item
// StepIt and, where Cancel is offered, CheckCancelButton; DestroyWindow or
// the destructor. On an object whose window was not created every operation
// does nothing and returns 0.

#include <memory>

#include "asset/commonlib/TessilonExport.h"

class ProgressDialogCore;
class QWidget;

namespace Tessilon {

class TESSILON_API CProgressDlg {
public:
    // The window title is the string of captionId; 0 means 104.
    explicit CProgressDlg(unsigned captionId = 0);
    virtual ~CProgressDlg();
    CProgressDlg(const CProgressDlg&) = delete;
    CProgressDlg& operator=(const CProgressDlg&) = delete;

    // Shows the window; the top-level window of parent (none for null) is
    // its owner and stays disabled while the window is shown, unless it was
    // disabled already. False when the window could not be made.
    bool Create(QWidget* parent = nullptr);
    // Enables the owner again (if this window disabled it), then destroys the
    // window.
    virtual bool DestroyWindow();
    void ReEnableParent();

    void SetWindowText(const char* title);
    void SetStatus(const char* text);
    void SetRange(int lower, int upper);
    // Each returns the previous step or position.
    int SetStep(int step);
    int SetPos(int position);
    int OffsetPos(int delta);
    int StepIt();
    void UpdatePercent(int position);
    void PumpMessages();
    // Nonzero when Cancel (or Esc, or the close box) was pressed since the
    // last check; a press is reported once.
    int CheckCancelButton();
    void HideCancelBtn();
    void HideStepBar();

    // The window, null when there is none.
    QWidget* GetSafeHwnd() const;
    unsigned GetCaptionId() const { return m_nCaptionID; }

    // The title of a caption id: its built-in string, or "正在..." when there
    // is none.
    static const char* CaptionText(unsigned captionId);

private:
    unsigned m_nCaptionID;
    std::unique_ptr<ProgressDialogCore> m_pCore;
};

}  // namespace Tessilon
