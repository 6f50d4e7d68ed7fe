/*
 * Implements three modal dialogs: converting a money unit, renaming a database and picking report
 * templates. Each class hides its widgets in a Window that owns a TableDialog, and exchanges
 * values with its caller through members set before DoModal and read after it. DoModal copies the
 * members into the widgets and runs the loop; the OK callback checks or collects the input, stores
 * it and calls Close. A callback that returns without Close leaves the dialog open.
 */
#include "client/tableviews/TableUtilityDialogs.h"

#include <algorithm>
#include <cmath>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "client/tableviews/CheckLists.h"
#include "client/tableviews/TableDialog.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"

namespace Quarne {

namespace {

QLabel* UtilityLabel(QWidget* parent, const char* id, const QString& text)
{
    auto* label = new QLabel(text, parent);
    if (id)
        label->setObjectName(QString::fromLatin1(id));
    return label;
}

}  // namespace

// --- money unit -------------------------------------------------------------

struct CDlgPrecisionConvert::Window {
    // Must stay the first member: the widgets below take it as their parent while they are
    // constructed, and it deletes them when the Window goes.
    TableDialog dialog;
    QComboBox* unit;
    QLineEdit* divisor;
    QLineEdit* decimals;
    QSpinBox* spin;

    Window(QWidget* parent, std::function<void()> onOk)
        : dialog(parent, "3602", QStringLiteral("金额转换"), std::move(onOk)),
          unit(new QComboBox(&dialog)),
          divisor(NewTableDialogEdit(&dialog, "1528")),
          decimals(NewTableDialogEdit(&dialog, "1338")),
          spin(new QSpinBox(&dialog))
    {
        unit->setObjectName(QStringLiteral("1005"));
        unit->addItems({QStringLiteral("元"), QStringLiteral("千元"), QStringLiteral("万元"), QStringLiteral("亿元")});
        divisor->setReadOnly(true);
        spin->setObjectName(QStringLiteral("105"));
        spin->setRange(0, 8);
        auto* grid = new QGridLayout;
        grid->addWidget(UtilityLabel(&dialog, nullptr, QStringLiteral("新金额单位:")), 0, 0);
        grid->addWidget(unit, 0, 1, 1, 2);
        grid->addWidget(UtilityLabel(&dialog, nullptr, QStringLiteral("舍位除数:")), 1, 0);
        grid->addWidget(divisor, 1, 1, 1, 2);
        grid->addWidget(UtilityLabel(&dialog, nullptr, QStringLiteral("保留小数位:")), 2, 0);
        grid->addWidget(decimals, 2, 1);
        grid->addWidget(spin, 2, 2);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addLayout(grid);
        layout->addLayout(NewTableDialogButtons(&dialog));
        // The link runs one way: the spin box writes into the edit, but typing in the edit does
        // not move the spin box. OnOK reads the edit.
        QObject::connect(spin, &QSpinBox::valueChanged, decimals,
                         [this](int n) { decimals->setText(QString::number(n)); });
    }
};

CDlgPrecisionConvert::CDlgPrecisionConvert(QWidget* parent)
    : m_pWindow(std::make_unique<Window>(parent, [this] { OnOK(); }))
{
    // Connected only after the Window exists. Filling the combo box selects its first item, and
    // OnUnitChanged, if run by that, would use m_pWindow before it is set.
    QObject::connect(m_pWindow->unit, &QComboBox::currentIndexChanged, &m_pWindow->dialog, [this] { OnUnitChanged(); });
}

CDlgPrecisionConvert::~CDlgPrecisionConvert() = default;

QDialog* CDlgPrecisionConvert::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

// Gives the quotient without trailing zeros: 10000 over 1 is "10000.000000" and becomes "10000",
// 1000 over 10000 becomes "0.1". The point stops the stripping, so zeros of the whole part stay. A
// base unit of 0 gives "0" instead of a division by zero.
std::string CDlgPrecisionConvert::DivisorText(double newUnit, double baseUnit)
{
    std::string text = Format("%f", baseUnit != 0 ? newUnit / baseUnit : 0.0);
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    return text;
}

int CDlgPrecisionConvert::DoModal()
{
    Window& w = *m_pWindow;
    {
        const QSignalBlocker quiet(w.spin);
        w.spin->setValue(std::clamp(m_nDecimals, 0, 8));
    }
    // Shows the value as it was passed in, whereas the spin box is clamped: with 12 the spin box
    // stands at 8 and the edit shows 12, which OnOK refuses until it is corrected.
    w.decimals->setText(QString::number(m_nDecimals));
    // The reverse of the table in OnUnitChanged. A unit other than 1, 1000 or 100000000 selects
    // entry 2, the one for 10000.
    const int index = m_nNewUnit == 1 ? 0 : m_nNewUnit == 1000 ? 1 : m_nNewUnit == 100000000 ? 3 : 2;
    {
        // Without the blocker, setting the index would run OnUnitChanged, which overwrites the
        // caller's m_nNewUnit from the combo box.
        const QSignalBlocker quiet(w.unit);
        w.unit->setCurrentIndex(index);
    }
    w.divisor->setText(QString::fromStdString(DivisorText(m_nNewUnit, m_nBaseUnit)));
    return w.dialog.Run();
}

void CDlgPrecisionConvert::OnUnitChanged()
{
    static const int kUnits[] = {1, 1000, 10000, 100000000};
    const int index = m_pWindow->unit->currentIndex();
    // The order of kUnits must match the order of the items added in Window. With nothing selected
    // the index is -1 and the unit falls back to 10000.
    m_nNewUnit = index >= 0 && index < 4 ? kUnits[index] : 10000;
    m_pWindow->divisor->setText(QString::fromStdString(DivisorText(m_nNewUnit, m_nBaseUnit)));
}

void CDlgPrecisionConvert::OnOK()
{
    // On a refused entry the reader has already shown the message and moved the focus, so
    // returning is enough to let the user try again.
    if (!ReadTableDialogInteger(m_pWindow->decimals, 0, 8, m_nDecimals))
        return;
    m_pWindow->dialog.Close(QDialog::Accepted);
}

// --- database name ----------------------------------------------------------

struct CDlgRenameDB::Window {
    TableDialog dialog;
    QLineEdit* name;

    Window(QWidget* parent, CDlgRenameDB* owner)
        : dialog(parent, "560", QStringLiteral("数据库改名"),
                 [this, owner] {
                     // The name is taken as typed, without a check, so an empty one is accepted
                     // too. The callback may use name although it is initialised after dialog,
                     // because it runs only on OK. Cancel leaves m_strName as it was.
                     owner->m_strName = TableDialogText(name);
                     dialog.Close(QDialog::Accepted);
                 }),
          name(NewTableDialogEdit(&dialog, "1251"))
    {
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(UtilityLabel(&dialog, nullptr, QStringLiteral("输入新名称：")));
        layout->addWidget(name);
        layout->addLayout(NewTableDialogButtons(&dialog));
    }
};

CDlgRenameDB::CDlgRenameDB(QWidget* parent) : m_pWindow(std::make_unique<Window>(parent, this)) {}

CDlgRenameDB::~CDlgRenameDB() = default;

QDialog* CDlgRenameDB::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CDlgRenameDB::DoModal()
{
    m_pWindow->name->setText(QString::fromStdString(m_strName));
    return m_pWindow->dialog.Run();
}

// --- report templates -------------------------------------------------------

struct CDlgReports::Window {
    TableDialog dialog;
    CAutoCheckListBox* list;

    Window(QWidget* parent, std::function<void()> onOk)
        : dialog(parent, "486", QStringLiteral("报告模板"), std::move(onOk)), list(new CAutoCheckListBox(&dialog))
    {
        list->setObjectName(QStringLiteral("1049"));
        auto* all = new QPushButton(QStringLiteral("全选"), &dialog);
        all->setObjectName(QStringLiteral("1300"));
        auto* none = new QPushButton(QStringLiteral("全不选"), &dialog);
        none->setObjectName(QStringLiteral("1481"));
        // Both buttons pass a command ID to the list's own handler, so the ticking itself is done
        // in one place.
        QObject::connect(all, &QPushButton::clicked, list, [this] { list->OnSelectCommand(ID_SELECT_ALL); });
        QObject::connect(none, &QPushButton::clicked, list, [this] { list->OnSelectCommand(ID_SELECT_NONE); });
        auto* picks = new QHBoxLayout;
        picks->addWidget(all);
        picks->addWidget(none);
        picks->addStretch();
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(UtilityLabel(&dialog, nullptr, QStringLiteral("报告模板：")));
        layout->addWidget(list, 1);
        layout->addLayout(picks);
        layout->addLayout(NewTableDialogButtons(&dialog));
    }
};

CDlgReports::CDlgReports(QWidget* parent) : m_pWindow(std::make_unique<Window>(parent, [this] { OnOK(); })) {}

CDlgReports::~CDlgReports() = default;

QDialog* CDlgReports::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CDlgReports::DoModal()
{
    // Emptied first, so that running the dialog again does not list the names twice.
    m_pWindow->list->clear();
    if (m_pNames)
        for (const std::string& name : *m_pNames)
            m_pWindow->list->AddCheckItem(QString::fromStdString(name));
    return m_pWindow->dialog.Run();
}

void CDlgReports::OnOK()
{
    // Collected in list order into a separate vector, so that m_pNames is untouched when nothing
    // is ticked. If the list is empty, OK only ever shows the message and the dialog has to be
    // cancelled.
    std::vector<std::string> ticked;
    for (int i = 0; i < m_pWindow->list->count(); ++i)
        if (m_pWindow->list->item(i)->checkState() == Qt::Checked)
            ticked.push_back(m_pWindow->list->item(i)->text().toStdString());
    if (ticked.empty()) {
        MessageBox("没有选择报告。", "", MB_OK);
        return;
    }
    // The same vector serves as input and output: it held all the offered names and now keeps just
    // the ticked ones. A caller who needs the full list again must refill it before the next
    // DoModal.
    if (m_pNames)
        *m_pNames = std::move(ticked);
    m_pWindow->dialog.Close(QDialog::Accepted);
}

}  // namespace Quarne
