/*
 * Asks for one whole number in a modal dialog: DoModal presets the controls from m_nValue, and
 * OnOK writes the edit's number back to it when it is in range.
 */
#include "query/ui/DfWidthDlg.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "query/ui/QueryDialog.h"

namespace Query {

struct DfWidthDlg::Window {
    // Must stay the first member: the edit and the spin box are constructed with its address as
    // their parent, and members are initialised in declaration order.
    QueryDialog dialog;
    QLineEdit* value;
    QSpinBox* spin;

    Window(QWidget* parent, std::function<void()> onOk)
        : dialog(parent, "155", QStringLiteral("行高/列宽"), std::move(onOk)),
          value(NewQueryDialogEdit(&dialog, "1022")),
          spin(new QSpinBox(&dialog))
    {
        spin->setObjectName(QStringLiteral("1029"));
        spin->setRange(1, 1000);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("行高/列宽:"), &dialog));
        row->addWidget(value, 1);
        row->addWidget(spin);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addLayout(row);
        layout->addLayout(NewQueryDialogButtons(&dialog));
        QObject::connect(spin, &QSpinBox::valueChanged, value, [this](int n) { value->setText(QString::number(n)); });
    }
};

// The handler captures this, so the object must stay at one address; the deleted copy operations
// ensure that.
DfWidthDlg::DfWidthDlg(QWidget* parent) : m_pWindow(std::make_unique<Window>(parent, [this] { OnOK(); })) {}

DfWidthDlg::~DfWidthDlg() = default;

QDialog* DfWidthDlg::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int DfWidthDlg::DoModal()
{
    Window& w = *m_pWindow;
    const QSignalBlocker quiet(w.spin);
    // The clamp runs on unsigned values before the cast, so a huge value cannot turn negative. The
    // default 0 puts 1 in the spin box while the edit shows 0.
    w.spin->setValue(static_cast<int>(std::clamp(m_nValue, 1u, 1000u)));
    w.value->setText(QString::number(m_nValue));
    return w.dialog.Run();
}

void DfWidthDlg::OnOK()
{
    int value = 0;
    // A rejected entry leaves the dialog open and m_nValue unchanged.
    if (!ReadQueryDialogInteger(m_pWindow->value, 1, 1000, value))
        return;
    m_nValue = static_cast<unsigned>(value);
    m_pWindow->dialog.Close(QDialog::Accepted);
}

}  // namespace Query
