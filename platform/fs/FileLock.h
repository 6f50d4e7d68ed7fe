#pragma once

// Opening a file "without sharing": an exclusive advisory lock (flock) on an
// open descriptor, taken without waiting. Every opener in the system takes it,
// so a second opener of a locked file fails at once.

#include "platform/Export.h"

namespace FileLock {

// Takes the exclusive lock on the descriptor; false when another holds it.
PLATFORM_API bool TryLockExclusive(int fd);
PLATFORM_API void Unlock(int fd);

}  // namespace FileLock
