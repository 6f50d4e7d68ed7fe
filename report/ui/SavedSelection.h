#pragma once

// The lists of the plan files "unitselect.properties" and
// "formulaselect.properties": items joined with "," and no blanks. Reading
// splits at every ","; an empty value gives no items, a trailing "," no empty
// last item, two commas in a row an empty item between them.

#include <string>
#include <vector>

#include "report/ReportExport.h"

class Config;

namespace Report {

REPORT_API std::vector<std::string> SplitPlanList(const std::string& value);
REPORT_API std::string JoinPlanList(const std::vector<std::string>& items);

// A name the plan file can keep as a key and in "defined": no ",", "=",
// "${" or control character, no leading "#", no white space at either end,
// not "defined" and not ending in "_count". The empty name is the caller's
// own case.
REPORT_API bool IsPlanNameStorable(const std::string& name);

// Checks a new plan name against the plans of "defined"; shows the refusal
// and gives false when the name cannot be taken.
bool CheckNewPlanName(const std::string& name, Config& config);

// Saves the plan file; a failure is shown with the file's name.
bool SavePlanFile(const Config& config);

// The plan file of a folder (the folder "c:\" when none is given).
std::string PlanFilePath(const std::string& folder, const char* name);

}  // namespace Report
