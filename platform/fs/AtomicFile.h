#pragma once

// Saving without losing the old file: the content is written to a temporary
// file in the same folder, flushed to disk and renamed over the target. A
// failure at any step removes the temporary file and leaves the target as it
// was. A successful save also removes the temporary files that earlier saves
// of the same target left behind when they were killed (TempLeftovers).

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/Export.h"

namespace AtomicFile {

// Calls write with a stream on the temporary file; a false result of write or
// a failed stream aborts the save. Returns true when the target was replaced.
PLATFORM_API bool Save(const std::string& path, const std::function<bool(std::ostream&)>& write,
                       std::string* error = nullptr);

// Replaces the file with the given bytes.
PLATFORM_API bool SaveBytes(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// Replaces the file with a copy of the bytes of the file source, as Save
// does; the bytes go from file to file inside the kernel where it can.
PLATFORM_API bool SaveCopy(const std::string& path, const std::string& source, std::string* error = nullptr);

// Reads a whole file; false when it cannot be opened or read. A folder reads
// as no bytes.
PLATFORM_API bool ReadBytes(const std::string& path, std::string& bytes);

}  // namespace AtomicFile
