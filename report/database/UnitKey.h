#pragma once

// Key fields are filled by cutting a key at the fields' widths, so a unit
// code shorter than P_MAINCODE (field 1) is padded with blanks to its width
// before a float-row number is put behind it. The index keeps each part
// without its trailing blanks, so the key to look a row up by stays the code
// itself followed by the number.

#include <string>

#include "dbf/Database.h"
#include "platform/text/Text.h"

inline std::string PadUnitKey(const MnDatabase& database, const std::string& unit)
{
    DBASE_FIELD field;
    if (!database.GetFieldInfo(1, field))
        return unit;
    const std::size_t length = Text::GbkLength(unit);
    return length < field.length ? unit + std::string(field.length - length, ' ') : unit;
}
