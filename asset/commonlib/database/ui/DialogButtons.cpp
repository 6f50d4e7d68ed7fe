/*
 * Makes both buttons children of the dialog and returns their row unattached; the caller adds it
 * to a layout, which then takes it over.
 */
#include "asset/commonlib/database/ui/DialogButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace Tessilon {

QBoxLayout* NewOkCancelRow(QDialog& dialog, std::function<void()> onOk, std::function<void()> onCancel)
{
    auto* ok = new QPushButton(QStringLiteral("确定"), &dialog);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), &dialog);
    cancel->setObjectName(QStringLiteral("2"));
    // The dialog is the context object, so the connection, and the callback stored in it, ends
    // with the dialog.
    QObject::connect(ok, &QPushButton::clicked, &dialog, std::move(onOk));
    if (onCancel)
        QObject::connect(cancel, &QPushButton::clicked, &dialog, std::move(onCancel));
    else
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    return buttons;
}

}  // namespace Tessilon
