#pragma once

// What the windows of the batch audit and of the code dictionaries share: a
// dialog that Enter and Escape do not end (only its own close button and
// the close box do), and the push buttons named by their resource IDs.

#include <QDialog>

class QPushButton;

namespace Quarne {

class CKeepOpenDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A button of the dialog with the resource ID as its object name; it is no
// automatic default, so Enter does not press it.
QPushButton* NamedDialogButton(QWidget* parent, const char* id, const char* text);

}  // namespace Quarne
