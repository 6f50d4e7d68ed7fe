/*
 * Colours a line edit and turns Enter into a command call on another window.
 */
#include "asset/commonlib/grid/RecordNumEdit.h"

#include <QKeyEvent>
#include <QPalette>

#include "platform/ui/qt/CommandHook.h"

namespace Tessilon {

CRecordNumEdit::CRecordNumEdit(QWidget* parent) : QLineEdit(parent) {}

CRecordNumEdit::CRecordNumEdit(COLORREF colour, QWidget* parent) : QLineEdit(parent)
{
    QPalette palette = this->palette();
    // A COLORREF holds red in the lowest byte: 0x0000FF is pure red.
    palette.setColor(QPalette::Base, QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    setPalette(palette);
}

void CRecordNumEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The notify window itself, or the owner it reports to.
        CommandHook* target = dynamic_cast<CommandHook*>(m_pNotifyWnd);
        if (!target && m_pNotifyWnd)
            target = FindCommandHook(m_pNotifyWnd);
        if (target)
            target->OnChildCommand(this, objectName().toUInt(), 1);
        // Enter is not passed on, with or without a target, so QLineEdit does not emit
        // returnPressed. An object name that is no number sends ID 0.
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace Tessilon
