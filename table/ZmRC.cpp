/*
 * Sets and clears the flag bits of a row or column descriptor and turns its logical number into
 * header text, decimal for rows and letters for columns.
 */
#include "table/ZmRC.h"

#include <algorithm>

#include "platform/text/Format.h"

ZmRC::ZmRC() = default;
ZmRC::ZmRC(const ZmRC& other) = default;
ZmRC& ZmRC::operator=(const ZmRC& other) = default;
ZmRC::~ZmRC() = default;

void ZmRC::SetAttribute(std::uint32_t mask, bool on)
{
    if (on)
        m_nAttributes |= mask;
    else
        m_nAttributes &= ~mask;
}

std::string ZmRC::GetLabel(int kind, bool withNumber) const
{
    if (IsEmpty() || m_nOrder <= 0)
        return {};
    if (kind == 0)
        return IsFloatTempl() ? Format("~%d", m_nOrder) : Format("%d", m_nOrder);
    if (kind != 1)
        return {};
    // Bijective base 26: 1 A, 26 Z, 27 AA, 702 ZZ, 703 AAA.
    std::string letters;
    // The last letter comes out first: 28 gives B, then n becomes 1 and gives A, so the string is
    // reversed to AB.
    for (int n = m_nOrder; n > 0; n = (n - 1) / 26)
        letters += static_cast<char>('A' + (n - 1) % 26);
    std::reverse(letters.begin(), letters.end());
    return withNumber ? Format("%s(%d)", letters.c_str(), m_nOrder) : letters;
}
