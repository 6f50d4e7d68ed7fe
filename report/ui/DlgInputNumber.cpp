/*
 * Asks for a count and a yes/no choice in a modal dialog whose widget ids and captions come from
 * the caller. DoModal copies the members to the widgets on each run, so captions may be changed
 * between runs. OnOK copies the count back first and the check box second, then closes the dialog.
 */
#include "report/ui/DlgInputNumber.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "report/ui/NumberField.h"
#include "report/ui/OkDialog.h"

namespace Report {

struct CDlgInputNumber::Window {
    OkDialog dialog;
    QLabel* label;
    QLineEdit* count;
    QSpinBox* spin;
    QCheckBox* after;

    Window(QWidget* parent, const Resources& ids, const NumberDialogStyle& style, std::function<void()> onOk)
        : dialog(parent, std::move(onOk)),
          label(new QLabel(&dialog)),
          count(new QLineEdit(&dialog)),
          spin(new QSpinBox(&dialog)),
          after(new QCheckBox(&dialog))
    {
        SetUpNumberDialog(&dialog, ids.dialog, QStringLiteral("插入"), style);
        label->setObjectName(QString::fromLatin1(ids.label));
        count->setObjectName(QString::fromLatin1(ids.count));
        spin->setObjectName(QString::fromLatin1(ids.spin));
        after->setObjectName(QString::fromLatin1(ids.after));
        auto* row = new QHBoxLayout;
        row->addWidget(label);
        row->addWidget(count, 1);
        row->addWidget(spin);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addLayout(row);
        layout->addWidget(after);
        layout->addLayout(NewNumberDialogButtons(&dialog));
        // The link runs one way: a spin step overwrites the count field, while typing there does
        // not move the spin.
        QObject::connect(spin, &QSpinBox::valueChanged, count, [this](int n) { count->setText(QString::number(n)); });
    }
};

CDlgInputNumber::CDlgInputNumber(const Resources& resources, const NumberDialogStyle& style, QWidget* parent)
    : m_style(style), m_pWindow(std::make_unique<Window>(parent, resources, style, [this] { OnOK(); }))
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
        // The block ends with this scope, before exec, so that the user's spin steps reach the
        // count field. The spin restarts at 1 on each run, whatever m_nCount holds.
        const QSignalBlocker quiet(w.spin);
        w.spin->setRange(1, 100);
        w.spin->setValue(1);
    }
    w.count->setText(QString::number(m_nCount));
    return ChoiceDialogAnswer(w.dialog.exec());
}

void CDlgInputNumber::OnOK()
{
    Window& w = *m_pWindow;
    // Typing is allowed a wider range than the spin, 100000 against 100. A refused text keeps the
    // dialog open and leaves m_nInsertAfter as it was.
    if (!ReadNumberDialogInteger(w.count, 1, 100000, m_style, m_nCount))
        return;
    m_nInsertAfter = w.after->isChecked() ? 1 : 0;
    w.dialog.Close(QDialog::Accepted);
}

}  // namespace Report
