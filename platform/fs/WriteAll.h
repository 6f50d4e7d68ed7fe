#pragma once

// Writing a whole buffer to a file descriptor: write(2) may take fewer bytes
// than asked (a signal, a pipe, a file-size limit) and must then be called
// again for the rest.

#include <cstddef>

#include "platform/Export.h"

// Writes all `size` bytes, going on after a short write or an interruption.
// False when a write fails, errno then telling why (EIO for a write that
// took nothing).
PLATFORM_API bool WriteAll(int fd, const void* data, std::size_t size);
