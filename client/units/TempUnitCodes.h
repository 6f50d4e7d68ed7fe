#pragma once

// Temporary unit codes for units loaded under a new code: "##" and a
// number written with L - 3 digits (L the unit key length), so that the
// temporary code and the unit's report-type character make a key of the
// key length.

#include <set>
#include <string>

// The first code of the sequence not in handedOut, added to it; "" when the
// digits are used up or the key length leaves no room for them.
std::string NewTempUnitCode(std::set<std::string>& handedOut, int keyLength);

// The temporary code followed by the last character of the main code.
std::string TempUnitKey(const std::string& tempCode, const std::string& mainCode);
