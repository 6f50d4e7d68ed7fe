#pragma once

// The design document's controls in the client's command bars, which the
// query environment holds as the main window: the serial-count combo 32816
// of bar "Query.toolbar.515" and the period label 32810 of bar
// "Query.toolbar.509" (query/ui makes the bars). Missing bars or controls
// are passed over.

#include <optional>
#include <string>

#include "query/QueryExport.h"

class CTaskTime;
class QMainWindow;

namespace Query {

QUERY_API void SetSerialComboText(QMainWindow* bars, const std::string& text);
// The combo's edit text; none without the combo.
QUERY_API std::optional<std::string> GetSerialComboText(QMainWindow* bars);
// "任务时间:" and the period's description.
QUERY_API void SetPeriodButtonCaption(QMainWindow* bars, const CTaskTime* time);
QUERY_API std::string PeriodCaption(const CTaskTime* time);

}  // namespace Query
