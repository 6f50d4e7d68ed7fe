#pragma once

// The dialogs a task-data plug-in command asks through before the plug-in
// runs: the source folder, the source database when several have the cover
// table, and the units. The unit dialog lives with the unit windows above
// the document, which install all three when the program starts; tests
// answer them. While no unit chooser is installed the plug-in items stay
// disabled.

#include <set>
#include <string>
#include <vector>

class CQuorbinDoc;
namespace DbfCore {
class DfDbaseFile;
}

struct CTaskPluginDialogs {
    // The folder dialog "请选择目录": 1 and the chosen folder, 0 on cancel.
    inline static int (*s_pChooseFolder)(std::string& folder) = nullptr;
    // The list dialog "请选择要导入的数据库" over the names: the chosen
    // index, -1 on cancel.
    inline static int (*s_pChooseDatabase)(const std::vector<std::string>& names) = nullptr;
    // The unit dialog over the units of the open cover file, whose fields
    // the task settings name under the key prefix: IDOK with the chosen
    // keys, anything else on cancel.
    inline static int (*s_pChooseUnits)(CQuorbinDoc& document, DbfCore::DfDbaseFile& cover,
                                        const std::string& prefix, std::set<std::string>& chosen) = nullptr;
};
