#pragma once

// The unit display order file (".tcx" beside the cover table's main DBF):
// the framework's archive form, little-endian. A length-prefixed magic
// "TCSORT", the version, the entry count, two reserved numbers and the unit
// keys as an array of archive strings. Keys are GBK bytes in the narrow
// form; the reader also takes the wide form (UTF-16).

#include <cstdint>
#include <string>
#include <vector>

namespace UnitSortFile {

constexpr std::int32_t kVersion = 20011121;

struct Contents {
    std::int32_t version = 0;
    std::int32_t count = 0;
    std::int32_t reserved = -1;
    std::int32_t direction = -1;
    std::vector<std::string> keys;  // UTF-8
};

// False for another magic, a version below kVersion (the fields read so far
// are kept), or a file that ends early; a count or length larger than the
// bytes left is refused before anything is allocated.
bool Parse(const std::string& bytes, Contents& contents);
// The file's bytes: the magic, kVersion, the count, -1, -1 and the keys.
std::string Compose(std::int32_t count, const std::vector<std::string>& keys);

}  // namespace UnitSortFile
