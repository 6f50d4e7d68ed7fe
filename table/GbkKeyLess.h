#pragma once

// The key order of settings bags and the face-name order of styles: ascending
// unsigned bytes of the GBK form, as the stored files and style numbers of the
// system were ordered. Texts are UTF-8 inside; ASCII differences (nearly every
// key) are decided without converting anything, inline: a bag's lookups and a
// map's searches make these comparisons by the million, and a call into the
// library for each cost more than the comparison.

#include <cstddef>
#include <string_view>

#include "table/GrivaneExport.h"

struct GRIVANE_API GbkKeyLess {
    using is_transparent = void;

    bool operator()(std::string_view a, std::string_view b) const { return Compare(a, b) < 0; }

    // Three-way form: <0, 0, >0.
    static int Compare(std::string_view a, std::string_view b)
    {
        const std::size_t n = a.size() < b.size() ? a.size() : b.size();
        std::size_t i = 0;
        while (i < n && a[i] == b[i])
            ++i;
        if (i == n)
            return a.size() < b.size() ? -1 : (a.size() == b.size() ? 0 : 1);
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x < 0x80 && y < 0x80)
            return x < y ? -1 : 1;
        return CompareBeyondAscii(a, b, i);
    }

private:
    // The order of texts whose first difference, at byte `differ`, is not
    // an ASCII byte of both.
    static int CompareBeyondAscii(std::string_view a, std::string_view b, std::size_t differ);
};
