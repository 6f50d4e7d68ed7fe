/*
 * Builds the basic page and refills its sub-style list whenever the chart kind changes. The list
 * entries carry the chart's sub-style number as item data, so the position in the list never
 * stands for the value. User changes are stored in the public fields first and then announced with
 * Notify, since the dialog reads those fields while it is being notified.
 */
#include "charts/dialog/DlgBaseProp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QWidget>

#include <utility>
#include <vector>

#include "charts/dialog/DialogUnits.h"

namespace ZelkorChart {

namespace {

// The sub-styles of a kind: text and the chart's sub-style value.
std::vector<std::pair<const char*, int>> BaseSubStyles(const std::string& kind)
{
    // The values do not follow the order of the list: the first entry, chosen by default, is 3 for
    // bar and area.
    if (kind == "bar" || kind == "area")
        return {{"并排", 3}, {"重叠", 0}, {"堆积", 1}, {"百分比", 4}};
    if (kind == "trend")
        return {{"折线", 0}, {"散点", 1}, {"曲线拟合", 3}};
    if (kind == "bubble")
        return {{"一维数据+半径", 0}, {"二维数据+半径", 1}};
    // The other kinds, such as pie and line, have no sub-styles; the empty result makes
    // SetChartType disable the list.
    return {};
}

}  // namespace

QWidget* CDlgBaseProp::Create(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("7001"));
    const DialogUnits du(parent);
    du.Place(new QLabel(QStringLiteral("扩展类型："), page), "", 5, 9, 42, 10);
    m_pSubStyle = new QComboBox(page);
    du.Place(m_pSubStyle, "7037", 48, 6, 88, 14);
    m_p3D = new QCheckBox(QStringLiteral("3D风格"), page);
    du.Place(m_p3D, "7002", 8, 26, 60, 10);
    m_pLegend = new QCheckBox(QStringLiteral("显示图例"), page);
    du.Place(m_pLegend, "7005", 74, 26, 62, 10);
    auto* grid = new QGroupBox(QStringLiteral("网格线"), page);
    du.Place(grid, "", 5, 42, 133, 40);
    m_pXGrid = new QCheckBox(QStringLiteral("显示X轴网格线"), grid);
    du.Place(m_pXGrid, "7020", 7, 13, 115, 10);
    m_pYGrid = new QCheckBox(QStringLiteral("显示Y轴网格线"), grid);
    du.Place(m_pYGrid, "7021", 7, 26, 115, 10);
    auto* series = new QGroupBox(QStringLiteral("系列产生在"), page);
    du.Place(series, "", 5, 88, 133, 28);
    m_pByRow = new QRadioButton(QStringLiteral("行"), series);
    du.Place(m_pByRow, "7044", 7, 13, 40, 10);
    m_pByCol = new QRadioButton(QStringLiteral("列"), series);
    du.Place(m_pByCol, "7045", 55, 13, 40, 10);

    // The controls start from the fields, so values set before Create show up on the page.
    m_p3D->setChecked(m_b3D);
    m_pLegend->setChecked(m_bShowLegend);
    m_pXGrid->setChecked(m_bXGrid);
    m_pYGrid->setChecked(m_bYGrid);
    (m_strSeries == "列" ? m_pByCol : m_pByRow)->setChecked(true);

    for (QCheckBox* box : {m_p3D, m_pLegend, m_pXGrid, m_pYGrid})
        QObject::connect(box, &QCheckBox::clicked, page, [this] {
            TakeValues();
            Notify();
        });
    // activated reports a choice by the user only; the refilling in SetChartType does not come
    // through here.
    QObject::connect(m_pSubStyle, &QComboBox::activated, page, [this](int index) {
        m_nSubStyle = m_pSubStyle->itemData(index).toInt();
        Notify();
    });
    QObject::connect(m_pByRow, &QRadioButton::clicked, page, [this] {
        m_strSeries = "行";
        Notify();
    });
    QObject::connect(m_pByCol, &QRadioButton::clicked, page, [this] {
        m_strSeries = "列";
        Notify();
    });
    return page;
}

// Copies the four check boxes together, so one handler serves them all; the sub-style and the
// series direction have handlers of their own.
void CDlgBaseProp::TakeValues()
{
    m_b3D = m_p3D->isChecked();
    m_bShowLegend = m_pLegend->isChecked();
    m_bXGrid = m_pXGrid->isChecked();
    m_bYGrid = m_pYGrid->isChecked();
}

void CDlgBaseProp::SetChartType(const std::string& kind)
{
    if (!m_pSubStyle)
        return;
    m_pSubStyle->clear();
    // An empty kind leaves the list empty, keeps the sub-style and notifies no one.
    if (kind.empty())
        return;
    const auto styles = BaseSubStyles(kind);
    m_pSubStyle->setEnabled(!styles.empty());
    for (const auto& [text, value] : styles)
        m_pSubStyle->addItem(QString::fromUtf8(text), value);
    // A kind without sub-styles skips this, so after bar a pie still carries sub-style 3.
    if (!styles.empty()) {
        m_pSubStyle->setCurrentIndex(0);
        m_nSubStyle = styles.front().second;
    }
    // While the dialog is switching kinds it ignores this call and renders once after all the
    // pages have adapted.
    Notify();
    const bool grids = kind != "pie";
    m_pXGrid->setEnabled(grids);
    m_pYGrid->setEnabled(grids);
    (m_strSeries == "列" ? m_pByCol : m_pByRow)->setChecked(true);
}

}  // namespace ZelkorChart
