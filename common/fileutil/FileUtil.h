#pragma once

// Folder and path helpers. Paths are this system's: folders separated by
// '/', the file-system root "/" in the place of a drive root.

#include <string>

// Empties a folder: deletes every file below it and every sub-folder,
// recursively, and leaves the folder itself. A symbolic link inside it is
// removed as a link; the walk never follows one, so nothing outside the
// folder is touched. Refuses an empty path or "\" with the message
// "指定路径不能为空或\!!!" and the file-system root with
// "不能删除根目录下的文件!!!!!". Gives 1 after deleting (single failures are
// passed over), -1 when it refuses or the folder cannot be opened (a missing
// folder: no message).
int dfDeleteFiles(const std::string& folder);

// Creates every missing folder along the path, one level at a time; the last
// part is created only when the path ends with '/'. Failures are ignored.
void createSubdir(const std::string& path);

// The folder part of a path: what precedes its last '/'; "/" for a file
// right below the root; the path unchanged when it holds no '/'.
std::string getDirFromPath(const std::string& path);

// The number as decimal text of at least nine characters, zero-padded
// ("000000042"): the float-row part of a float-row key.
std::string ConvertFloatNumber(int number);
