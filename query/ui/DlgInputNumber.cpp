/*
 * Asks for a number and a yes/no choice in a modal dialog. DoModal fills the controls from the
 * public members, and OnOK writes the accepted answers back to m_nCount and m_nInsertAfter. The
 * number is read from the edit; the spin just feeds it.
 */
#include "query/ui/DlgInputNumber.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "query/ui/QueryDialog.h"

namespace Query {

struct CDlgInputNumber::Window {
    QueryDialog dialog;
    QLabel* label;
    QLineEdit* count;
    QSpinBox* spin;
    QCheckBox* after;

    Window(QWidget* parent, std::function<void()> onOk)
        : dialog(parent, "154", QStringLiteral("插入"), std::move(onOk)),
          label(new QLabel(&dialog)),
          count(NewQueryDialogEdit(&dialog, "1030")),
          spin(new QSpinBox(&dialog)),
          after(new QCheckBox(&dialog))
    {
        label->setObjectName(QStringLiteral("1032"));
        spin->setObjectName(QStringLiteral("1031"));
        after->setObjectName(QStringLiteral("1029"));
        auto* row = new QHBoxLayout;
        row->addWidget(label);
        row->addWidget(count, 1);
        row->addWidget(spin);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addLayout(row);
        layout->addWidget(after);
        layout->addLayout(NewQueryDialogButtons(&dialog));
        // The link runs one way: the spin writes the edit, and typed text does not reach the spin.
        QObject::connect(spin, &QSpinBox::valueChanged, count, [this](int n) { count->setText(QString::number(n)); });
    }
};

CDlgInputNumber::CDlgInputNumber(QWidget* parent) : m_pWindow(std::make_unique<Window>(parent, [this] { OnOK(); }))
{
}

CDlgInputNumber::~CDlgInputNumber() = default;

QDialog* CDlgInputNumber::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CDlgInputNumber::DoModal()
{
    Window& w = *m_pWindow;
    w.label->setText(QString::fromStdString(m_strLabel));
    w.after->setText(QString::fromStdString(m_strCheck));
    w.after->setChecked(m_nInsertAfter != 0);
    {
        // The spin opens at 1 whatever m_nCount is. The edit gets m_nCount afterwards, so a count
        // of 250, beyond the spin's upper end of 100, still shows in full.
        const QSignalBlocker quiet(w.spin);
        w.spin->setRange(1, 100);
        w.spin->setValue(1);
    }
    w.count->setText(QString::number(m_nCount));
    return w.dialog.Run();
}

void CDlgInputNumber::OnOK()
{
    Window& w = *m_pWindow;
    // Refused text keeps the dialog open and leaves m_nInsertAfter alone.
    if (!ReadQueryDialogInteger(w.count, 1, 100000, m_nCount))
        return;
    m_nInsertAfter = w.after->isChecked() ? 1 : 0;
    w.dialog.Close(QDialog::Accepted);
}

}  // namespace Query
