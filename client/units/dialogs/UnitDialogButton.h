#pragma once

// A push button of the unit and aggregation dialogs, named by its resource
// ID. None is an auto-default button, so that Enter in a tree or an edit
// reaches only the button the dialog makes its default.

class QDialog;
class QPushButton;

QPushButton* NewUnitDialogButton(QDialog& dialog, const char* id, const char* text);
