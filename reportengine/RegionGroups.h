#pragma once

// The groups of one float region inside its parent: one RegionValue per
// distinct key text, walked in the GBK byte order of the keys (the order the
// result rows have always had: "10" before "9", "北京" before "上海"; case
// matters and nothing is trimmed). Records mostly come in key order, each
// key after the last: such a key is known to be new by one comparison with
// the last key and is appended at the end of the map. A hash index serves
// the lookup of a key out of that order, so that the GBK comparison runs
// only when a new key arrives; it is built when the first such key comes.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "reportengine/OndrasseExport.h"
#include "table/GbkKeyLess.h"

class RegionValue;

class ONDRASSE_API RegionGroups {
public:
    using Map = std::map<std::string, std::unique_ptr<RegionValue>, GbkKeyLess>;

    RegionGroups();
    RegionGroups(const RegionGroups&) = delete;
    RegionGroups& operator=(const RegionGroups&) = delete;
    ~RegionGroups();

    // The group of the key, or null.
    RegionValue* Find(std::string_view key) const;
    // Takes the new group of a key that has none yet; returns it.
    RegionValue* Add(std::string_view key, std::unique_ptr<RegionValue> value);

    bool IsEmpty() const { return m_groups.empty(); }
    // In key order.
    Map::const_iterator begin() const { return m_groups.begin(); }
    Map::const_iterator end() const { return m_groups.end(); }

private:
    // True when the key sorts after every key held (or none is held).
    bool IsPastLast(std::string_view key) const;

    Map m_groups;
    // Views into m_groups' keys; empty until a key out of order is looked up.
    mutable std::unordered_map<std::string_view, RegionValue*> m_index;
    mutable bool m_bIndexed = false;
};
