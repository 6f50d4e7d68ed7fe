/*
 * Runs a one-line text prompt whose caption, label and length limit come from the members.
 * m_strText is both the initial text and the result, and it is overwritten only when OK is
 * clicked. Storing the text anywhere else is left to the caller.
 */
#include "client/units/dialogs/DlgSetParent.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/units/dialogs/GbkLineEdit.h"
#include "client/units/dialogs/UnitDialogButton.h"
#include "platform/ui/MessageSink.h"

int CDlgSetParent::DoModal()
{
    if (s_pRunner)
        return s_pRunner(*this);

    QDialog dialog(m_pParent);
    dialog.setObjectName(QStringLiteral("476"));
    dialog.setWindowTitle(m_strCaption.empty() ? QStringLiteral("修改父单位代码")
                                               : QString::fromStdString(m_strCaption));
    auto* label = new QLabel(m_strLabel.empty() ? QStringLiteral("父单位代码：") : QString::fromStdString(m_strLabel),
                             &dialog);
    label->setObjectName(QStringLiteral("1474"));
    auto* edit = new QLineEdit(&dialog);
    edit->setObjectName(QStringLiteral("1458"));
    // The default limit of 10 bytes admits five Chinese characters or ten ASCII ones.
    LimitGbkLength(edit, m_nMaxLength);
    edit->setText(QString::fromStdString(m_strText));
    QPushButton* ok = NewUnitDialogButton(dialog, "1", "确定");
    ok->setDefault(true);
    QPushButton* cancel = NewUnitDialogButton(dialog, "2", "取消");

    auto* line = new QHBoxLayout;
    line->addWidget(label);
    line->addWidget(edit, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(line);
    layout->addLayout(buttons);
    dialog.resize(320, 100);

    QObject::connect(ok, &QPushButton::clicked, &dialog, [&, this] {
        // Written before accept(), so m_strText already holds the new text when exec() returns.
        // The text is not checked here, and an empty one is accepted as well.
        m_strText = edit->text().toStdString();
        dialog.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
