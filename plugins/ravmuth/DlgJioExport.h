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

}  // namespace Ravmuth
