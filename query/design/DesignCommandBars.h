#pragma once

// The design window's controls in the client's command bars, which the
// query environment holds as the main window: the serial-count combo 32816
// of bar 515, the period button 32810 of bar 509, and the building of both
// bars. Missing bars or controls are passed over.

#include <optional>
#include <string>

#include "query/QueryExport.h"

class CTaskTime;
class CTaskTimeManager;
class QMainWindow;
class QToolBar;

namespace Query {

QUERY_API void SetSerialComboText(QMainWindow* bars, const std::string& text);
// The combo's edit text; none without the combo.
QUERY_API std::optional<std::string> GetSerialComboText(QMainWindow* bars);
// "任务时间:" and the period's description.
QUERY_API void SetPeriodButtonCaption(QMainWindow* bars, const CTaskTime* time);
QUERY_API std::string PeriodCaption(const CTaskTime* time);

// Shows bars 509 "标准" and 515 "编辑", making them first: 509 with
// 40493 "新建", 40481 "保存", 40507 "删除", 32809 "条件", 1156 "单位",
// 40494 "查询" and the period button 32810 (hidden for a task of one
// period); 515 with a fresh editable combo 32816 holding "0" to "4" and no
// item selected. Its execute notification (Enter, or an item chosen)
// triggers the combo's command action. The bars are returned for binding.
struct DesignBars {
    QToolBar* standard = nullptr;
    QToolBar* edit = nullptr;
};
QUERY_API DesignBars UpdateTemplateQuery(QMainWindow* bars, const CTaskTime* time, const CTaskTimeManager* manager);
// Hides both bars (another window became active).
QUERY_API void HideTemplateQueryBars(QMainWindow* bars);

}  // namespace Query
