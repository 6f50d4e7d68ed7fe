#pragma once

// Tab 1 "标题" (page 7002): the chart title and the two axis titles; every
// keystroke counts as a change.

#include "charts/dialog/ChartPropPage.h"

class QLineEdit;

namespace ZelkorChart {

class CDlgTitleProp : public CChartPropPage {
public:
    QWidget* Create(QWidget* parent) override;
    // A pie has no axis titles.
    void SetChartType(const std::string& kind) override;

    std::string m_strTitle;
    std::string m_strXTitle;
    std::string m_strYTitle;

private:
    QLineEdit* m_pTitle = nullptr;
    QLineEdit* m_pXTitle = nullptr;
    QLineEdit* m_pYTitle = nullptr;
};

}  // namespace ZelkorChart
