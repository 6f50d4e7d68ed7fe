/*
 * Builds the axis page and keeps its public fields in step with the controls. A user's change goes
 * from the control into the field and then through Notify to the dialog, which reads the fields.
 * Each width has an edit and a spin box that update each other, with the edit's text as the source
 * of the value.
 */
#include "charts/dialog/DlgAxisProp.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QWidget>

#include "charts/dialog/DialogUnits.h"

namespace ZelkorChart {

namespace {

// Empty or non-numeric text gives 0, so a half-typed entry still yields a width.
int AxisWidthOf(const QString& text)
{
    bool ok = false;
    const int width = text.trimmed().toInt(&ok);
    return ok ? width : 0;
}

}  // namespace

QWidget* CDlgAxisProp::Create(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("7007"));
    const DialogUnits du(parent);
    auto* place = new QGroupBox(QStringLiteral("轴位置"), page);
    du.Place(place, "", 5, 5, 133, 52);
    m_pSwap = new QCheckBox(QStringLiteral("X,Y轴互换"), place);
    du.Place(m_pSwap, "7042", 7, 13, 115, 10);
    m_pXOnTop = new QCheckBox(QStringLiteral("X轴在上方"), place);
    du.Place(m_pXOnTop, "7038", 7, 25, 115, 10);
    m_pYOnRight = new QCheckBox(QStringLiteral("Y轴在右方"), place);
    du.Place(m_pYOnRight, "7039", 7, 37, 115, 10);
    auto* widths = new QGroupBox(QStringLiteral("轴宽度"), page);
    du.Place(widths, "", 5, 63, 133, 46);
    du.Place(new QLabel(QStringLiteral("X轴宽度："), widths), "", 7, 15, 45, 10);
    du.Place(new QLabel(QStringLiteral("Y轴宽度："), widths), "", 7, 31, 45, 10);
    m_pXWidth = new QLineEdit(QString::number(m_nXAxisWidth), widths);
    du.Place(m_pXWidth, "7040", 52, 13, 40, 13);
    m_pYWidth = new QLineEdit(QString::number(m_nYAxisWidth), widths);
    du.Place(m_pYWidth, "7041", 52, 29, 40, 13);
    m_pXSpin = new QSpinBox(widths);
    du.Place(m_pXSpin, "7017", 93, 13, 11, 13);
    m_pYSpin = new QSpinBox(widths);
    du.Place(m_pYSpin, "7019", 93, 29, 11, 13);

    // clicked comes from the user only, not from setChecked, so setting a box in code neither
    // changes the fields nor notifies.
    for (QCheckBox* box : {m_pSwap, m_pXOnTop, m_pYOnRight})
        QObject::connect(box, &QCheckBox::clicked, page, [this] {
            m_bSwapXY = m_pSwap->isChecked();
            m_bXAxisOnTop = m_pXOnTop->isChecked();
            m_bYAxisOnRight = m_pYOnRight->isChecked();
            Notify();
        });
    // The arrows write their value into the edit; the edit's text is the
    // width and moves the arrows' position along within their range.
    auto pair = [this, page](QLineEdit* edit, QSpinBox* spin, int* width) {
        spin->setRange(0, 10);
        spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        // Set before the connections are made, so filling in the initial width notifies no one.
        spin->setValue(*width);
        QObject::connect(spin, &QSpinBox::valueChanged, page, [edit](int value) {
            // Text that already reads as this value is left as typed.
            if (AxisWidthOf(edit->text()) != value)
                edit->setText(QString::number(value));
        });
        QObject::connect(edit, &QLineEdit::textChanged, page, [this, spin, width](const QString& text) {
            *width = AxisWidthOf(text);
            // Without the blocker, typing 25 would clamp the arrows to 10, and their valueChanged
            // would write 10 back into the edit. With it the width stays 25 and the arrows rest at
            // 10, so the next step down gives 9.
            const QSignalBlocker quiet(spin);
            spin->setValue(*width);
            Notify();
        });
    };
    pair(m_pXWidth, m_pXSpin, &m_nXAxisWidth);
    pair(m_pYWidth, m_pYSpin, &m_nYAxisWidth);
    return page;
}

void CDlgAxisProp::SetChartType(const std::string& kind)
{
    // The controls exist only after Create; before that there is nothing to adapt.
    if (!m_pSwap)
        return;
    const bool axes = kind != "pie";
    // Only the enabled state changes: the placement and width fields keep their values and apply
    // again when another kind is chosen.
    for (QWidget* w : std::initializer_list<QWidget*>{m_pSwap, m_pXOnTop, m_pYOnRight, m_pXWidth, m_pYWidth, m_pXSpin,
                                                      m_pYSpin})
        w->setEnabled(axes);
}

}  // namespace ZelkorChart
