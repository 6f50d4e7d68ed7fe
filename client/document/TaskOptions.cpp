/*
 * Maps a record of integer options to and from a section of an INI file, through one table that
 * gives each option's key, default text and record field. Loading turns each key's text into a
 * number and stores it by index; saving runs the same indexes the other way, over a fresh read of
 * the file. A separate pair of functions keeps a close flag in the same kind of file. No state is
 * held between calls.
 */
#include "client/document/TaskOptions.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/fs/IniFile.h"

namespace TaskOptionFile {
namespace {

struct OptionKey {
    const char* key;
    const char* def;
    int TaskOptions::*field;  // null: not in the record
    bool number;              // written with "%d" rather than "1"/"0"
};

// The position of an entry is its public index, so inserting or reordering entries also shifts the
// 12 tested in SetTaskOption. Fewer entries than kOptionCount would leave null keys at the end.
const OptionKey kKeys[kOptionCount] = {
    {"bMultiItemOperate", "1", &TaskOptions::bMultiItemOperate, false},
    {"nDelAllChild", "0", nullptr, false},
    {"bNeedCheckWhenInput", "0", &TaskOptions::bNeedCheckWhenInput, false},
    {"bGrayTableHeadWhileInput", "1", &TaskOptions::bGrayTableHeadWhileInput, false},
    {"nDisplayTag", "0", &TaskOptions::nDisplayTag, true},
    {"bNeedSaveModifiedWhenShiftItem", "1", &TaskOptions::bNeedSaveModifiedWhenShiftItem, false},
    {"bClearDataWhenAddItem", "1", &TaskOptions::bClearDataWhenAddItem, false},
    {"bNeedTreeNextTime", "1", &TaskOptions::bNeedTreeNextTime, false},
    {"bBrowseStatus", "0", &TaskOptions::bBrowseStatus, false},
    {"bIsChangeFormula", "0", nullptr, false},
    {"bIsSplitFormula", "0", nullptr, false},
    {"bAutoCalc", "1", &TaskOptions::bAutoCalc, false},
    {"bAutoCycle", "1", &TaskOptions::bAutoCycle, false},
    {"bAllowDelMultiItem", "0", &TaskOptions::bAllowDelMultiItem, false},
    {"nFloatRows", "500000", &TaskOptions::nFloatRows, true},
    {"bAutoAppend", "1", &TaskOptions::bAutoAppend, false},
    {"bHzReadOnly", "0", &TaskOptions::bHzReadOnly, false},
    {"bConsiderCheckWhileUpload", "1", &TaskOptions::bConsiderCheckWhileUpload, false},
    {"bShowHRuler", "1", &TaskOptions::bShowHRuler, false},
    {"bShowVRuler", "1", &TaskOptions::bShowVRuler, false},
};

constexpr const char* kSection = "task_option";

}  // namespace

const char* KeyName(int index)
{
    return index >= 0 && index < kOptionCount ? kKeys[index].key : "";
}

const char* DefaultText(int index)
{
    return index >= 0 && index < kOptionCount ? kKeys[index].def : "";
}

void ResetTaskOptions(TaskOptions& options)
{
    // Values go by the declaration order of TaskOptions, not by key index. Two differ from the
    // table's defaults: bNeedCheckWhenInput and bAllowDelMultiItem start at 1, but loading a file
    // without their keys sets them to 0.
    options = TaskOptions{1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 500000, 1, 0, 1, 1, 1};
}

int SetTaskOption(TaskOptions& options, int index, int value)
{
    // bAutoCycle keeps its starting value: the wrapping of the table windows
    // is switched on whatever the file says.
    if (index >= 0 && index < kOptionCount && index != 12 && kKeys[index].field)
        options.*kKeys[index].field = value;
    return 1;
}

int GetTaskOptionText(const TaskOptions& options, int index, std::string& text)
{
    if (index < 0 || index >= kOptionCount || !kKeys[index].field)
        return 1;
    const int value = options.*kKeys[index].field;
    // A switch is stored in the record as read but written normalised: 7 stays 7 in memory and is
    // saved as "1".
    text = kKeys[index].number ? std::to_string(value) : (value ? "1" : "0");
    return 1;
}

int DecimalValue(const std::string& text)
{
    errno = 0;
    // Out-of-range text saturates in strtoll, so the clamps below still hold for it: "3000000000"
    // gives 2147483647.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// Call ResetTaskOptions first on a new record, since bAutoCycle is not set here.
bool LoadTaskOptions(const std::string& path, TaskOptions& options)
{
    CIniFile ini;
    const bool read = ini.Load(path);
    for (int i = 0; i < kOptionCount; ++i)
        SetTaskOption(options, i, DecimalValue(ini.GetString(kSection, kKeys[i].key, kKeys[i].def, 200)));
    return read;
}

bool SaveTaskOptions(const std::string& path, const TaskOptions& options)
{
    CIniFile ini;
    if (!ini.Load(path))
        return false;  // never write over a file that could not be read
    for (int i = 0; i < kOptionCount; ++i) {
        // Declared inside the loop so that a key without a field is written empty rather than with
        // the previous key's text.
        std::string text;
        GetTaskOptionText(options, i, text);
        ini.SetString(kSection, kKeys[i].key, text);
    }
    return ini.Save(path);
}

bool WriteCloseFlag(const std::string& path, bool closed)
{
    CIniFile ini;
    if (!ini.Load(path))
        return false;
    ini.SetString("CloseOption", "Closed", closed ? "1" : "0");
    return ini.Save(path);
}

std::string ReadCloseFlag(const std::string& path)
{
    CIniFile ini;
    (void)ini.Load(path);
    return ini.GetString("CloseOption", "Closed", "1");
}

}  // namespace TaskOptionFile
