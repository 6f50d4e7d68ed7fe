#pragma once

// A node item of the quick query: a copy of a node's property set (at least
// "label", the text shown, and "nodeType", 0 for an indicator, else a
// dimension) and, for a dimension, the values chosen for it (sorted; empty
// means no restriction).

#include <set>
#include <string>

#include "table/Properties.h"

namespace Quarne {

class QuickProperties : public Properties {
public:
    QuickProperties() = default;
    explicit QuickProperties(const Properties& node) : Properties(node) {}
    QuickProperties(const char* label, int nodeType)
    {
        SetString("label", label);
        SetInt("nodeType", nodeType);
    }

    std::set<std::string>& GetValues() { return m_setValues; }
    const std::set<std::string>& GetValues() const { return m_setValues; }

private:
    std::set<std::string> m_setValues;
};

}  // namespace Quarne
