/*
 * Keeps Enter and Escape from closing a dialog by consuming them before QDialog sees them, and
 * builds buttons for such dialogs.
 */
#include "client/tableviews/KeepOpenDialog.h"

#include <QKeyEvent>
#include <QPushButton>

namespace Quarne {

void CKeepOpenDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

QPushButton* NamedDialogButton(QWidget* parent, const char* id, const char* text)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::fromLatin1(id));
    // Qt makes push buttons inside a QDialog auto-default unless told otherwise.
    button->setAutoDefault(false);
    return button;
}

}  // namespace Quarne
