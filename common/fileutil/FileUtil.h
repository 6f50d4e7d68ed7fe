#pragma once

// Folder, path and name helpers that the client line and the asset line
// share. Paths are this system's: UTF-8, folders separated by '/', the
// file-system root "/" in the place of a drive root. No path length is
// limited.

#include <string>

class Config;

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

// A number text without its trailing fraction zeros: "12.500" gives "12.5",
// "3.000" gives "3", ".00" gives ""; a text without "." is kept.
std::string TrimZero(const std::string& number);

// The file name of a path without folder and extension: what follows the
// last '/', then what precedes the last "." of that unless the "." is its
// first character ("/a/report.old.txt" gives "report.old", ".hidden" stays).
std::string getFileNameFromPath(const std::string& path);

// The path with its extension replaced: the text before the last "." of the
// whole path (a "." of a folder counts: "/data.old/a" with ".xml" gives
// "/data.xml", as stored paths always had it), else the path, followed by
// extension, which carries its dot.
std::string getFileName(const std::string& path, const std::string& extension);

// The check character of an eight-character organisation code (see
// common/idc): 1 and check, or 0 with check untouched.
int getIDC(const std::string& code, std::string& check);

// True for a name that, trimmed of white space at both ends, is not empty,
// not "." or "..", and holds none of < > | \ / * ? : and '"'.
bool IsLegalFileName(const std::string& name);

// Moves the file to the user's trash (the freedesktop trash); 0 on success,
// nonzero when it could not be moved (nothing is then changed).
int DeleteFileSafely(const char* path);

// Copies everything inside source into the folder target, replacing files of
// the same names, creating target and its sub-folders as needed. Symbolic
// links are copied as links, never followed. Refused, copying nothing, when
// target is source or lies inside it. Each file is written to a temporary
// name and renamed; a file that fails is passed over and counted. Returns
// the number of entries that could not be copied (0: the copy is whole); a
// source that is no folder, a refused target or a target folder that cannot
// be made counts as one. title and silent are kept for the callers: nothing
// shows progress here.
int CopyDirectory(const char* target, const char* source, const char* title, int silent);

// Binds settings to "config.properties" in the program's settings folder
// (Path::SettingsFolder) and loads it.
void GetAppConfig(Config* settings);
