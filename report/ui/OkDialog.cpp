/*
 * Supplies the shared pieces of choice dialogs: the font, a list, a column of buttons and the
 * final layout. The column is made first with its OK and cancel buttons, further buttons may be
 * added below them, and LayOutChoiceDialog closes the column and places it beside the list.
 */
#include "report/ui/OkDialog.h"

#include <QFont>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QStringList>

#include "platform/ui/MessageSink.h"

namespace Report {

void SetChoiceDialogFont(QWidget* dialog, int points)
{
    // The static runs its initialiser once per process; insertSubstitutions appends, so repeated
    // calls would lengthen the lists each time.
    static const bool substituted = [] {
        const QStringList faces{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Micro Hei")};
        for (const QString& name : {QStringLiteral("宋体"), QStringLiteral("SimSun")})
            QFont::insertSubstitutions(name, faces);
        return true;
    }();
    (void)substituted;
    dialog->setFont(QFont(QStringLiteral("宋体"), points));
}

QPushButton* AddChoiceButton(QDialog* dialog, QBoxLayout* column, const char* id, const QString& text)
{
    auto* button = new QPushButton(text, dialog);
    button->setObjectName(QString::fromLatin1(id));
    column->addWidget(button);
    // No click is connected here; that is left to the caller.
    return button;
}

QBoxLayout* NewChoiceButtonColumn(OkDialog* dialog, const QString& okText)
{
    auto* column = new QVBoxLayout;
    QPushButton* ok = AddChoiceButton(dialog, column, "1", okText);
    ok->setDefault(true);
    QPushButton* cancel = AddChoiceButton(dialog, column, "2", QStringLiteral("取消"));
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { dialog->accept(); });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return column;
}

QTreeWidget* NewChoiceList(QDialog* dialog, const char* id, const QStringList& headers)
{
    auto* list = new QTreeWidget(dialog);
    list->setObjectName(QString::fromLatin1(id));
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Setting the labels also adds the columns, so two headers give two columns.
    list->setHeaderLabels(headers);
    return list;
}

void LayOutChoiceDialog(QDialog* dialog, QWidget* list, QBoxLayout* column)
{
    // The stretch pushes the buttons to the top, so it must follow the last of them.
    column->addStretch();
    auto* layout = new QHBoxLayout(dialog);
    layout->addWidget(list, 1);
    layout->addLayout(column);
}

int ChoiceDialogAnswer(int execResult)
{
    // Any result other than Accepted counts as a cancel.
    return execResult == QDialog::Accepted ? IDOK : IDCANCEL;
}

}  // namespace Report
