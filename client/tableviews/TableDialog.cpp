#include "client/tableviews/TableDialog.h"

#include <charconv>

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"

namespace Quarne {

TableDialog::TableDialog(QWidget* parent, const char* id, const QString& caption, std::function<void()> onOk)
    : QDialog(parent), m_onOk(std::move(onOk))
{
    setObjectName(QString::fromLatin1(id));
    setWindowTitle(caption);
}

int TableDialog::Run()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

QBoxLayout* NewTableDialogButtons(TableDialog* dialog, const QString& okText, const QString& cancelText)
{
    auto* ok = new QPushButton(okText, dialog);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(cancelText, dialog);
    cancel->setObjectName(QStringLiteral("2"));
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { dialog->accept(); });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

QLineEdit* NewTableDialogEdit(QWidget* dialog, const char* id)
{
    auto* edit = new QLineEdit(dialog);
    edit->setObjectName(QString::fromLatin1(id));
    return edit;
}

bool ReadTableDialogInteger(QLineEdit* field, int low, int high, int& value)
{
    const std::string text(Text::Trim(field->text().toStdString()));
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+')
        ++first;
    int number = 0;
    const std::from_chars_result read = std::from_chars(first, last, number);
    if (text.empty() || read.ec != std::errc() || read.ptr != last || number < low || number > high) {
        MessageBox(Format("请输入一个介于%d到%d之间的整数", low, high), "", MB_ICONEXCLAMATION);
        field->setFocus();
        field->selectAll();
        return false;
    }
    value = number;
    return true;
}

bool ReadTableDialogNumber(QLineEdit* field, double low, double high, double& value)
{
    bool number = false;
    const double read = field->text().trimmed().toDouble(&number);
    if (!number || !(read >= low && read <= high)) {
        MessageBox(Format("请输入一个介于%g到%g之间的数", low, high), "", MB_ICONEXCLAMATION);
        field->setFocus();
        field->selectAll();
        return false;
    }
    value = read;
    return true;
}

std::string TableDialogText(const QLineEdit* field)
{
    return field->text().toStdString();
}

}  // namespace Quarne
