#pragma once

// The sink of a long operation's progress: its range, its current stage and
// each finished step, and the place where it learns that the user asked to
// stop. Every long operation of the system reports through one.
//
// Calling order implementations may rely on: SetRange before the first
// StepIt, StepIt at most as often as the range says, SetMessage at any time,
// CheckCancel between steps as often as the operation likes. Stage texts end
// in "..." ("正在进行汇总...").
//
// The caller creates and frees the callback; whoever it is set on only keeps
// the pointer, so it must outlive every operation that reports to it.

#include "reportengine/OndrasseExport.h"

class ONDRASSE_API ProgressCallback {
public:
    virtual ~ProgressCallback();

    // So many steps follow: the position runs from 0 to the range.
    virtual void SetRange(int range) = 0;
    // Shows the text as the current stage.
    virtual void SetMessage(const char* text) = 0;
    // Advances the position by one step.
    virtual void StepIt() = 0;
    // Nonzero once the user has asked to stop; the operation stops at its
    // next check.
    virtual int CheckCancel() = 0;
    // Withdraws the user's means to cancel (a dialog hides its cancel
    // button). Does nothing unless overridden.
    virtual void DisableCancel();

protected:
    ProgressCallback() = default;
    ProgressCallback(const ProgressCallback&) = default;
    ProgressCallback& operator=(const ProgressCallback&) = default;
};
