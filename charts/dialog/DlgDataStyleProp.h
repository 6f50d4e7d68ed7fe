#pragma once

// Tab 3 "数据显示" (page 7004): what the data labels show, the separator
// between the parts, and the pie's leader lines. The page builds the
// data-label format from its settings; a change of the chart kind clears
// the parts.

#include "charts/dialog/ChartPropPage.h"

class QCheckBox;
class QComboBox;

namespace ZelkorChart {

class CDlgDataStyleProp : public CChartPropPage {
public:
    QWidget* Create(QWidget* parent) override;
    void SetChartType(const std::string& kind) override;
    // The format of the checked parts in their order, joined by the
    // separator: "{dataSetName}", "{label}" (pie) or "{xLabel}", "{value}",
    // "{percent}%", "{field0}".
    void BuildFormat();

    bool m_bSeriesName = false;
    bool m_bCategoryName = false;
    bool m_bValue = false;
    bool m_bPercent = false;
    bool m_bBubbleSize = false;
    // Entry of the separator list: " ", ",", ";", ".", a line break.
    int m_nSeparator = 0;
    bool m_bJoinLine = false;
    std::string m_strChartType;
    std::string m_strFormat;

private:
    void TakeValues();
    void ShowValues();

    QCheckBox* m_pSeriesName = nullptr;
    QCheckBox* m_pCategoryName = nullptr;
    QCheckBox* m_pValue = nullptr;
    QCheckBox* m_pPercent = nullptr;
    QCheckBox* m_pBubbleSize = nullptr;
    QComboBox* m_pSeparator = nullptr;
    QCheckBox* m_pJoinLine = nullptr;
};

}  // namespace ZelkorChart
