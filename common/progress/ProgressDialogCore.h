#pragma once

// The modeless progress dialog of every long operation of both lines, on the
// user-interface thread. While it is shown it holds its owner disabled, so
// the rest of the program takes no input; the operation keeps it alive by
// letting it dispatch pending events each time it steps the bar or is asked
// whether Cancel was pressed (at most once an interval of 33 ms, every other
// frame of a screen, so that a loop of many quick steps is not slowed down
// by the dispatching and the repaints that follow it; a step or a check
// after a longer pause always dispatches). Enter does nothing; Cancel, Esc
// and the close box only set the cancel flag: the window never closes
// itself, the operation decides when it goes.
//
// Each line's library exports its own CProgressDlg, which derives from
// ProgressDialogCore<CProgressDlg> and states only what the line's dialog
// differs in:
//   static constexpr unsigned kDefaultCaption;   the caption id that 0 means
//   static constexpr int kHeightDlu;             the window's height
//   static const char* CaptionText(unsigned);    the title of a caption id
// The members are defined in ProgressDialogCoreImpl.h, which only the
// front-end's own source includes, with the explicit instantiation that its
// header declares; so the two libraries export distinct instances and no
// symbol twice.
//
// Calling protocol: construct (caption id 0 for the default), Create,
// SetRange and SetStep, HideCancelBtn when the work cannot stop, SetStatus;
// per item StepIt and, where Cancel is offered, CheckCancelButton;
// DestroyWindow or the destructor. On an object whose window was not created
// every operation does nothing and returns 0.

#include <cstdint>
#include <memory>

class ProgressWindow;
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
// The position after one such step from value (below lower: from lower).
int SteppedProgressPosition(int value, int lower, int upper, int step);

// The first top-level main window of the application, for callers that give
// the progress window the program's main window as its owner.
QWidget* FindProgressMainWindow();

template <class Self>
class ProgressDialogCore {
public:
    // The window title is the string of captionId; 0 means the default.
    explicit ProgressDialogCore(unsigned captionId = 0);
    virtual ~ProgressDialogCore();
    ProgressDialogCore(const ProgressDialogCore&) = delete;
    ProgressDialogCore& operator=(const ProgressDialogCore&) = delete;

    // Shows the window; the top-level window of parent (none for null) is
    // its owner and stays disabled while the window is shown, unless it was
    // disabled already. False (and the owner enabled again) when the window
    // could not be made or already exists.
    bool Create(QWidget* parent = nullptr);
    // Enables the owner again (if this window disabled it), then destroys the
    // window. False when there was no window.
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

private:
    // Dispatches pending events unless that was done a moment ago.
    void PumpIfDue();
    // PumpIfDue, then the bar; null without a window, also when the events
    // dispatched destroyed it.
    QProgressBar* BarAfterPump();
    // The step that may change what the window shows.
    int StepItShowing();
    // Hands the position that StepIt kept back to the bar.
    void ShowPending() const;
    // The bar's position for SetPos and OffsetPos: painted at once unless
    // the bar was so painted less than an interval ago.
    void SetBarValue(QProgressBar* bar, int value);
    // The bar's position, painted when events are next dispatched.
    static void SetValueUnpainted(QProgressBar* bar, int value);
    void SetPercentText(int percent) const;

    unsigned m_nCaptionID;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nStep = 10;
    int m_nCancel = 0;
    bool m_bParentDisabled = false;
    // When events are next dispatched, in nanoseconds of the coarse
    // monotonic clock: 0 dispatches at the first step or check.
    std::int64_t m_nPumpDue = 0;
    // Before this time (the same clock) a position set waits for the next
    // dispatch rather than painting the bar at once.
    std::int64_t m_nBarPaintDue = 0;
    // The percentage the text shows (INT32_MIN: not known), so that a step
    // that does not change it costs no text.
    int m_nShownPercent = INT32_MIN;
    // The bar's position after the last StepIt, not yet given to the bar: a
    // Qt bar repaints and notifies on every value, which costs more than a
    // quick step, while the screen shows it only when events are dispatched.
    // So it reaches the bar before events are dispatched and before anything
    // else reads or sets the bar.
    mutable int m_nPendingPos = 0;
    mutable bool m_bPendingPos = false;
    // While m_nPendingPos is kept, a step to a position below this one
    // changes neither the percentage nor starts the bar over, so it only
    // counts (INT64_MIN: every step takes the full path).
    mutable std::int64_t m_nQuietEnd = INT64_MIN;
    std::unique_ptr<ProgressWindow> m_pWindow;
};
