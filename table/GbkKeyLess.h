#pragma once

// The key order of settings bags and the face-name order of styles: ascending
// unsigned bytes of the GBK form, as the stored files and style numbers of the
// system were ordered. Texts are UTF-8 inside; ASCII differences (nearly every
// key) are decided without converting anything.

#include <string_view>

#include "table/GrivaneExport.h"

struct GRIVANE_API GbkKeyLess {
    using is_transparent = void;

    bool operator()(std::string_view a, std::string_view b) const;

    // Three-way form: <0, 0, >0.
    static int Compare(std::string_view a, std::string_view b);
};
