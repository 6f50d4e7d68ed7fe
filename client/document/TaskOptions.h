#pragma once

// The per-user working options of a task, kept in the option file
// <name>.FNI beside the task file (section "task_option"), and the
// clean-close flag of section "CloseOption". Options are addressed by the
// index of their key in the file's order; three keys are written empty and
// never read, and bAutoCycle is written but not taken back.

#include <string>

struct TaskOptions {
    int bMultiItemOperate;
    int bNeedCheckWhenInput;
    int bGrayTableHeadWhileInput;
    int nDisplayTag;
    int bNeedSaveModifiedWhenShiftItem;
    int bClearDataWhenAddItem;
    int bNeedTreeNextTime;
    int bBrowseStatus;
    int bAutoCalc;
    int bAutoCycle;
    int bAllowDelMultiItem;
    int nFloatRows;
    int bAutoAppend;
    int bHzReadOnly;
    int bConsiderCheckWhileUpload;
    int bShowHRuler;
    int bShowVRuler;
};

namespace TaskOptionFile {

constexpr int kOptionCount = 20;
const char* KeyName(int index);
const char* DefaultText(int index);

void ResetTaskOptions(TaskOptions& options);
// Indexes 1, 9, 10 and 12 are not taken; always 1.
int SetTaskOption(TaskOptions& options, int index, int value);
// "%d" of nDisplayTag and nFloatRows, "1" or "0" of the others; text stays
// as it was for 1, 9 and 10; always 1.
int GetTaskOptionText(const TaskOptions& options, int index, std::string& text);

// The C rule for decimal text: leading blanks and a sign, then the leading
// digits; 0 when there are none. Values beyond int are clamped.
int DecimalValue(const std::string& text);

// Reads the 20 keys; a missing file, section or key gives the defaults.
// False when the file exists but cannot be read (the options then hold the
// defaults).
bool LoadTaskOptions(const std::string& path, TaskOptions& options);
// Writes the 20 keys, keeping every other line of the file. False when the
// file cannot be written (the old file stays).
bool SaveTaskOptions(const std::string& path, const TaskOptions& options);
bool WriteCloseFlag(const std::string& path, bool closed);
// A missing key reads as "1".
std::string ReadCloseFlag(const std::string& path);

}  // namespace TaskOptionFile
