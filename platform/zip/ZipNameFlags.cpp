// libzip marks every added name whose bytes form valid UTF-8 as UTF-8 (flag
// bit 11), and refuses such a name when told it is not UTF-8. GBK names
// often are valid UTF-8 by accident ("隆" is C2 A1), and old readers would
// then decode them wrongly. So after libzip has written the archive, the
// flag is cleared in every central and local header; nothing else covers
// it (the CRC is of the data only).

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/zip/ZipArchiveImpl.h"

namespace {

constexpr std::uint16_t kUtf8Flag = 0x0800;

std::uint64_t NameFlagsLe(const unsigned char* p, int bytes)
{
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | p[i];
    return value;
}

bool NameFlagsRead(int fd, std::uint64_t at, void* buffer, std::size_t size)
{
    return ::pread(fd, buffer, size, static_cast<off_t>(at)) == static_cast<ssize_t>(size);
}

// The local header offset of a central entry, from its zip64 field when
// the 32-bit one is full.
std::uint64_t NameFlagsLocalOffset(const unsigned char* entry, std::size_t available)
{
    std::uint64_t offset = NameFlagsLe(entry + 42, 4);
    if (offset != 0xFFFFFFFFu)
        return offset;
    const std::size_t nameLength = NameFlagsLe(entry + 28, 2);
    const std::size_t extraLength = NameFlagsLe(entry + 30, 2);
    const unsigned char* extra = entry + 46 + nameLength;
    if (46 + nameLength + extraLength > available)
        return offset;
    for (std::size_t at = 0; at + 4 <= extraLength;) {
        const std::size_t id = NameFlagsLe(extra + at, 2);
        const std::size_t size = NameFlagsLe(extra + at + 2, 2);
        if (id == 1 && at + 4 + size <= extraLength) {
            std::size_t field = at + 4;
            if (NameFlagsLe(entry + 24, 4) == 0xFFFFFFFFu)
                field += 8;  // uncompressed size
            if (NameFlagsLe(entry + 20, 4) == 0xFFFFFFFFu)
                field += 8;  // compressed size
            if (field + 8 <= at + 4 + size)
                return NameFlagsLe(extra + field, 8);
            return offset;
        }
        at += 4 + size;
    }
    return offset;
}

} // namespace

bool ZipClearUtf8Flags(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && st.st_size >= 22;
    std::uint64_t cdOffset = 0, cdSize = 0;
    if (ok) {
        // libzip writes no archive comment: the end record closes the file.
        const auto size = static_cast<std::uint64_t>(st.st_size);
        unsigned char end[22];
        ok = NameFlagsRead(fd, size - 22, end, 22) && std::memcmp(end, "PK\x05\x06", 4) == 0;
        cdSize = ok ? NameFlagsLe(end + 12, 4) : 0;
        cdOffset = ok ? NameFlagsLe(end + 16, 4) : 0;
        if (ok && (cdOffset == 0xFFFFFFFFu || cdSize == 0xFFFFFFFFu || NameFlagsLe(end + 10, 2) == 0xFFFF)) {
            unsigned char locator[20], end64[56];
            ok = size >= 42 && NameFlagsRead(fd, size - 42, locator, 20) && std::memcmp(locator, "PK\x06\x07", 4) == 0
                 && NameFlagsRead(fd, NameFlagsLe(locator + 8, 8), end64, 56)
                 && std::memcmp(end64, "PK\x06\x06", 4) == 0;
            cdSize = ok ? NameFlagsLe(end64 + 40, 8) : 0;
            cdOffset = ok ? NameFlagsLe(end64 + 48, 8) : 0;
        }
        ok = ok && cdOffset + cdSize <= size;
    }
    std::vector<unsigned char> directory(ok ? cdSize : 0);
    ok = ok && NameFlagsRead(fd, cdOffset, directory.data(), directory.size());
    bool changed = false;
    for (std::size_t at = 0; ok && at + 46 <= directory.size();) {
        unsigned char* entry = directory.data() + at;
        if (std::memcmp(entry, "PK\x01\x02", 4) != 0) {
            ok = false;
            break;
        }
        const auto flags = static_cast<std::uint16_t>(NameFlagsLe(entry + 8, 2));
        if (flags & kUtf8Flag) {
            const auto cleared = static_cast<std::uint16_t>(flags & ~kUtf8Flag);
            entry[8] = static_cast<unsigned char>(cleared & 0xFF);
            entry[9] = static_cast<unsigned char>(cleared >> 8);
            changed = true;
            const std::uint64_t local = NameFlagsLocalOffset(entry, directory.size() - at);
            unsigned char header[8];
            ok = NameFlagsRead(fd, local, header, 8) && std::memcmp(header, "PK\x03\x04", 4) == 0;
            if (ok) {
                const auto localFlags = static_cast<std::uint16_t>(NameFlagsLe(header + 6, 2) & ~kUtf8Flag);
                const unsigned char bytes[2] = {static_cast<unsigned char>(localFlags & 0xFF),
                                                static_cast<unsigned char>(localFlags >> 8)};
                ok = ::pwrite(fd, bytes, 2, static_cast<off_t>(local + 6)) == 2;
            }
        }
        at += 46 + NameFlagsLe(entry + 28, 2) + NameFlagsLe(entry + 30, 2) + NameFlagsLe(entry + 32, 2);
    }
    if (ok && changed)
        ok = ::pwrite(fd, directory.data(), directory.size(), static_cast<off_t>(cdOffset))
             == static_cast<ssize_t>(directory.size());
    if (::close(fd) != 0)
        ok = false;
    return ok;
}
