#pragma once

// Our pictures of bitmap 7008 (the chart-type list, 16 × 16 each, in the
// order pie, bar, scatter, line, area, bubble, radar, trend) and of icon
// 7012 (the dialog's icon).

class QIcon;

namespace ZelkorChart {

QIcon ChartTypeIcon(int image);
QIcon ChartDialogIcon();

}  // namespace ZelkorChart
