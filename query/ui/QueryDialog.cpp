#include "query/ui/QueryDialog.h"

#include <charconv>
#include <cstdint>

#include <QFont>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"

namespace Query {

QueryDialog::QueryDialog(QWidget* parent, const char* id, const QString& caption, std::function<void()> onOk)
    : QDialog(parent), m_onOk(std::move(onOk))
{
    setObjectName(QString::fromLatin1(id));
    setWindowTitle(caption);
    // "宋体" 9 points.
    QFont font(QStringList{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPointSize(9);
    setFont(font);
}

int QueryDialog::Run()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

QBoxLayout* NewQueryDialogButtons(QueryDialog* dialog)
{
    auto* ok = new QPushButton(QStringLiteral("确定"), dialog);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), dialog);
    cancel->setObjectName(QStringLiteral("2"));
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { dialog->accept(); });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

QLineEdit* NewQueryDialogEdit(QWidget* dialog, const char* id)
{
    auto* edit = new QLineEdit(dialog);
    edit->setObjectName(QString::fromLatin1(id));
    return edit;
}

std::string QueryDialogText(const QLineEdit* field)
{
    return std::string(Text::Trim(field->text().toStdString()));
}

bool ReadQueryDialogInteger(QLineEdit* field, long long low, long long high, int& value)
{
    const std::string text = QueryDialogText(field);
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+')
        ++first;
    long long number = 0;
    const std::from_chars_result read = std::from_chars(first, last, number);
    std::string refusal;
    if (text.empty() || read.ec != std::errc() || read.ptr != last || number < INT32_MIN || number > INT32_MAX)
        refusal = "请输入一个整数。";
    else if (number < low || number > high)
        refusal = Format("请输入一个介于%lld到%lld之间的整数", low, high);
    if (!refusal.empty()) {
        MessageBox(refusal, "", MB_ICONEXCLAMATION);
        field->setFocus();
        field->selectAll();
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

void RefuseQueryDialog(const char* text)
{
    MessageBox(text, "", MB_ICONSTOP);
}

}  // namespace Query
