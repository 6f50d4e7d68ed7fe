#pragma once

// The members of ProgressDialogCore. Included only by the source of a line's
// CProgressDlg, which instantiates the template explicitly there.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QWindow>

#include "common/progress/ProgressDialogCore.h"
#include "common/progress/ProgressWindow.h"

namespace ProgressPump {

// The time that spaces the dispatches, in nanoseconds, read on every step:
// the coarse monotonic clock (the steady clock's own, at the kernel tick)
// costs a fraction of the precise reading, and its few milliseconds of
// granularity are far below the interval it measures.
inline std::int64_t NowNs()
{
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) != 0)
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Thirty dispatches a second (every other frame of a 60 Hz screen) keep the
// window live, its bar moving smoothly and Cancel prompt to the user. Each
// dispatch repaints what changed in the window (the style's bar and the
// shaped texts of the labels, about half a millisecond), so at a frame's
// pace the window alone took some 3 % of a long operation; dispatching on
// every one of 100,000 quick steps would cost more than the steps themselves.
constexpr std::int64_t kIntervalNs = 33'000'000;

// The first position after `position` whose percentage differs from
// `percent`, the percentage of `position` itself, when stepping up to it
// neither reaches the upper bound nor leaves the range; INT64_MIN otherwise.
inline std::int64_t QuietEnd(int position, int percent, int lower, int upper)
{
    if (position < lower || position >= upper || percent != ProgressPercent(position, lower, upper))
        return INT64_MIN;
    // The positions of a percentage v below 100 are those whose offset from
    // lower, times 100, is below (v + 1) x the span.
    const std::int64_t span = std::int64_t(upper) - lower;
    return lower + ((std::int64_t(percent) + 1) * span + 99) / 100;
}

// The text of a percentage. The hundred and one of a forward run are made
// once and shared: the label takes each as a reference, with no formatting
// or allocation on any of the hundred changes of a run.
inline QString PercentText(int percent)
{
    static const auto* const texts = [] {
        auto* made = new QString[101];
        for (int i = 0; i <= 100; ++i)
            made[i] = QString::number(i) + QLatin1Char('%');
        return made;
    }();
    if (percent >= 0 && percent <= 100)
        return texts[percent];
    return QString::number(percent) + QLatin1Char('%');
}

}  // namespace ProgressPump

template <class Self>
ProgressDialogCore<Self>::ProgressDialogCore(unsigned captionId)
    : m_nCaptionID(captionId == 0 ? Self::kDefaultCaption : captionId)
{
}

template <class Self>
ProgressDialogCore<Self>::~ProgressDialogCore()
{
    if (m_pWindow)
        ProgressDialogCore::DestroyWindow();  // this class's own: a derived part is gone
}

template <class Self>
bool ProgressDialogCore<Self>::Create(QWidget* parent)
{
    if (m_pWindow || !QApplication::instance())
        return false;
    QWidget* owner = parent ? parent->window() : nullptr;
    if (owner && owner->isEnabled()) {
        owner->setEnabled(false);
        m_bParentDisabled = true;
    }
    m_pWindow = std::make_unique<ProgressWindow>(&m_nCancel, owner, Self::kHeightDlu);
    m_nShownPercent = INT32_MIN;
    m_bPendingPos = false;
    m_nQuietEnd = INT64_MIN;
    m_pWindow->setWindowTitle(QString::fromUtf8(Self::CaptionText(m_nCaptionID)));
    // The bar starts from what the operation set before the window existed.
    m_pWindow->m_pBar->setRange(m_nLower, m_nUpper);
    m_pWindow->m_pBar->setValue(m_nLower);
    m_pWindow->show();
    // Kept above its owner by the window manager, without being its child.
    if (owner && owner->windowHandle() && m_pWindow->windowHandle())
        m_pWindow->windowHandle()->setTransientParent(owner->windowHandle());
    return true;
}

template <class Self>
void ProgressDialogCore<Self>::ReEnableParent()
{
    if (m_bParentDisabled && m_pWindow && m_pWindow->m_owner)
        m_pWindow->m_owner->setEnabled(true);
    m_bParentDisabled = false;
}

template <class Self>
bool ProgressDialogCore<Self>::DestroyWindow()
{
    if (!m_pWindow)
        return false;
    ShowPending();
    ReEnableParent();
    m_pWindow->m_bDestroying = true;
    m_pWindow->hide();
    m_pWindow.reset();
    return true;
}

template <class Self>
QWidget* ProgressDialogCore<Self>::GetSafeHwnd() const
{
    // The caller may look at the bar and the text.
    ShowPending();
    return m_pWindow.get();
}

template <class Self>
void ProgressDialogCore<Self>::SetWindowText(const char* title)
{
    if (m_pWindow)
        m_pWindow->setWindowTitle(QString::fromUtf8(title ? title : ""));
}

template <class Self>
void ProgressDialogCore<Self>::SetStatus(const char* text)
{
    if (m_pWindow)
        m_pWindow->m_pStatus->setText(QString::fromUtf8(text ? text : ""));
}

template <class Self>
void ProgressDialogCore<Self>::SetRange(int lower, int upper)
{
    m_nLower = lower;
    m_nUpper = upper;
    ShowPending();
    if (m_pWindow)
        m_pWindow->m_pBar->setRange(lower, upper);
}

template <class Self>
int ProgressDialogCore<Self>::SetStep(int step)
{
    const int previous = m_nStep;
    m_nStep = step;
    return previous;
}

template <class Self>
QProgressBar* ProgressDialogCore<Self>::BarAfterPump()
{
    if (!m_pWindow)
        return nullptr;
    PumpIfDue();
    ShowPending();
    return m_pWindow ? m_pWindow->m_pBar : nullptr;
}

template <class Self>
void ProgressDialogCore<Self>::ShowPending() const
{
    // Whoever looks at the window may also change it.
    m_nQuietEnd = INT64_MIN;
    if (!m_bPendingPos)
        return;
    m_bPendingPos = false;
    if (!m_pWindow)
        return;
    // Painted when events are next dispatched, not at once: a Qt bar
    // repaints itself synchronously whenever its fill grows.
    SetValueUnpainted(m_pWindow->m_pBar, m_nPendingPos);
}

template <class Self>
void ProgressDialogCore<Self>::SetValueUnpainted(QProgressBar* bar, int value)
{
    const bool updates = bar->updatesEnabled();
    bar->setUpdatesEnabled(false);
    bar->setValue(value);
    bar->setUpdatesEnabled(updates);
}

template <class Self>
void ProgressDialogCore<Self>::SetBarValue(QProgressBar* bar, int value)
{
    // A position set long after the last one shows at once, as the bar
    // paints itself; one set within an interval of the bar's last such
    // paint waits for the next dispatch of events, which paints the latest.
    // A run of quick SetPos (a tree of 20,000 units moves the bar twenty
    // times in a few tens of milliseconds) so paints once an interval, not
    // once a call.
    if (bar->value() == value)
        return;
    const std::int64_t now = ProgressPump::NowNs();
    if (now >= m_nBarPaintDue) {
        m_nBarPaintDue = now + ProgressPump::kIntervalNs;
        bar->setValue(value);
    } else {
        SetValueUnpainted(bar, value);
    }
}

template <class Self>
void ProgressDialogCore<Self>::SetPercentText(int percent) const
{
    // The label leaves an equal text as it is.
    m_pWindow->m_pPercent->setText(ProgressPump::PercentText(percent));
}

template <class Self>
int ProgressDialogCore<Self>::SetPos(int position)
{
    QProgressBar* bar = BarAfterPump();
    if (!bar)
        return 0;
    const int previous = std::max(bar->value(), bar->minimum());
    SetBarValue(bar, std::clamp(position, bar->minimum(), bar->maximum()));
    UpdatePercent(position);
    return previous;
}

template <class Self>
int ProgressDialogCore<Self>::OffsetPos(int delta)
{
    QProgressBar* bar = BarAfterPump();
    if (!bar)
        return 0;
    const int previous = std::max(bar->value(), bar->minimum());
    const std::int64_t next = std::int64_t(previous) + delta;
    SetBarValue(bar, static_cast<int>(std::clamp<std::int64_t>(next, bar->minimum(), bar->maximum())));
    UpdatePercent(static_cast<int>(std::clamp<std::int64_t>(next, INT32_MIN, INT32_MAX)));
    return previous;
}

template <class Self>
int ProgressDialogCore<Self>::StepIt()
{
    // Most steps of a long run change nothing the window shows and come
    // before the next dispatch: they only count.
    if (std::int64_t(m_nPendingPos) + m_nStep < m_nQuietEnd && m_nStep > 0 && ProgressPump::NowNs() < m_nPumpDue) {
        const int previous = m_nPendingPos;
        m_nPendingPos += m_nStep;
        return previous;
    }
    return StepItShowing();
}

template <class Self>
int ProgressDialogCore<Self>::StepItShowing()
{
    if (!m_pWindow)
        return 0;
    PumpIfDue();
    if (!m_pWindow)
        return 0;
    QProgressBar* bar = m_pWindow->m_pBar;
    const int value = m_bPendingPos ? m_nPendingPos : bar->value();
    const int lower = bar->minimum();
    const int upper = bar->maximum();
    const int previous = value < lower ? lower : value;
    m_nPendingPos = SteppedProgressPosition(value, lower, upper, m_nStep);
    m_bPendingPos = true;
    // The text follows the step as given, before the bar starts over; it
    // changes at most a hundred times a run, and whoever holds the label may
    // read it at any time.
    const std::int64_t next = std::int64_t(previous) + m_nStep;
    const int percent =
        ProgressPercent(static_cast<int>(std::clamp<std::int64_t>(next, INT32_MIN, INT32_MAX)), m_nLower, m_nUpper);
    if (percent != m_nShownPercent) {
        m_nShownPercent = percent;
        SetPercentText(percent);
    }
    m_nQuietEnd = lower == m_nLower && upper == m_nUpper ? ProgressPump::QuietEnd(m_nPendingPos, percent, lower, upper)
                                                         : INT64_MIN;
    return previous;
}

template <class Self>
void ProgressDialogCore<Self>::UpdatePercent(int position)
{
    if (!m_pWindow)
        return;
    ShowPending();
    const int value = ProgressPercent(position, m_nLower, m_nUpper);
    if (value == m_nShownPercent)
        return;
    m_nShownPercent = value;
    SetPercentText(value);
}

template <class Self>
void ProgressDialogCore<Self>::PumpMessages()
{
    if (m_pWindow) {
        ShowPending();
        m_nPumpDue = ProgressPump::NowNs() + ProgressPump::kIntervalNs;
        QApplication::processEvents();
    }
}

template <class Self>
void ProgressDialogCore<Self>::PumpIfDue()
{
    if (ProgressPump::NowNs() >= m_nPumpDue)
        PumpMessages();
}

template <class Self>
int ProgressDialogCore<Self>::CheckCancelButton()
{
    PumpIfDue();
    const int cancel = m_nCancel;
    m_nCancel = 0;
    return cancel;
}

template <class Self>
void ProgressDialogCore<Self>::HideCancelBtn()
{
    if (m_pWindow)
        m_pWindow->m_pCancel->hide();
}

template <class Self>
void ProgressDialogCore<Self>::HideStepBar()
{
    if (m_pWindow) {
        ShowPending();
        m_pWindow->m_pBar->hide();
        m_pWindow->m_pPercent->hide();
    }
}
