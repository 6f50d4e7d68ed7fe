/*
 * Receives one file at a time into a temporary file and names it only at the end. Open creates the
 * temporary file, Write appends to it, and Keep checks it and links it to the final name. An fd of
 * -1 means that no file is being received.
 */
#include "modem/ReceiveJob.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "modem/WireFormat.h"
#include "platform/fs/TempLeftovers.h"
#include "platform/fs/WriteAll.h"

ReceiveJob::~ReceiveJob()
{
    Discard();
}

bool ReceiveJob::Open(const std::string& folder, const std::string& fileName, std::int32_t length)
{
    Discard();
    expected = length;
    received = 0;
    finalPath = folder + "/" + fileName;
    struct stat taken {};
    // lstat does not follow links, so even a dangling link counts as a taken name.
    if (::lstat(finalPath.c_str(), &taken) == 0) {
        errno = EEXIST;
        return false;
    }
    RemoveLeftovers(folder);
    fd = TempLeftovers::CreateFile(folder, Wire::kPartPrefix, tempPath);
    if (fd < 0)
        return false;
    name = fileName;
    return true;
}

bool ReceiveJob::Write(const char* data, std::int64_t size)
{
    if (size <= 0)
        return true;
    received += static_cast<std::int32_t>(size);
    return WriteAll(fd, data, static_cast<std::size_t>(size));
}

bool ReceiveJob::Keep()
{
    struct stat written {};
    // A link never replaces an existing name, as the exclusive creation of
    // the name did; the length is looked at on the file itself.
    const bool kept = ::fstat(fd, &written) == 0 && written.st_size == expected && ::fdatasync(fd) == 0 &&
                      ::link(tempPath.c_str(), finalPath.c_str()) == 0;
    // After a successful link the file has two names, so dropping the temporary one leaves the
    // final one standing.
    Discard();
    return kept;
}

void ReceiveJob::RemoveLeftovers(const std::string& folder)
{
    TempLeftovers::Remove(folder, Wire::kPartPrefix);
}

// Does nothing without an open file, so Open, Keep and the destructor may call it in any state.
void ReceiveJob::Discard()
{
    if (fd < 0)
        return;
    TempLeftovers::Discard(fd, tempPath);
    fd = -1;
    tempPath.clear();
}
