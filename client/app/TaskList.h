#pragma once

// The list of tasks opened so far, kept in global.properties as "taskcount"
// and "task.0", "task.1", ...: every task file opened is recorded once, by
// the path of its ".kvt" definition. The list only grows.

#include <string>

class Config;

// The task definition's path of a file opened as a task: a trailing ".atk"
// and then a trailing ".kvt" removed (as typed, letter case counting), then
// ".kvt" appended.
std::string NormaliseTaskPath(std::string path);

// Records the task in the list unless an entry equals it ignoring letter
// case. True when an entry was added (the caller then saves the settings).
// A "taskcount" that is no number or negative counts as 0.
bool RecordTask(Config& settings, const std::string& path);
