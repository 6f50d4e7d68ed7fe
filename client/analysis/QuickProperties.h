#pragma once

// A node item of the quick query: a property set with at least "label" (the
// text shown) and "nodeType" (0 or non-zero).

#include "table/Properties.h"

namespace Quarne {

class QuickProperties : public Properties {
public:
    QuickProperties() = default;
    QuickProperties(const char* label, int nodeType)
    {
        SetString("label", label);
        SetInt("nodeType", nodeType);
    }
};

}  // namespace Quarne
