#include "table/GbkKeyLess.h"

#include <algorithm>

#include "platform/text/Text.h"

namespace {

bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

int GbkKeyLess::Compare(std::string_view a, std::string_view b)
{
    std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    if (i == n)
        return a.size() < b.size() ? -1 : (a.size() == b.size() ? 0 : 1);
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    if (x < 0x80 && y < 0x80)
        return x < y ? -1 : 1;
    // The common prefix may end inside a character: compare from the start
    // of that character on, where the GBK forms first differ too.
    std::size_t start = i;
    while (start > 0 && IsContinuationByte(a[start]))
        --start;
    return Text::GbkCompare(a.substr(start), b.substr(start));
}

bool GbkKeyLess::operator()(std::string_view a, std::string_view b) const
{
    return Compare(a, b) < 0;
}
