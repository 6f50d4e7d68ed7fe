/*
 * Splits a comma-separated value into names and lets the user pick one of them in a modal list.
 * Choose copies the names into a dialog object, runs DoModal and passes the picked text on only
 * when that returns 1, so a cancelled choice leaves the caller's string as it was.
 */
#include "plugins/template/DlgChooseRef.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace ZvTemplate {

std::vector<std::string> SplitReferNames(const std::string& value)
{
    if (!value.empty() && value[0] == ',')
        return {value};
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = value.find(',', start);
        if (comma == std::string::npos) {
            pieces.push_back(value.substr(start));
            break;
        }
        pieces.push_back(value.substr(start, comma - start));
        // Jumps over the whole run of commas, so "a,,b" gives "a" and "b". When only commas are
        // left, as in "a,", one empty piece ends the result.
        start = value.find_first_not_of(',', comma);
        if (start == std::string::npos) {
            pieces.emplace_back();
            break;
        }
    }
    return pieces;
}

int CDlgChooseRef::DoModal()
{
    const Look& look = m_look;
    QDialog dialog;
    dialog.setObjectName(QString::fromLatin1(look.dialogId));
    dialog.setWindowTitle(QString::fromUtf8(look.caption));
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QString::fromLatin1(look.listId));
    list->setSortingEnabled(look.sorted);
    for (const std::string& name : m_choices)
        list->addItem(QString::fromStdString(name));
    auto button = [&dialog](const char* id, const char* text) {
        auto* made = new QPushButton(QString::fromUtf8(text), &dialog);
        made->setObjectName(QString::fromLatin1(id));
        made->setAutoDefault(false);
        return made;
    };
    QPushButton* ok = button("1", "确定");
    QPushButton* cancel = button("2", "取消");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(list, 1);
    layout->addLayout(buttons);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
        QListWidgetItem* item = list->currentItem();
        // The current item need not be selected, so both are tested; returning here keeps the
        // dialog open.
        if (!item || !item->isSelected())
            return;
        m_chosen = item->text().toStdString();
        dialog.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // Escape and closing the window also reject the dialog, so they give 2 just as the cancel
    // button does.
    return dialog.exec() == QDialog::Accepted ? 1 : 2;
}

bool CDlgChooseRef::Choose(const std::vector<std::string>& names, std::string& chosen, const Look& look)
{
    CDlgChooseRef dialog(look);
    dialog.m_choices = names;
    if (dialog.DoModal() != 1)
        return false;
    chosen = dialog.m_chosen;
    return true;
}

}  // namespace ZvTemplate
