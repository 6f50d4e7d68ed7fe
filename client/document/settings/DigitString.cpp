/*
 * Tests a text byte by byte for ASCII digits alone.
 */
#include "client/document/settings/DigitString.h"

bool IsDigitString(const std::string& text)
{
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}
