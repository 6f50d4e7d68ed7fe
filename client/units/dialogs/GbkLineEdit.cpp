#include "client/units/dialogs/GbkLineEdit.h"

#include <QLineEdit>

#include "platform/text/Text.h"

void LimitGbkLength(QLineEdit* edit, int maxBytes)
{
    if (maxBytes <= 0)
        return;
    const auto limit = static_cast<std::size_t>(maxBytes);
    const auto cut = [edit, limit] {
        const std::string text = edit->text().toStdString();
        if (Text::GbkLength(text) > limit)
            edit->setText(QString::fromStdString(Text::GbkTruncate(text, limit)));
    };
    // Each GBK character takes one or more bytes, so the character count
    // never needs more room than the byte count.
    edit->setMaxLength(maxBytes);
    QObject::connect(edit, &QLineEdit::textChanged, edit, cut);
    cut();
}
