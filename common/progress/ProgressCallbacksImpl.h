/*
 * Carries the engine's progress calls to widgets in two ways: one template forwards them to a
 * dialog it creates and owns, the other drives a text and a bar lent by the caller. SetRange sets
 * the scale that later StepIt calls move along. The definitions must be visible wherever the
 * templates are instantiated.
 */
#pragma once

// The members of the progress callback templates (ProgressCallbacks.h).

#include <QProgressBar>
#include <QString>
#include <QVariant>
#include <QWidget>

#include "common/progress/ProgressCallbacks.h"
#include "common/progress/ProgressDialogCore.h"

template <class Callback, class Dlg>
ProgressCallbackDialogOf<Callback, Dlg>::ProgressCallbackDialogOf(const char* title, QWidget* owner)
    : m_pDialog(std::make_shared<Dlg>(0))
{
    // Without a window every step does nothing: the operation still runs.
    (void)m_pDialog->Create(owner);
    m_pDialog->SetWindowText(title);
}

// Releases the callback's reference to the dialog; a pointer got from GetDialog does not keep it
// alive.
template <class Callback, class Dlg>
ProgressCallbackDialogOf<Callback, Dlg>::~ProgressCallbackDialogOf() = default;

template <class Callback, class Dlg>
void ProgressCallbackDialogOf<Callback, Dlg>::SetRange(int range)
{
    m_pDialog->SetRange(0, range);
    m_pDialog->SetStep(1);
}

template <class Callback, class Dlg>
void ProgressCallbackDialogOf<Callback, Dlg>::SetMessage(const char* text)
{
    m_pDialog->SetStatus(text);
}

template <class Callback, class Dlg>
void ProgressCallbackDialogOf<Callback, Dlg>::StepIt()
{
    m_pDialog->StepIt();
}

template <class Callback, class Dlg>
int ProgressCallbackDialogOf<Callback, Dlg>::CheckCancel()
{
    return m_pDialog->CheckCancelButton();
}

template <class Callback, class Dlg>
void ProgressCallbackDialogOf<Callback, Dlg>::DisableCancel()
{
    m_pDialog->HideCancelBtn();
}

template <class Callback, class Self>
ProgressCallbackSimpleOf<Callback, Self>::ProgressCallbackSimpleOf(QWidget* messageWindow, QProgressBar* bar)
    : m_pMessageWindow(messageWindow), m_pBar(bar)
{
}

// Frees neither widget. Both must outlive the callback, since its plain pointers are not cleared
// when a widget goes.
template <class Callback, class Self>
ProgressCallbackSimpleOf<Callback, Self>::~ProgressCallbackSimpleOf() = default;

template <class Callback, class Self>
void ProgressCallbackSimpleOf<Callback, Self>::SetRange(int range)
{
    if (m_pBar) {
        m_pBar->setRange(0, range);
        // setRange keeps a value that still fits: a reused bar at 40 would start a range of 100 at
        // 40 without this.
        m_pBar->setValue(0);
    }
}

template <class Callback, class Self>
void ProgressCallbackSimpleOf<Callback, Self>::SetMessage(const char* text)
{
    if (!m_pMessageWindow)
        return;
    const QString message = QString::fromUtf8(text ? text : "");
    // setProperty returns false when the widget's class declares no "text", even though it then
    // stores the value as a dynamic property, so such a widget gets its title set on each call.
    if (!m_pMessageWindow->setProperty("text", message) || !m_pMessageWindow->property("text").isValid())
        m_pMessageWindow->setWindowTitle(message);
}

template <class Callback, class Self>
void ProgressCallbackSimpleOf<Callback, Self>::StepIt()
{
    StepProgressBar(m_pBar, 1);
}

template <class Callback, class Self>
int ProgressCallbackSimpleOf<Callback, Self>::CheckCancel()
{
    return 0;
}
