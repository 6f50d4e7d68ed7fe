#pragma once

// The units that failed the last batch audit: the first line of
// "AuditError.txt" in a database's root folder, each unit key followed by
// ",". A missing or empty file gives the empty set (all units shown).

#include <set>
#include <string>

std::set<std::string> ReadAuditErrorUnits(const std::string& folder);
