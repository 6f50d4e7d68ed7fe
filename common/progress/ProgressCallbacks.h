#pragma once

// The two progress callbacks that each line's library exports for the
// report engine, ProgressCallbackDialog and ProgressCallbackSimpleImpl: the
// same in both lines but for the owner of a dialog's window, so each line's
// class derives from a template here and states only that. The template
// arguments are the engine's callback interface (this layer does not see it)
// and a class of the line, which makes the two libraries' instances
// distinct. The members are in ProgressCallbacksImpl.h, which only the
// line's own sources include, with the explicit instantiation that its
// header declares.

#include <memory>

class QProgressBar;
class QWidget;

// A callback over a progress dialog of the line (Dlg), which it creates in
// its constructor and frees with itself (the owner is then enabled again).
template <class Callback, class Dlg>
class ProgressCallbackDialogOf : public Callback {
public:
    ~ProgressCallbackDialogOf() override;

    // Range 0..range, step 1.
    void SetRange(int range) override;
    void SetMessage(const char* text) override;
    void StepIt() override;
    int CheckCancel() override;
    void DisableCancel() override;

    Dlg* GetDialog() const { return m_pDialog.get(); }

protected:
    // A dialog of the default caption, its window created with the owner
    // (none for null) and titled `title`.
    ProgressCallbackDialogOf(const char* title, QWidget* owner);

private:
    std::shared_ptr<Dlg> m_pDialog;
};

// A callback over a text and a progress bar that the caller already shows
// and owns; Self is the line's class. It never reports a cancel request and
// dispatches no events. The range is the whole count (the old control kept
// only its low 16 bits).
template <class Callback, class Self>
class ProgressCallbackSimpleOf : public Callback {
public:
    // messageWindow shows its "text" property (a label, an edit, a button)
    // or, without one, its title; either may be null.
    ProgressCallbackSimpleOf(QWidget* messageWindow, QProgressBar* bar);
    ~ProgressCallbackSimpleOf() override;

    void SetRange(int range) override;
    void SetMessage(const char* text) override;
    void StepIt() override;
    int CheckCancel() override;

private:
    QWidget* m_pMessageWindow;
    QProgressBar* m_pBar;
};
