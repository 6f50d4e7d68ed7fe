#pragma once

// Named steps of the writers that replace files and folders ("zip.rename",
// "xlsx.linked", ...), at which a test can stop a child process with
// SIGKILL to see what a kill there leaves behind. Without a hook a step
// does nothing.

#include "platform/Export.h"

namespace SaveSteps {

// For tests: hook runs at every step with its name; null removes it.
PLATFORM_API void SetTestHook(void (*hook)(const char* step));

PLATFORM_API void Reached(const char* step);

}  // namespace SaveSteps
