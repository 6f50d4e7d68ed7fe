#include "reportengine/RegionGroups.h"

#include "reportengine/RegionValue.h"

RegionGroups::RegionGroups() = default;
RegionGroups::~RegionGroups() = default;

RegionValue* RegionGroups::Find(std::string_view key) const
{
    auto it = m_index.find(key);
    return it == m_index.end() ? nullptr : it->second;
}

RegionValue* RegionGroups::Add(std::string_view key, std::unique_ptr<RegionValue> value)
{
    auto [it, added] = m_groups.emplace(std::string(key), std::move(value));
    if (added)
        m_index.emplace(std::string_view(it->first), it->second.get());
    return it->second.get();
}
