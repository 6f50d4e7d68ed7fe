#pragma once

// The 32-byte field descriptor of a dBASE table, laid out as it is stored in
// the header of a table file. Multi-byte members are kept in native order in
// memory; the table file reads and writes them little-endian.
//
// The name is stored as the file stores it: GBK bytes, at most 10, padded with
// zero bytes. Field names in this system are ASCII, where GBK and UTF-8 agree.

#include <cstdint>
#include <cstring>
#include <string_view>

#include "dbf/DbfExport.h"

DBF_CORE_BEGIN

struct DBASE_FIELD {
    char name[11];               // zero-terminated, zero-padded
    char type;                   // field type letter: C N F D L B T M, any other carried unchanged
    std::uint32_t displacement;  // offset of the field inside a record
    std::uint8_t length;         // width in bytes
    std::uint8_t decimals;
    std::uint8_t flags;          // 0x04 for type 'B'
    char reserved[13];

    // The name bytes up to the first zero byte (never more than 11).
    std::string_view Name() const { return std::string_view(name, ::strnlen(name, sizeof name)); }
};

static_assert(sizeof(DBASE_FIELD) == 32, "a field descriptor is 32 bytes");

// A descriptor with every byte zero.
inline DBASE_FIELD MakeEmptyField()
{
    DBASE_FIELD field;
    std::memset(&field, 0, sizeof field);
    return field;
}

DBF_CORE_END
