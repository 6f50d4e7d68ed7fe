#pragma once

// Key fields are filled by cutting a key at the fields' widths, so a unit
// code shorter than P_MAINCODE (field 1) is padded with blanks to its width
// before a float-row number is put behind it. The index keeps each part
// without its trailing blanks, so the key to look a row up by stays the code
// itself followed by the number.
//
// A unit's float rows are therefore the index keys that begin with its code
// and hold exactly the row number behind it. A bare prefix walk would give
// unit "AB" the rows of "ABC" as well: every search for a unit's rows goes
// through the functions below.

#include <string>
#include <vector>

#include "dbf/Database.h"
#include "platform/text/Text.h"
#include "report/ReportExport.h"

inline std::string PadUnitKey(const MnDatabase& database, const std::string& unit)
{
    DBASE_FIELD field;
    if (!database.GetFieldInfo(1, field))
        return unit;
    const std::size_t length = Text::GbkLength(unit);
    return length < field.length ? unit + std::string(field.length - length, ' ') : unit;
}

// Whether the index key (as FindRecFirst gives it) is a row of the unit: the
// unit code is the whole of the key's first part, not a prefix of it.
REPORT_API bool IsUnitRowKey(const MnDatabase& region, const std::string& unit, const std::string& key);
// The width in GBK bytes of the key fields after the first: what follows the
// unit code in a row's key.
REPORT_API std::size_t UnitKeyTailWidth(const MnDatabase& region);
// IsUnitRowKey for a walk over many keys, with the table's UnitKeyTailWidth.
REPORT_API bool IsUnitRowKey(const std::string& unit, const std::string& key, std::size_t tailWidth);
// The index keys of the unit's rows, in index order.
REPORT_API std::vector<std::string> UnitRowKeys(MnDatabase& region, const std::string& unit);
REPORT_API bool HasUnitRows(MnDatabase& region, const std::string& unit);
// Deletes the unit's rows; false when it has none or a delete fails, as
// MnDatabase::DeleteAll answers.
REPORT_API bool DeleteUnitRows(MnDatabase& region, const std::string& unit);
// Gives the unit's rows the new code, keeping their numbers; false when it
// has none or a key cannot be changed.
REPORT_API bool RenameUnitRows(MnDatabase& region, const std::string& from, const std::string& to);
