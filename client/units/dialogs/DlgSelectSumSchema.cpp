/*
 * Offers the loaded schemas in a combo box and reports the chosen one as a pointer. DoModal loads
 * the list first, then lets either the runner or RunWindow set m_pSelSchema, and clears that
 * pointer on any result but IDOK. The list owns the schemas; the combo box and m_pSelSchema only
 * point into it.
 */
#include "client/units/dialogs/DlgSelectSumSchema.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/units/dialogs/UnitDialogButton.h"
#include "platform/ui/MessageSink.h"

int CDlgSelectSumSchema::DoModal()
{
    // Loading deletes the schemas of an earlier run, so pointers kept from a previous DoModal are
    // no longer valid after this line.
    LoadSchemas();
    const int result = s_pRunner ? s_pRunner(*this) : RunWindow();
    if (result != IDOK)
        m_pSelSchema = nullptr;
    return result;
}

int CDlgSelectSumSchema::RunWindow()
{
    QDialog dialog(m_pParent);
    dialog.setObjectName(QStringLiteral("463"));
    dialog.setWindowTitle(QStringLiteral("选择汇总方案"));
    auto* box = new QComboBox(&dialog);
    box->setObjectName(QStringLiteral("1411"));
    int preselected = 0;
    for (CSelSumSchema* schema : m_schemas) {
        // The count before addItem is the index this schema is about to get: the third one sees a
        // count of 2. With no match, index 0 stays preselected.
        if (schema == m_pSelSchema)
            preselected = box->count();
        box->addItem(QString::fromStdString(schema->GetName()), QVariant::fromValue(static_cast<void*>(schema)));
    }
    QPushButton* ok = NewUnitDialogButton(dialog, "1", "确定");
    ok->setDefault(true);
    QPushButton* cancel = NewUnitDialogButton(dialog, "2", "取消");
    if (box->count() > 0)
        box->setCurrentIndex(preselected);
    else
        ok->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("选择汇总方案："), &dialog));
    layout->addWidget(box);
    layout->addLayout(buttons);
    dialog.resize(320, 120);

    QObject::connect(ok, &QPushButton::clicked, &dialog, [&, this] {
        m_pSelSchema = box->currentIndex() >= 0 ? static_cast<CSelSumSchema*>(box->currentData().value<void*>())
                                                : nullptr;
        dialog.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
