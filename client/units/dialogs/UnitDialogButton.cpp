/*
 * Creates a push button owned by the dialog, with UTF-8 text and its ID as object name.
 */
#include "client/units/dialogs/UnitDialogButton.h"

#include <QDialog>
#include <QPushButton>

QPushButton* NewUnitDialogButton(QDialog& dialog, const char* id, const char* text)
{
    auto* button = new QPushButton(QString::fromUtf8(text), &dialog);
    button->setObjectName(QString::fromLatin1(id));
    button->setAutoDefault(false);
    return button;
}
