#pragma once

// The window of the choice dialogs of this folder: OK goes through the owner,
// which may keep the dialog open (a refused name, nothing ticked) or close it
// with Close. Only the dialogs' .cpp files include this header.

#include <functional>
#include <utility>

#include <QDialog>

class QBoxLayout;
class QPushButton;
class QTreeWidget;

namespace Report {

class OkDialog : public QDialog {
public:
    OkDialog(QWidget* parent, std::function<void()> onOk) : QDialog(parent), m_onOk(std::move(onOk)) {}
    void accept() override { m_onOk(); }
    void Close(int result) { QDialog::done(result); }

private:
    std::function<void()> m_onOk;
};

// A button of the dialog's button column.
QPushButton* AddChoiceButton(QDialog* dialog, QBoxLayout* column, const char* id, const QString& text);
// OK (1, the default button) and Cancel (2) at the top of a button column.
QBoxLayout* NewChoiceButtonColumn(OkDialog* dialog, const QString& okText);
// A report-view list: rows selected whole, one at a time, no tree lines.
QTreeWidget* NewChoiceList(QDialog* dialog, const char* id, const QStringList& headers);
// The list on the left, the button column on the right.
void LayOutChoiceDialog(QDialog* dialog, QWidget* list, QBoxLayout* column);

// "宋体" of the given size, drawn with the CJK faces Debian ships.
void SetChoiceDialogFont(QWidget* dialog, int points);

// DoModal's answer for the modal loop's result.
int ChoiceDialogAnswer(int execResult);

}  // namespace Report
