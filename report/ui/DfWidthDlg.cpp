/*
 * Asks for one whole number in a modal dialog and hands it back through m_nValue. DoModal loads
 * that member into the widgets and runs the dialog; the OK callback leads to OnOK, which reads the
 * edit rather than the spin and closes the dialog once the text is accepted. A cancelled run
 * therefore leaves m_nValue as the caller set it.
 */
#include "report/ui/DfWidthDlg.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "report/ui/NumberField.h"
#include "report/ui/OkDialog.h"

namespace Report {

struct DfWidthDlg::Window {
    // Must stay the first member: the widgets below are created as its children, and it deletes
    // them.
    OkDialog dialog;
    QLineEdit* value;
    QSpinBox* spin;

    Window(QWidget* parent, const char* id, const NumberDialogStyle& style, std::function<void()> onOk)
        : dialog(parent, std::move(onOk)),
          value(new QLineEdit(&dialog)),
          spin(new QSpinBox(&dialog))
    {
        SetUpNumberDialog(&dialog, id, QStringLiteral("行高/列宽"), style);
        value->setObjectName(QStringLiteral("1022"));
        spin->setObjectName(QStringLiteral("1029"));
        spin->setRange(1, 1000);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("行高/列宽:"), &dialog));
        row->addWidget(value, 1);
        row->addWidget(spin);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addLayout(row);
        layout->addLayout(NewNumberDialogButtons(&dialog));
        QObject::connect(spin, &QSpinBox::valueChanged, value, [this](int n) { value->setText(QString::number(n)); });
    }
};

DfWidthDlg::DfWidthDlg(const char* dialogId, const NumberDialogStyle& style, QWidget* parent)
    : m_style(style), m_pWindow(std::make_unique<Window>(parent, dialogId, style, [this] { OnOK(); }))
{
}

DfWidthDlg::~DfWidthDlg() = default;

QDialog* DfWidthDlg::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int DfWidthDlg::DoModal()
{
    Window& w = *m_pWindow;
    const QSignalBlocker quiet(w.spin);
    // Clamped while still unsigned, so a huge preset becomes 1000 and not a negative int. A preset
    // of 0 puts 1 in the spin, while the edit shows the 0 as given.
    w.spin->setValue(static_cast<int>(std::clamp(m_nValue, 1u, 1000u)));
    w.value->setText(QString::number(m_nValue));
    return ChoiceDialogAnswer(w.dialog.exec());
}

void DfWidthDlg::OnOK()
{
    int value = 0;
    if (!ReadNumberDialogInteger(m_pWindow->value, 1, 1000, m_style, value))
        return;
    m_nValue = static_cast<unsigned>(value);
    m_pWindow->dialog.Close(QDialog::Accepted);
}

}  // namespace Report
