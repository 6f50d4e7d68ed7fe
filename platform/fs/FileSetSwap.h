#pragma once

// Replacing several files of one folder that belong together (a table's
// description, data, memo and index files) as one step. The new files are
// staged beside the old ones under their own names with the pack's ending
// (TempLeftovers::PackEnding) and flushed; then a commit marker is made in
// the folder, and from that moment the new set counts. The staged files are
// renamed over the old ones and the marker goes. Recover, which every open
// of the folder runs first, completes a replacement that had committed when
// it was cut short and removes the staged files of one that had not, so a
// kill at any moment leaves the whole old set or the whole new set.

#include <string>
#include <vector>

#include "platform/Export.h"

namespace FileSetSwap {

// The commit marker in the folder: a file holding the names of the files
// the new set leaves out, each ended by a zero byte (empty for none).
inline constexpr const char* CommitMarker = "packset.commit";

// Puts copies of the files (paths in any folder) into the folder under
// their file names, in place of the files of those names; the files of the
// folder named in removed (plain names) belong to the old set only and go
// with it. False, with "<file>: <reason>" in error, when a file cannot be
// staged or the marker cannot be made: nothing was renamed and the old set
// is whole. A rename that fails after the commit also gives false; the next
// Recover then completes the replacement.
PLATFORM_API bool Replace(const std::string& folder, const std::vector<std::string>& files, std::string& error,
                          const std::vector<std::string>& removed = {});

// As Replace for files that are the caller's own scratch: a file on the
// folder's file system is moved in under its staged name instead of copied
// (one on another file system is still copied). The files named are gone
// from where they were once it returns, whatever the outcome, except those
// a failure came before.
PLATFORM_API bool ReplaceMoving(const std::string& folder, const std::vector<std::string>& files, std::string& error,
                                const std::vector<std::string>& removed = {});

// Completes a committed replacement of the folder that was cut short, or
// removes the staged files of one that had not committed.
PLATFORM_API void Recover(const std::string& folder);

// For tests: the hook runs before the commit, before each rename, before
// the removals and before the marker is removed; ReplaceMoving also runs it
// after each file is staged.
PLATFORM_API void SetTestHook(void (*hook)());

}  // namespace FileSetSwap
