#pragma once

// The window of the choice dialogs of this folder: OK goes through the owner,
// which may keep the dialog open (a refused name, nothing ticked) or close it
// with Close. Only the dialogs' .cpp files include this header.

#include <functional>
#include <utility>

#include <QDialog>

namespace Report {

class OkDialog : public QDialog {
public:
    OkDialog(QWidget* parent, std::function<void()> onOk) : QDialog(parent), m_onOk(std::move(onOk)) {}
    void accept() override { m_onOk(); }
    void Close(int result) { QDialog::done(result); }

private:
    std::function<void()> m_onOk;
};

// "宋体" of the given size, drawn with the CJK faces Debian ships.
void SetChoiceDialogFont(QWidget* dialog, int points);

// DoModal's answer for the modal loop's result.
int ChoiceDialogAnswer(int execResult);

}  // namespace Report
