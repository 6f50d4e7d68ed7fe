#pragma once

// The keys an editor hands back to the grid. Editors handle Tab and
// Shift+Tab themselves (they end the edit and pass the key on), but Qt would
// move the focus before keyPressEvent sees them: an editor's widget derives
// from TabKeys<QtWidget> to get them there.

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace ZelkorTable {

// Sends the key press to the window (the grid the editor lies over); nothing
// when it is gone.
inline void PassKeyTo(QWidget* window, int key, int modifiers, bool autoRepeat, int count)
{
    if (!window)
        return;
    QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString(), autoRepeat,
                    static_cast<quint16>(count));
    QCoreApplication::sendEvent(window, &event);
}

template <class Base>
class TabKeys : public Base {
public:
    using Base::Base;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                this->keyPressEvent(key);
                return true;
            }
        }
        return Base::event(event);
    }
};

} // namespace ZelkorTable
