#pragma once

// The conversion wizard of the plug-ins: "任务选择" lists the databases and
// periods of the source task in a tree, "数据转换" runs the loader into the
// target period and shows its load log, after which only "完成" is left.
// The sheet, its pages and their controls are named by their resource IDs
// (sheet buttons 12323, 12324, 12325 and 2; pages 107 and 446).

#include <functional>
#include <string>
#include <vector>

namespace ZvTemplate {

class CDataConverter;

struct ConvertDataSetup {
    std::string taskFolder;    // the target task folder, with its separator
    std::string periodFolder;  // the target database's period folder
    std::string sourcePath;    // the source task file
    // What a plug-in changes of the pages; the conversion's texts by default.
    std::string selectCaption = "任务选择";
    std::string selectPrompt = "选择要提取数据的任务数据库：";
    bool showClear = true;  // check box 1044 "清除当前所有数据"
    std::string runCaption = "数据转换";
    std::string runLabel = "提取数据结果";
    // Shown with the log's path when the log cannot be read after the run.
    std::string logFailure = "不能打开文件:%s";
    // Called once the log shows and only "完成" is left.
    std::function<void()> afterRun = nullptr;
};

// Runs the wizard modally over the loader: IDOK after "完成", IDCANCEL
// otherwise (the window's close button included).
int RunConvertData(CDataConverter& loader, const ConvertDataSetup& setup);

// The tree's label of a period folder of the source task, by the Part's
// rules: "2005年03月" for 200503, "2005全年" for 2005.
std::string PeriodFolderLabel(const std::string& name);

// The sub-folders of a folder, in GBK byte order of their names.
std::vector<std::string> SortedSubFolders(const std::string& folder);
// Whether another program holds the folder's first table: it does not open.
bool IsFolderTableHeld(const std::string& folder);

}  // namespace ZvTemplate
