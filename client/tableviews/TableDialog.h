#pragma once

// The window of the small table dialogs: OK goes through the owner, which may
// keep the dialog open (a refused value) or close it with Close. Controls are
// named by their resource IDs, OK "1" and Cancel "2". Only the dialogs' .cpp
// files include this header.

#include <functional>
#include <string>
#include <utility>

#include <QDialog>

class QBoxLayout;
class QLineEdit;
class QPushButton;

namespace Quarne {

class TableDialog : public QDialog {
public:
    TableDialog(QWidget* parent, const char* id, const QString& caption, std::function<void()> onOk);
    void accept() override { m_onOk(); }
    void Close(int result) { QDialog::done(result); }
    // DoModal's answer: IDOK or IDCANCEL.
    int Run();

private:
    std::function<void()> m_onOk;
};

// "确定" (1, the default button) and "取消" (2), right-aligned in a row.
QBoxLayout* NewTableDialogButtons(TableDialog* dialog, const QString& okText = QStringLiteral("确定"),
                                  const QString& cancelText = QStringLiteral("取消"));
QLineEdit* NewTableDialogEdit(QWidget* dialog, const char* id);

// The whole number in the field when it lies from low to high; otherwise
// "请输入一个介于%d到%d之间的整数", the focus in the field and false.
bool ReadTableDialogInteger(QLineEdit* field, int low, int high, int& value);

// The number in the field when it lies from low to high; otherwise
// "请输入一个介于%g到%g之间的数", the focus in the field and false.
bool ReadTableDialogNumber(QLineEdit* field, double low, double high, double& value);

std::string TableDialogText(const QLineEdit* field);

}  // namespace Quarne
