/*
 * Builds the data label page and turns its settings into the label format string. A user's change
 * runs through TakeValues, BuildFormat and Notify in that order, because the format is made from
 * the fields and the dialog reads the finished format when notified. A change of kind works the
 * other way: the fields are reset first and ShowValues brings the controls in line with them.
 */
#include "charts/dialog/DlgDataStyleProp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include "charts/dialog/DialogUnits.h"

namespace ZelkorChart {

QWidget* CDlgDataStyleProp::Create(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("7004"));
    const DialogUnits du(parent);
    auto* parts = new QGroupBox(QStringLiteral("数据标签包括"), page);
    du.Place(parts, "", 5, 5, 133, 78);
    m_pSeriesName = new QCheckBox(QStringLiteral("系列名称"), parts);
    du.Place(m_pSeriesName, "7053", 7, 13, 110, 10);
    m_pCategoryName = new QCheckBox(QStringLiteral("类别名称"), parts);
    du.Place(m_pCategoryName, "7054", 7, 25, 110, 10);
    m_pValue = new QCheckBox(QStringLiteral("值"), parts);
    du.Place(m_pValue, "7055", 7, 37, 110, 10);
    m_pPercent = new QCheckBox(QStringLiteral("百分比"), parts);
    du.Place(m_pPercent, "7056", 7, 49, 110, 10);
    m_pBubbleSize = new QCheckBox(QStringLiteral("气泡尺寸"), parts);
    du.Place(m_pBubbleSize, "7057", 7, 61, 110, 10);
    du.Place(new QLabel(QStringLiteral("分隔符："), page), "", 5, 92, 40, 10);
    m_pSeparator = new QComboBox(page);
    du.Place(m_pSeparator, "7060", 48, 89, 88, 14);
    // The order has to match the separators array in BuildFormat, since only the index is stored.
    for (const char* text : {"  (空格)", ", (逗号)", "; (分号)", ". (句号)", " (新行)"})
        m_pSeparator->addItem(QString::fromUtf8(text));
    m_pSeparator->setCurrentIndex(m_nSeparator);
    m_pJoinLine = new QCheckBox(QStringLiteral("显示引导线"), page);
    du.Place(m_pJoinLine, "7028", 5, 110, 100, 10);

    for (QCheckBox* box : {m_pSeriesName, m_pCategoryName, m_pValue, m_pPercent, m_pBubbleSize})
        QObject::connect(box, &QCheckBox::clicked, page, [this] {
            TakeValues();
            BuildFormat();
            Notify();
        });
    QObject::connect(m_pSeparator, &QComboBox::activated, page, [this] {
        TakeValues();
        BuildFormat();
        Notify();
    });
    // The leader lines are no part of the format, so it need not be rebuilt.
    QObject::connect(m_pJoinLine, &QCheckBox::clicked, page, [this] {
        TakeValues();
        Notify();
    });
    return page;
}

void CDlgDataStyleProp::TakeValues()
{
    m_bSeriesName = m_pSeriesName->isChecked();
    m_bCategoryName = m_pCategoryName->isChecked();
    m_bValue = m_pValue->isChecked();
    m_bPercent = m_pPercent->isChecked();
    m_bBubbleSize = m_pBubbleSize->isChecked();
    m_nSeparator = m_pSeparator->currentIndex();
    m_bJoinLine = m_pJoinLine->isChecked();
}

// The reverse of TakeValues. The setters emit neither clicked nor activated, so this does not run
// the handlers.
void CDlgDataStyleProp::ShowValues()
{
    m_pSeriesName->setChecked(m_bSeriesName);
    m_pCategoryName->setChecked(m_bCategoryName);
    m_pValue->setChecked(m_bValue);
    m_pPercent->setChecked(m_bPercent);
    m_pBubbleSize->setChecked(m_bBubbleSize);
    m_pSeparator->setCurrentIndex(m_nSeparator);
    m_pJoinLine->setChecked(m_bJoinLine);
}

// Rebuilds the string from nothing. For a pie with category and percent checked and separator
// entry 2, the result is "{label};{percent}%".
void CDlgDataStyleProp::BuildFormat()
{
    static const char* separators[] = {" ", ",", ";", ".", "<*br*>"};
    // An index outside the list, such as the -1 of a combo box without a choice, falls back to a
    // blank.
    const char* separator = m_nSeparator >= 0 && m_nSeparator < 5 ? separators[m_nSeparator] : " ";
    m_strFormat.clear();
    auto add = [&](bool on, const char* part) {
        if (!on)
            return;
        // A separator goes in only after an earlier part, so the format neither begins nor ends
        // with one.
        if (!m_strFormat.empty())
            m_strFormat += separator;
        m_strFormat += part;
    };
    add(m_bSeriesName, "{dataSetName}");
    add(m_bCategoryName, m_strChartType == "pie" ? "{label}" : "{xLabel}");
    add(m_bValue, "{value}");
    add(m_bPercent, "{percent}%");
    add(m_bBubbleSize, "{field0}");
}

void CDlgDataStyleProp::SetChartType(const std::string& kind)
{
    // Stored before BuildFormat runs, which chooses between "{label}" and "{xLabel}" by it.
    m_strChartType = kind;
    if (m_pSeriesName) {
        for (QCheckBox* box : {m_pJoinLine, m_pSeriesName, m_pCategoryName, m_pValue, m_pPercent, m_pBubbleSize})
            box->setChecked(false);
        m_pJoinLine->setEnabled(kind == "pie");
        m_pSeriesName->setEnabled(true);
        m_pCategoryName->setEnabled(true);
        m_pValue->setEnabled(true);
        // Percent and bubble size exclude each other: a bubble chart offers the size, the other
        // kinds the percentage.
        m_pPercent->setEnabled(kind != "bubble");
        m_pBubbleSize->setEnabled(kind == "bubble");
    }
    // The separator and m_bJoinLine are not reset, so ShowValues puts their stored values back
    // into the controls.
    m_bSeriesName = m_bCategoryName = m_bValue = m_bPercent = m_bBubbleSize = false;
    if (m_pSeriesName)
        ShowValues();
    // With all parts off this leaves an empty format.
    BuildFormat();
    Notify();
}

}  // namespace ZelkorChart
