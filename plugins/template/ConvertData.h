#pragma once

// The conversion wizard of the plug-ins: "任务选择" lists the databases and
// periods of the source task in a tree, "数据转换" runs the loader into the
// target period and shows its load log, after which only "完成" is left.
// The sheet, its pages and their controls are named by their resource IDs
// (sheet buttons 12323, 12324, 12325 and 2; pages 107 and 446).

#include <string>

namespace ZvTemplate {

class CDataConverter;

struct ConvertDataSetup {
    std::string taskFolder;    // the target task folder, with its separator
    std::string periodFolder;  // the target database's period folder
    std::string sourcePath;    // the source task file
};

// Runs the wizard modally over the loader: IDOK after "完成", IDCANCEL
// otherwise (the window's close button included).
int RunConvertData(CDataConverter& loader, const ConvertDataSetup& setup);

// The tree's label of a period folder of the source task, by the Part's
// rules: "2005年03月" for 200503, "2005全年" for 2005.
std::string PeriodFolderLabel(const std::string& name);

}  // namespace ZvTemplate
