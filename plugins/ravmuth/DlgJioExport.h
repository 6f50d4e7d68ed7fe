#pragma once

// The dialog "上报久其格式的数据" (448) of the older Ravmuth entry: a period
// of one of the task's databases chosen in a tree, converted with the
// mapping file the entry names and written as a ".jio" file with the task's
// "TASKSIGN.TSK" as its head text. It uses the fixed folders of the task:
// "Data" (the vendor's empty tables) and "temp" (the work, with the package
// staged in "temp/~Zip").

#include <memory>
#include <string>

class QDialog;

namespace Ravmuth {

std::unique_ptr<QDialog> CreateJioExportDialog(const std::string& taskFile, const std::string& unused,
                                               const std::string& mappingFile);

// The tree label of a period folder: "2026年11月", or "2026全年" for a
// folder whose month part is 0.
std::string JioPeriodLabel(const std::string& folderName);

}  // namespace Ravmuth
