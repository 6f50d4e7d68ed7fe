/*
 * Takes and drops flock locks without waiting, retrying only when a signal interrupts the attempt.
 */
#include "platform/fs/FileLock.h"

#include <sys/file.h>

#include <cerrno>

namespace FileLock {

bool TryLockExclusive(int fd)
{
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

void Unlock(int fd)
{
    ::flock(fd, LOCK_UN);
}

}  // namespace FileLock
