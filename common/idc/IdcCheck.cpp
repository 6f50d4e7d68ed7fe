/*
 * Rejects a code of the wrong length or with an unlisted byte before it writes the result.
 */
#include "common/idc/IdcCheck.h"

bool IdcCheckCharacter(std::string_view code, char& check)
{
    static const int kIdcWeights[8] = {3, 7, 9, 10, 5, 8, 4, 2};
    if (code.size() != 8)
        return false;
    int sum = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        const auto c = static_cast<unsigned char>(code[i]);
        int value;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            value = c - 55;
        else if (c == '#')
            value = 36;
        else
            return false;
        sum += value * kIdcWeights[i];
    }
    // The remainder is 0 to 10, so c is 1 to 11: "D2143569" sums to 199, remainder 1, c 10, 'X'.
    const int c = 11 - sum % 11;
    check = c == 11 ? '0' : c == 10 ? 'X' : static_cast<char>('0' + c);
    return true;
}
