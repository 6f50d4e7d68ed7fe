#pragma once

// Tab 0 "基本属性" (page 7001): the sub-style list of the chart kind, 3D,
// legend, grid lines, and whether the data sets run along the rows or the
// columns of the selection.

#include "charts/dialog/ChartPropPage.h"

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace ZelkorChart {

class CDlgBaseProp : public CChartPropPage {
public:
    QWidget* Create(QWidget* parent) override;
    // Fills the sub-style list for the kind (its first entry chosen) or
    // disables it, keeping the sub-style, for kinds without sub-styles.
    void SetChartType(const std::string& kind) override;

    int m_nSubStyle = -1;
    bool m_b3D = false;
    bool m_bShowLegend = true;
    bool m_bXGrid = false;
    bool m_bYGrid = false;
    // "行": one data set per selected column; "列": one per selected row.
    std::string m_strSeries = "列";

private:
    void TakeValues();

    QComboBox* m_pSubStyle = nullptr;
    QCheckBox* m_p3D = nullptr;
    QCheckBox* m_pLegend = nullptr;
    QCheckBox* m_pXGrid = nullptr;
    QCheckBox* m_pYGrid = nullptr;
    QRadioButton* m_pByRow = nullptr;
    QRadioButton* m_pByCol = nullptr;
};

}  // namespace ZelkorChart
