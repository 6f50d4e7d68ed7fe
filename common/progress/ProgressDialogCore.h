#pragma once

// The modeless progress window of every long operation, on the user-interface
// thread. While it is shown it holds its owner disabled, so the rest of the
// program takes no input; the operation keeps it alive by letting it dispatch
// pending events each time it steps the bar or is asked whether Cancel was
// pressed (at most once every few milliseconds, so that a loop of many quick
// steps is not slowed down by the dispatching; a step or a check after a
// longer pause always dispatches). Enter does nothing; Cancel, Esc and the close box only set the
// cancel flag: the window never closes itself, the operation decides when it
// goes.
//
// The front-ends of both lines (the task library's and the asset line's
// CProgressDlg) give it their caption and their dialog height; everything
// else is here. Every operation is a no-op on a core whose window was never
// created or is gone.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

class QProgressBar;
class QWidget;

// The percentage of the bar: (position - lower) x 100 / (upper - lower), the
// divisor 1 when both bounds are equal, computed in 64 bits; any value but
// exactly 100 is taken modulo 100, so it wraps with the bar (150 % shows
// "50%").
int ProgressPercent(std::int64_t position, std::int64_t lower, std::int64_t upper);

// Steps a bar the way the old progress control did: by step, starting over
// at the lower bound once it passes the upper one. Returns the previous
// position.
int StepProgressBar(QProgressBar* bar, int step);

class ProgressDialogCore {
public:
    // The layout of the window in dialog units: 233 wide, heightDlu high.
    explicit ProgressDialogCore(int heightDlu);
    ~ProgressDialogCore();
    ProgressDialogCore(const ProgressDialogCore&) = delete;
    ProgressDialogCore& operator=(const ProgressDialogCore&) = delete;

    // Creates and shows the window with the title. The owner is the top-level
    // window of parent (none for a null parent); when it is enabled it is
    // disabled until the window goes. False (and the owner enabled again)
    // when the window cannot be created or already exists.
    bool Create(QWidget* parent, const std::string& title);
    // Enables the owner again if this window disabled it, then destroys the
    // window. False when there was no window.
    bool DestroyWindow();
    void ReEnableParent();

    bool HasWindow() const;
    // The window (null without one), for tests and for the front-ends.
    QWidget* GetWindow() const;
    QWidget* GetOwner() const;
    QProgressBar* GetProgressBar() const;

    void SetWindowText(const std::string& title);
    void SetStatus(const char* text);
    void SetRange(int lower, int upper);
    int SetStep(int step);
    int SetPos(int position);
    int OffsetPos(int delta);
    int StepIt();
    void UpdatePercent(int position);
    void PumpMessages();
    // The cancel flag, reset to 0 by reading it.
    int CheckCancelButton();
    void HideCancelBtn();
    void HideStepBar();

    int GetLower() const { return m_nLower; }
    int GetUpper() const { return m_nUpper; }
    int GetStep() const { return m_nStep; }
    bool IsParentDisabled() const { return m_bParentDisabled; }

    // The first top-level main window of the application, for callers that
    // give the progress window the program's main window as its parent.
    static QWidget* FindMainWindow();

private:
    class Window;

    // Dispatches pending events unless that was done a moment ago.
    void PumpIfDue();

    int m_nHeightDlu;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nStep = 10;
    int m_nCancel = 0;
    bool m_bParentDisabled = false;
    std::chrono::steady_clock::time_point m_lastPump{};
    // The percentage the text shows (INT32_MIN: not known), so that a step
    // that does not change it costs no text.
    int m_nShownPercent = INT32_MIN;
    std::unique_ptr<Window> m_pWindow;
};
