#include "table/GbkKeyLess.h"

#include "platform/text/Text.h"

namespace {

bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

int GbkKeyLess::CompareBeyondAscii(std::string_view a, std::string_view b, std::size_t differ)
{
    // The common prefix may end inside a character: compare from the start
    // of that character on, where the GBK forms first differ too.
    std::size_t start = differ;
    while (start > 0 && IsContinuationByte(a[start]))
        --start;
    return Text::GbkCompare(a.substr(start), b.substr(start));
}
