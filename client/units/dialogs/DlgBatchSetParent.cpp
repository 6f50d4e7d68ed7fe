/*
 * Runs a modal window that takes one parent code for a set of units, with the unit selection
 * dialog nested inside it. The members are the shared state: they fill the controls at the start
 * and again after an accepted selection. A chosen set goes into m_setSelUnits and from there,
 * joined, into m_strUnitList, while the typed code reaches m_strParentCode through the OK button.
 * No unit is changed here; the members only carry the answer back.
 */
#include "client/units/dialogs/DlgBatchSetParent.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/units/dialogs/DlgUnitSel.h"
#include "client/units/dialogs/GbkLineEdit.h"
#include "client/units/dialogs/UnitDialogButton.h"
#include "platform/ui/MessageSink.h"

int CDlgBatchSetParent::DoModal()
{
    if (s_pRunner)
        return s_pRunner(*this);

    QDialog dialog(m_pParent);
    dialog.setObjectName(QStringLiteral("599"));
    dialog.setWindowTitle(QStringLiteral("批量修改父单位代码"));
    auto* units = new QLineEdit(QString::fromStdString(m_strUnitList), &dialog);
    units->setObjectName(QStringLiteral("1611"));
    auto* label = new QLabel(QStringLiteral("父单位代码："), &dialog);
    label->setObjectName(QStringLiteral("1474"));
    auto* code = new QLineEdit(&dialog);
    code->setObjectName(QStringLiteral("1458"));
    // Ten GBK bytes hold ten ASCII characters or five Chinese ones, since GBK stores a Chinese
    // character in two bytes.
    LimitGbkLength(code, 10);
    code->setText(QString::fromStdString(m_strParentCode));
    QPushButton* select = NewUnitDialogButton(dialog, "1257", "选择单位");
    QPushButton* ok = NewUnitDialogButton(dialog, "1", "确定");
    ok->setDefault(true);
    QPushButton* cancel = NewUnitDialogButton(dialog, "2", "取消");

    auto* fields = new QGridLayout;
    fields->addWidget(units, 0, 0, 1, 2);
    fields->addWidget(select, 0, 2);
    fields->addWidget(label, 1, 0);
    fields->addWidget(code, 1, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    dialog.resize(420, 120);

    // Locals are captured by reference, which holds because exec() below keeps this frame alive
    // for as long as the buttons can be clicked.
    QObject::connect(select, &QPushButton::clicked, &dialog, [&, this] {
        CDlgUnitSel unitSel(&dialog);
        unitSel.m_pDocument = m_pDocument;
        unitSel.m_pUnitTreeBuilder = m_pUnitTreeBuilder;
        unitSel.m_setSelUnits = m_setSelUnits;
        if (unitSel.DoModal() != IDOK)
            return;
        m_setSelUnits = unitSel.m_setSelUnits;
        m_strUnitList.clear();
        // A std::set iterates in key order, so choosing B2 and then A1 still gives "A1,B2,".
        for (const std::string& key : m_setSelUnits)
            m_strUnitList += key + ",";
        // Drops the comma left after the last key: "A1,B2," becomes "A1,B2". An empty set gives an
        // empty list and skips the loop.
        while (!m_strUnitList.empty() && m_strUnitList.back() == ',')
            m_strUnitList.pop_back();
        // Every member goes back to the controls, the parent code too.
        units->setText(QString::fromStdString(m_strUnitList));
        code->setText(QString::fromStdString(m_strParentCode));
    });
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&, this] {
        m_strParentCode = code->text().toStdString();
        dialog.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
