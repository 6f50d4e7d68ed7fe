#pragma once

// The list of tasks opened so far, kept in global.properties as "taskcount"
// and "task.0", "task.1", ...: every task file opened is recorded once, by
// the path of its ".kvt" definition. The list only grows.

#include <string>
#include <vector>

class Config;

// The task definition's path of a file opened as a task: a trailing ".atk"
// and then a trailing ".kvt" removed (as typed, letter case counting), then
// ".kvt" appended.
std::string NormaliseTaskPath(std::string path);

// Records the task in the list unless an entry equals it ignoring letter
// case. True when an entry was added (the caller then saves the settings).
// A "taskcount" that is no number or negative counts as 0.
bool RecordTask(Config& settings, const std::string& path);

// The entries "task.0" to "task.<taskcount − 1>" as stored, empty ones
// included; a "taskcount" that is no number or negative gives none.
std::vector<std::string> ReadTaskList(const Config& settings);

// Stores the paths as "task.0", "task.1", ... and "taskcount"; entries of
// higher numbers left from a longer list stay, bounded by the count.
void WriteTaskList(Config& settings, const std::vector<std::string>& paths);
