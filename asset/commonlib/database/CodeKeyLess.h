#pragma once

// The byte order of codes' GBK form (GbkKeyLess's), decided inline where the
// codes first differ in ASCII, as codes nearly always do: a dictionary or a
// unit tree of many codes makes millions of these comparisons while it loads.

#include <cstddef>
#include <string_view>

#include "table/GbkKeyLess.h"

struct CodeKeyLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const
    {
        const std::size_t n = a.size() < b.size() ? a.size() : b.size();
        for (std::size_t i = 0; i < n; ++i) {
            const auto x = static_cast<unsigned char>(a[i]);
            const auto y = static_cast<unsigned char>(b[i]);
            if (x != y)
                return x < 0x80 && y < 0x80 ? x < y : GbkKeyLess::Compare(a, b) < 0;
        }
        return a.size() < b.size();
    }
};
