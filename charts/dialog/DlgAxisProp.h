#pragma once

// Tab 2 "坐标轴" (page 7007): axis placement and the two axis widths. A
// width edit takes any integer typed (a text that is no integer reads 0);
// its arrows step from 0 to 10.

#include "charts/dialog/ChartPropPage.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace ZelkorChart {

class CDlgAxisProp : public CChartPropPage {
public:
    QWidget* Create(QWidget* parent) override;
    // A pie has no axes.
    void SetChartType(const std::string& kind) override;

    bool m_bSwapXY = false;
    bool m_bXAxisOnTop = false;
    bool m_bYAxisOnRight = false;
    int m_nXAxisWidth = 2;
    int m_nYAxisWidth = 2;

private:
    QCheckBox* m_pSwap = nullptr;
    QCheckBox* m_pXOnTop = nullptr;
    QCheckBox* m_pYOnRight = nullptr;
    QLineEdit* m_pXWidth = nullptr;
    QLineEdit* m_pYWidth = nullptr;
    QSpinBox* m_pXSpin = nullptr;
    QSpinBox* m_pYSpin = nullptr;
};

}  // namespace ZelkorChart
