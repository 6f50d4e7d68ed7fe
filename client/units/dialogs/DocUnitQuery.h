#pragma once

// The unit query of the client's selection dialog and page, over the task
// document: each unit made current and its data loaded into the document's
// tables, the whole run inside the data-entry guard, which saves or asks
// first and makes the former unit current again afterwards. Condition
// building runs inside the guard too.

#include <string>

class CQuorbinDoc;

namespace Report {
class CUnitSelectCore;
class CUnitSelectPanel;
}  // namespace Report

// Runs the condition the panel shows over every unit; false when nothing ran.
bool RunDocUnitQuery(CQuorbinDoc* document, Report::CUnitSelectCore& core, Report::CUnitSelectPanel& panel);
// The 条件 button: the formula generator over the document's tables.
void BuildDocUnitCondition(CQuorbinDoc* document, Report::CUnitSelectPanel& panel);
