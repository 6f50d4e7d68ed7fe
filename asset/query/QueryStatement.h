#pragma once

// How a query run puts a template table's statement together: the user's
// condition and the table's fixed filter each in parentheses (an OR in one
// never widens the other), and the host's unit list checked before it enters
// the statement as a list of numbers.

#include <string>

#include "asset/query/KestruneExport.h"

namespace Kestrune {

// "S where (C) and (D)"; an empty side adds nothing, both empty give S.
KESTRUNE_API std::string ComposeQueryStatement(const std::string& sql, const std::string& condition,
                                               const std::string& fixed);

// The host's "Units": empty, or integer ids joined by "," with blanks around
// them. True and the list with the blanks removed; false for anything else.
KESTRUNE_API bool NormaliseUnitList(const std::string& units, std::string& out);

}  // namespace Kestrune
