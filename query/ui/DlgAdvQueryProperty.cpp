/*
 * Shows six parameters in a modal dialog and takes them back when it is confirmed. DoModal copies
 * the public members into the controls and runs the dialog; OnOK, handed to the dialog as its
 * confirm callback, copies them back and closes it. The two counts are read from the edits, not
 * from the spins, which just write into the edits. The caller therefore sets the column count and
 * the members first and reads the members afterwards.
 */
#include "query/ui/DlgAdvQueryProperty.h"

#include <cstdint>

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "query/ui/QueryDialog.h"

namespace Query {

// The dialog is declared first because the initialisers of the members after it use it as parent;
// as its children, the controls are deleted with it.
struct CDlgAdvQueryProperty::Window {
    QueryDialog dialog;
    QLineEdit* total;
    QSpinBox* totalSpin;
    QLineEdit* hori;
    QSpinBox* horiSpin;
    QCheckBox* flags[4];

    Window(QWidget* parent, std::function<void()> onOk)
        : dialog(parent, "139", QStringLiteral("查询参数设置"), std::move(onOk)),
          total(NewQueryDialogEdit(&dialog, "1011")),
          totalSpin(new QSpinBox(&dialog)),
          hori(NewQueryDialogEdit(&dialog, "1020")),
          horiSpin(new QSpinBox(&dialog))
    {
        totalSpin->setObjectName(QStringLiteral("1019"));
        horiSpin->setObjectName(QStringLiteral("1021"));
        auto* grid = new QGridLayout;
        grid->addWidget(new QLabel(QStringLiteral("分类指标总数:"), &dialog), 0, 0);
        grid->addWidget(total, 0, 1);
        grid->addWidget(totalSpin, 0, 2);
        grid->addWidget(new QLabel(QStringLiteral("纵向分类指标数:"), &dialog), 1, 0);
        grid->addWidget(hori, 1, 1);
        grid->addWidget(horiSpin, 1, 2);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addLayout(grid);
        // Index i pairs text and ID here and picks the same flag in DoModal and OnOK, so a new
        // order has to be made in all three places.
        const char* texts[] = {"显示合计", "合计在上方", "缩进显示", "以后不再显示本对话框"};
        const char* ids[] = {"1016", "1017", "1018", "1022"};
        for (int i = 0; i < 4; ++i) {
            flags[i] = new QCheckBox(QString::fromUtf8(texts[i]), &dialog);
            flags[i]->setObjectName(QString::fromLatin1(ids[i]));
            layout->addWidget(flags[i]);
        }
        layout->addLayout(NewQueryDialogButtons(&dialog));
        // Each spin button steps its edit, as a buddy spin does.
        for (auto [spin, edit] : {std::pair{totalSpin, total}, std::pair{horiSpin, hori}})
            QObject::connect(spin, &QSpinBox::valueChanged, edit,
                             [edit = edit](int n) { edit->setText(QString::number(n)); });
    }
};

CDlgAdvQueryProperty::CDlgAdvQueryProperty(QWidget* parent)
    : m_pWindow(std::make_unique<Window>(parent, [this] { OnOK(); }))
{
}

CDlgAdvQueryProperty::~CDlgAdvQueryProperty() = default;

QDialog* CDlgAdvQueryProperty::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CDlgAdvQueryProperty::DoModal()
{
    Window& w = *m_pWindow;
    for (auto [spin, value] : {std::pair{w.totalSpin, m_nTotalScalar}, std::pair{w.horiSpin, m_nHoriScalar}}) {
        // While blocked, the spin cannot push a clamped value into its edit. With 5 columns and a
        // stored count of 7 the spin stands at 5, while the edit is then given the stored 7.
        const QSignalBlocker quiet(spin);
        spin->setRange(0, m_nColCount);
        spin->setValue(value);
    }
    w.total->setText(QString::number(m_nTotalScalar));
    w.hori->setText(QString::number(m_nHoriScalar));
    const bool values[] = {m_bNeedSum, m_bSumOnTop, m_bIndent, m_bNeverPrompt};
    for (int i = 0; i < 4; ++i)
        w.flags[i]->setChecked(values[i]);
    return w.dialog.Run();
}

void CDlgAdvQueryProperty::OnOK()
{
    Window& w = *m_pWindow;
    int total = 0, hori = 0;
    // Both numbers go into locals first, so a refused second one leaves every member as it was and
    // the dialog open.
    if (!ReadQueryDialogInteger(w.total, INT32_MIN, INT32_MAX, total)
        || !ReadQueryDialogInteger(w.hori, INT32_MIN, INT32_MAX, hori))
        return;
    m_nTotalScalar = total;
    m_nHoriScalar = hori;
    m_bNeedSum = w.flags[0]->isChecked();
    m_bSumOnTop = w.flags[1]->isChecked();
    m_bIndent = w.flags[2]->isChecked();
    m_bNeverPrompt = w.flags[3]->isChecked();
    w.dialog.Close(QDialog::Accepted);
}

}  // namespace Query
