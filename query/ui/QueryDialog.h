#pragma once

// The window of the query module's dialogs: built in code, controls named by
// their resource IDs (OK "1", Cancel "2"), drawn in "宋体" 9 points (the CJK
// faces Debian ships). OK goes through the owner, which keeps the dialog
// open on a refused value or closes it with Close. Only the dialogs' .cpp
// files include this header.

#include <functional>
#include <string>
#include <utility>

#include <QDialog>

class QBoxLayout;
class QLineEdit;

namespace Query {

class QueryDialog : public QDialog {
public:
    QueryDialog(QWidget* parent, const char* id, const QString& caption, std::function<void()> onOk);
    void accept() override { m_onOk(); }
    void Close(int result) { QDialog::done(result); }
    // DoModal's answer: IDOK or IDCANCEL.
    int Run();

private:
    std::function<void()> m_onOk;
};

// "确定" (1, the default button) and "取消" (2), right-aligned in a row.
QBoxLayout* NewQueryDialogButtons(QueryDialog* dialog);
QLineEdit* NewQueryDialogEdit(QWidget* dialog, const char* id);
// The field's text, trimmed as the dialogs trim their texts.
std::string QueryDialogText(const QLineEdit* field);

// The whole number in the field, from low to high; otherwise the message
// the framework gives for it ("请输入一个整数。", or
// "请输入一个介于%d到%d之间的整数" for a number outside the range), the focus
// in the field and false.
bool ReadQueryDialogInteger(QLineEdit* field, int low, int high, int& value);

// Stop-icon refusal of an OK.
void RefuseQueryDialog(const char* text);

}  // namespace Query
