/*
 * Keeps the opened tasks as numbered settings entries plus a count. Recording a task first brings
 * its path to the ".kvt" form, then compares it with the entries read back and appends it only if
 * none matches. The changes are made in the settings object, and saving is left to the caller.
 */
#include "client/document/settings/TaskList.h"

#include <strings.h>

#include "common/config/Config.h"

namespace {

bool TaskPathEndsWith(const std::string& text, const char* tail)
{
    const std::string end(tail);
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string NormaliseTaskPath(std::string path)
{
    // The order matters: "plan.kvt.atk" loses both endings and becomes "plan.kvt", while
    // "plan.atk.kvt" loses only ".kvt" and gets it back.
    if (TaskPathEndsWith(path, ".atk"))
        path.resize(path.size() - 4);
    if (TaskPathEndsWith(path, ".kvt"))
        path.resize(path.size() - 4);
    return path + ".kvt";
}

std::vector<std::string> ReadTaskList(const Config& settings)
{
    int count = settings.GetInt("taskcount", 0);
    if (count < 0)
        count = 0;
    std::vector<std::string> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n)
        entries.push_back(settings.GetString("task." + std::to_string(n), ""));
    return entries;
}

void WriteTaskList(Config& settings, const std::vector<std::string>& paths)
{
    for (std::size_t i = 0; i < paths.size(); ++i)
        settings.SetString("task." + std::to_string(i), paths[i].c_str());
    settings.SetInt("taskcount", static_cast<int>(paths.size()));
}

bool RecordTask(Config& settings, const std::string& path)
{
    const std::string task = NormaliseTaskPath(path);
    const std::vector<std::string> entries = ReadTaskList(settings);
    const int count = static_cast<int>(entries.size());
    for (const std::string& entry : entries) {
        // Paths are UTF-8: ASCII letters compare without case, the rest
        // byte for byte.
        if (!entry.empty() && ::strcasecmp(entry.c_str(), task.c_str()) == 0)
            return false;
    }
    // Numbering starts at 0, so the old count is the new entry's index: with two entries stored,
    // the third becomes "task.2".
    settings.SetInt("taskcount", count + 1);
    settings.SetString("task." + std::to_string(count), task.c_str());
    return true;
}
