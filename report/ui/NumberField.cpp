/*
 * Builds the common parts of small number dialogs and checks the number typed into them. A dialog
 * is named and given its font, gets its button row, and calls the reader when its field is to be
 * accepted. The reader reports a refusal itself, so a caller only has to stay open on false.
 */
#include "report/ui/NumberField.h"

#include <charconv>
#include <cstdint>
#include <string>

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "report/ui/OkDialog.h"

namespace Report {

void SetUpNumberDialog(OkDialog* dialog, const char* id, const QString& caption, const NumberDialogStyle& style)
{
    dialog->setObjectName(QString::fromLatin1(id));
    dialog->setWindowTitle(caption);
    // Zero or less leaves the font the dialog already has.
    if (style.fontPoints > 0)
        SetChoiceDialogFont(dialog, style.fontPoints);
}

QBoxLayout* NewOkCancelRow(QDialog* dialog, const QString& okText, const QString& cancelText)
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
    // The buttons belong to the dialog, but the row has no parent yet; the caller must add it to a
    // layout.
    return row;
}

QBoxLayout* NewNumberDialogButtons(OkDialog* dialog)
{
    return NewOkCancelRow(dialog, QStringLiteral("确定"), QStringLiteral("取消"));
}

bool ReadNumberDialogInteger(QLineEdit* field, int low, int high, const NumberDialogStyle& style, int& value)
{
    const std::string text(Text::Trim(field->text().toStdString()));
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars does not accept a leading plus, so it is stepped over: " +12 " is trimmed and
    // read as 12.
    if (first != last && *first == '+')
        ++first;
    long long number = 0;
    const std::from_chars_result read = std::from_chars(first, last, number);
    // The whole text must be consumed, so "12a" fails. 3000000000 fits long long but not int, and
    // counts as no whole number.
    const bool integer =
        !text.empty() && read.ec == std::errc() && read.ptr == last && number >= INT32_MIN && number <= INT32_MAX;
    std::string refusal;
    if (!integer && style.notInteger != nullptr)
        refusal = style.notInteger;
    else if (!integer || number < low || number > high)
        refusal = Format("请输入一个介于%d到%d之间的整数", low, high);
    // On a refusal value is left untouched.
    if (!refusal.empty()) {
        MessageBox(refusal, "", MB_ICONEXCLAMATION);
        field->setFocus();
        field->selectAll();
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

}  // namespace Report
