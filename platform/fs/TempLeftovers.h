#pragma once

// Temporary files and folders of saves that were killed part way. A save
// names its temporary file or folder by a prefix of its target and six
// characters of mkstemp's alphabet, and holds an exclusive flock on it while
// it writes; a killed save leaves the name behind and its lock goes with the
// process. The next successful save of the same target removes such names.
// A pack in place stages each new file of a table as the file's own name
// with an ending (PackEnding), which the next open of the folder removes
// unless the pack had committed.
//
// In a folder that other programs share (the temporary folder), a name of
// ours may also be one of theirs, made without our lock: there only entries
// last changed before this process started are taken (RemoveStale), so a
// file that another running program has just made is never removed.

#include <string>

#include "platform/Export.h"

namespace TempLeftovers {

// Whether the name is the prefix followed by exactly six letters or digits.
PLATFORM_API bool IsTempName(const std::string& name, const std::string& prefix);

// Removes from the folder every file or folder named IsTempName of the
// prefix that no running save holds locked. Links and other kinds of entry
// are left alone.
PLATFORM_API void Remove(const std::string& folder, const std::string& prefix);
// The same in the folder open as dirFd (which stays open).
PLATFORM_API void RemoveAt(int dirFd, const std::string& prefix);
// Whether the name is what mkstemp makes of the template: each "XXXXXX" of
// it six letters or digits, the rest as it is.
PLATFORM_API bool MatchesTemplate(const std::string& name, const std::string& pattern);
// As Remove, for names of the template ("xmlXXXXXX", and
// "xmlXXXXXX.zipXXXXXX" for the work folder of an archive written to such
// a file), and only entries last modified before this process started (or
// was forked).
PLATFORM_API void RemoveStale(const std::string& folder, const std::string& pattern);

// Takes the lock a save holds on its temporary file or folder (an open
// descriptor of it), and checks that the path still names that descriptor:
// false when another remover took the name away meanwhile, and the caller
// makes a new one.
PLATFORM_API bool Hold(int fd, const std::string& path);

// The ending of the files a pack in place stages: "T01_0.dbf.packnew".
inline constexpr const char* PackEnding = ".packnew";

// Whether the name is a file's name (not empty) followed by the ending.
PLATFORM_API bool HasTempEnding(const std::string& name, const std::string& ending);

// Removes from the folder every file named HasTempEnding of the ending that
// no running save holds locked; links, folders and other kinds of entry are
// left alone.
PLATFORM_API void RemoveEnding(const std::string& folder, const std::string& ending);

// Makes a new file (mode 0600) or folder (mode 0700) named by the prefix and
// six characters in the folder, held (Hold): the open descriptor, whose
// closing gives up the lock, and the path; -1 with errno set when it cannot.
PLATFORM_API int CreateFile(const std::string& folder, const std::string& prefix, std::string& path);
PLATFORM_API int CreateFolder(const std::string& folder, const std::string& prefix, std::string& path);
// The same for a file in the folder open as dirFd, made without following a
// link; name is the file's name there.
PLATFORM_API int CreateFileAt(int dirFd, const std::string& prefix, std::string& name);

// Removes a held file or folder (a folder with everything in it, links as
// links) and closes its descriptor.
PLATFORM_API void Discard(int fd, const std::string& path);

}  // namespace TempLeftovers
