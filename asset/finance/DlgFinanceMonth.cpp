/*
 * Lets the user choose a finance month, either a calendar month or one running from a chosen start
 * day, and derives the end date from the start. The public fields hold the choice and the widgets
 * mirror it: DoModal fills the widgets from the fields, and a date change by the user reads them
 * back, recomputes the dependent dates and writes them out again. Callers set the fields before
 * DoModal, since a bare exec() would skip that filling.
 */
#include "asset/finance/DlgFinanceMonth.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace {

// The zero date of the framework's date-time (30 December 1899).
const QDate kZeroDate(1899, 12, 30);

QDateEdit* MakePicker(QWidget* parent, const char* id, const QString& format)
{
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(QString::fromLatin1(id));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(format);
    picker->setMinimumDate(kZeroDate);
    return picker;
}

}  // namespace

CDlgFinanceMonth::CDlgFinanceMonth(QWidget* parent)
    : QDialog(parent), m_month(kZeroDate), m_start(kZeroDate), m_end(kZeroDate)
{
    setObjectName(QStringLiteral("147"));
    setWindowTitle(QString::fromStdString(m_strCaption));
    auto* layout = new QGridLayout(this);
    m_pDefault = new QRadioButton(QStringLiteral("默认方式"), this);
    m_pDefault->setObjectName(QStringLiteral("1035"));
    m_pCustom = new QRadioButton(QStringLiteral("自定义方式"), this);
    m_pCustom->setObjectName(QStringLiteral("1036"));
    auto* group = new QButtonGroup(this);
    group->addButton(m_pDefault, 0);
    group->addButton(m_pCustom, 1);
    const QString longDate = QStringLiteral("yyyy年M月d日");
    m_pMonth = MakePicker(this, "1037", QStringLiteral("yyyy年MM月"));
    m_pStart = MakePicker(this, "1038", longDate);
    m_pEnd = MakePicker(this, "1039", longDate);
    auto* to = new QLabel(QStringLiteral("至"), this);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("2"));
    layout->addWidget(m_pDefault, 0, 0);
    layout->addWidget(m_pMonth, 0, 2);
    layout->addWidget(ok, 0, 3);
    layout->addWidget(m_pCustom, 1, 0);
    layout->addWidget(cancel, 1, 3);
    layout->addWidget(m_pStart, 2, 0);
    layout->addWidget(to, 2, 1);
    layout->addWidget(m_pEnd, 2, 2);
    // clicked is not emitted by setChecked, so the radio buttons need no guard against ToControls.
    connect(m_pDefault, &QRadioButton::clicked, this, [this] { OnBnClickedRadio1(); });
    connect(m_pCustom, &QRadioButton::clicked, this, [this] { OnBnClickedRadio1(); });
    // dateChanged also fires for setDate, so the flag keeps a transfer from starting a
    // recalculation.
    connect(m_pMonth, &QDateEdit::dateChanged, this, [this] {
        if (!m_bTransferring)
            OnDtnDatetimechangeDatetimepicker1();
    });
    connect(m_pStart, &QDateEdit::dateChanged, this, [this] {
        if (!m_bTransferring)
            OnDtnDatetimechangeDatetimepicker2();
    });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgFinanceMonth::~CDlgFinanceMonth() = default;

int CDlgFinanceMonth::DaysOfMonth(const QDate& date)
{
    return date.isValid() ? date.daysInMonth() : 28;
}

void CDlgFinanceMonth::ToControls()
{
    // Without the flag, filling the month picker for a start of 15 March would run its handler,
    // which moves m_start to 1 March before the start picker is filled.
    m_bTransferring = true;
    (m_nMode == 0 ? m_pDefault : m_pCustom)->setChecked(true);
    m_pMonth->setDate(m_month);
    m_pStart->setDate(m_start);
    m_pEnd->setDate(m_end);
    m_bTransferring = false;
}

void CDlgFinanceMonth::FromControls()
{
    m_nMode = m_pCustom->isChecked() ? 1 : 0;
    m_month = m_pMonth->date();
    m_start = m_pStart->date();
    m_end = m_pEnd->date();
}

void CDlgFinanceMonth::OnInitDialog()
{
    // The caller may have changed the caption since the constructor used it.
    setWindowTitle(QString::fromStdString(m_strCaption));
    UpdateControl(m_nMode);
    // UpdateControl leaves the end picker alone, so it is disabled here for both modes.
    m_pEnd->setEnabled(false);
    ToControls();
}

int CDlgFinanceMonth::DoModal()
{
    OnInitDialog();
    return exec();
}

void CDlgFinanceMonth::UpdateControl(int mode)
{
    // Read-only wins over the mode; the two push buttons stay usable.
    if (m_nReadOnly) {
        for (QWidget* control : std::initializer_list<QWidget*>{m_pStart, m_pMonth, m_pDefault, m_pCustom})
            control->setEnabled(false);
        return;
    }
    m_pMonth->setEnabled(mode == 0);
    m_pStart->setEnabled(mode != 0);
}

void CDlgFinanceMonth::OnBnClickedRadio1()
{
    FromControls();
    UpdateControl(m_nMode);
}

void CDlgFinanceMonth::OnDtnDatetimechangeDatetimepicker1()
{
    FromControls();
    // Only the picker's year and month count: 17 February 2024 gives 1 February, and 29 - 1 days
    // later the end, 29 February.
    m_start = QDate(m_month.year(), m_month.month(), 1);
    m_end = m_start.addDays(DaysOfMonth(m_start) - 1);
    ToControls();
}

void CDlgFinanceMonth::OnDtnDatetimechangeDatetimepicker2()
{
    FromControls();
    // The length is that of the month the start lies in: 15 January plus 31 - 1 days ends on 14
    // February.
    m_end = m_start.addDays(DaysOfMonth(m_start) - 1);
    m_month = m_start;
    ToControls();
}

void CDlgFinanceMonth::OnOK()
{
    FromControls();
    accept();
}
