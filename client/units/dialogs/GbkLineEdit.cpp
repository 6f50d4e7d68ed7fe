#include "client/units/dialogs/GbkLineEdit.h"

#include <QLineEdit>
#include <QValidator>

#include "platform/text/Text.h"

namespace {

// Refuses an edit whose text would pass the limit, so that the line edit
// keeps its text and caret (a text cut to fit would lose the last
// character, not the one typed).
class GbkLengthValidator : public QValidator {
public:
    GbkLengthValidator(std::size_t limit, QObject* parent) : QValidator(parent), m_nLimit(limit) {}
    State validate(QString& input, int&) const override
    {
        return Text::GbkLength(input.toStdString()) > m_nLimit ? Invalid : Acceptable;
    }

private:
    std::size_t m_nLimit;
};

}  // namespace

void LimitGbkLength(QLineEdit* edit, int maxBytes)
{
    if (maxBytes <= 0)
        return;
    const auto limit = static_cast<std::size_t>(maxBytes);
    // A text set by the program is not validated: it is cut to fit.
    const auto cut = [edit, limit] {
        const std::string text = edit->text().toStdString();
        if (Text::GbkLength(text) > limit)
            edit->setText(QString::fromStdString(Text::GbkTruncate(text, limit)));
    };
    // Each GBK character takes one or more bytes, so the character count
    // never needs more room than the byte count.
    edit->setMaxLength(maxBytes);
    edit->setValidator(new GbkLengthValidator(limit, edit));
    QObject::connect(edit, &QLineEdit::textChanged, edit, cut);
    cut();
}
