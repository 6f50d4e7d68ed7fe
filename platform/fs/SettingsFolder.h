#pragma once

// Where a program keeps the settings files that sit "beside the program":
// the folder of its executable when that folder is writable, else
// $XDG_CONFIG_HOME/<program> (~/.config/<program> without the variable). The
// environment variable QUARNE_HOME overrides both; tests use it.

#include <string>

#include "platform/Export.h"

namespace Path {

// The folder of the running executable, without a trailing '/'; empty when
// it cannot be found.
PLATFORM_API std::string ProgramFolder();

// The settings folder as above, without a trailing '/'. The folder is not
// created: a caller that writes a file there first calls
// CreateSettingsFolder.
PLATFORM_API std::string SettingsFolder();

// Creates the settings folder (mode 0700) and the folders above it when it
// is missing; false when it cannot be made.
PLATFORM_API bool CreateSettingsFolder(const std::string& folder);

}  // namespace Path
