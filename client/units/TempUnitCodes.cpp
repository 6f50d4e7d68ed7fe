/*
 * Makes temporary unit codes that are unique within the caller's set and turns them into unit
 * keys.
 */
#include "client/units/TempUnitCodes.h"

#include <string>

std::string NewTempUnitCode(std::set<std::string>& handedOut, int keyLength)
{
    // Key length 12 leaves 9 digits, so the first code is "##000000001".
    const int digits = keyLength - 3;
    if (digits < 1 || digits > 9)
        return {};
    long long limit = 1;
    for (int i = 0; i < digits; ++i)
        limit *= 10;
    // Codes already in the set fail to insert and are passed over.
    for (long long n = 1; n < limit; ++n) {
        std::string number = std::to_string(n);
        const std::string code = "##" + std::string(static_cast<std::size_t>(digits) - number.size(), '0') + number;
        if (handedOut.insert(code).second)
            return code;
    }
    return {};
}

std::string TempUnitKey(const std::string& tempCode, const std::string& mainCode)
{
    if (tempCode.empty())
        return {};
    return mainCode.empty() ? tempCode : tempCode + mainCode.back();
}
