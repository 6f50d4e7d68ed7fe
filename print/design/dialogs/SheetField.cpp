/*
 * Implements one labelled number field: its widgets, its arrows, and the check that OK makes. The
 * edit's text is the only store of the current number; Show sets it along with the fallback in
 * original, Spin rewrites it, and Take parses it. Create must run first, since the other methods
 * use the edit it makes.
 */
#include "print/design/dialogs/SheetField.h"

#include <algorithm>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"

namespace ZelkorPrint {

void SheetField::Create(QGridLayout* grid, int row, int column, const QString& label, int id, int spinId,
                        QWidget* page)
{
    auto* text = new QLabel(label, page);
    edit = new QLineEdit(page);
    edit->setObjectName(QString::number(id));
    text->setBuddy(edit);
    auto* box = new QHBoxLayout;
    box->setSpacing(0);
    box->addWidget(edit);
    if (spinId > 0) {
        spin = new QWidget(page);
        spin->setObjectName(QString::number(spinId));
        auto* arrows = new QHBoxLayout(spin);
        arrows->setContentsMargins(0, 0, 0, 0);
        arrows->setSpacing(0);
        for (int direction : {1, -1}) {
            auto* arrow = new QToolButton(spin);
            arrow->setArrowType(direction > 0 ? Qt::UpArrow : Qt::DownArrow);
            arrow->setObjectName(direction > 0 ? QStringLiteral("up") : QStringLiteral("down"));
            arrow->setAutoRepeat(true);
            // The handler keeps this field's address, so the field must not be moved or copied to
            // another place while its arrows can be clicked.
            QObject::connect(arrow, &QToolButton::clicked, spin, [this, direction] { Spin(direction); });
            arrows->addWidget(arrow);
        }
        box->addWidget(spin);
    }
    grid->addWidget(text, row, column);
    grid->addLayout(box, row, column + 1);
}

void SheetField::Show(int value)
{
    original = value;
    edit->setText(QString::number(value));
}

void SheetField::Enable(bool on)
{
    edit->setEnabled(on);
    if (spin)
        spin->setEnabled(on);
}

bool SheetField::Take(int& value) const
{
    bool number = false;
    // Reading 64 bits lets 3000000000 be parsed and then refused by the range check. Empty text is
    // no number and fails as well.
    const long long read = edit->text().trimmed().toLongLong(&number);
    const bool inRange = number && read >= low && read <= high;
    if (!edit->isEnabled()) {
        value = inRange ? static_cast<int>(read) : original;
        return true;
    }
    if (!inRange) {
        (void)MessageBox(Format("请输入一个介于%d到%d之间的整数", low, high), {}, MB_OK | MB_ICONEXCLAMATION);
        edit->setFocus();
        // With the text selected, the next key typed replaces the refused entry.
        edit->selectAll();
        return false;
    }
    value = static_cast<int>(read);
    return true;
}

void SheetField::Spin(int direction) const
{
    bool number = false;
    const long long now = edit->text().trimmed().toLongLong(&number);
    const long long next = (number ? now : spinLow) + static_cast<long long>(direction) * step;
    // Raising the upper bound to at least spinLow keeps std::clamp's bounds in order, which it
    // requires. With a step of 5 and limits 0 to 300, 298 goes up to 300, and an empty field
    // counts as 0 and goes to 5.
    edit->setText(QString::number(std::clamp<long long>(next, spinLow, std::max(spinLow, spinHigh))));
}

}  // namespace ZelkorPrint
