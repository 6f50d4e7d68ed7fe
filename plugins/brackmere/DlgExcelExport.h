#pragma once

// Dialog 448 "上报Excel数据" of the Excel plug-in: the user picks a period
// of the task's databases and a folder, and 开始 fills the template once per
// unit of the period's cover table into "<folder>/<task name>_<unit>.xlsx".

#include <string>

namespace Brackmere {

// taskPath: task folder, separator, task name; periodFolder: the current
// period's folder, selected in the tree; workbook: the template's path.
void RunExcelExport(const std::string& taskPath, const std::string& periodFolder, const std::string& workbook);

}  // namespace Brackmere
