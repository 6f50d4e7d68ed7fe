#pragma once

// Editors handle Tab and Shift+Tab themselves (they end the edit and pass the
// key to the grid), but Qt would move the focus before keyPressEvent sees
// them. An editor's widget derives from TabKeys<QtWidget> to get them there.

#include <QEvent>
#include <QKeyEvent>

namespace ZelkorTable {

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
