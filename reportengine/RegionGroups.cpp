#include "reportengine/RegionGroups.h"

#include <tuple>

#include "reportengine/RegionValue.h"

RegionGroups::RegionGroups() = default;
RegionGroups::~RegionGroups() = default;

bool RegionGroups::IsPastLast(std::string_view key) const
{
    return m_groups.empty() || GbkKeyLess::Compare(m_groups.rbegin()->first, key) < 0;
}

RegionValue* RegionGroups::Find(std::string_view key) const
{
    if (IsPastLast(key))
        return nullptr;
    if (!m_bIndexed) {
        m_index.reserve(m_groups.size());
        for (const auto& [text, group] : m_groups)
            m_index.emplace(std::string_view(text), group.get());
        m_bIndexed = true;
    }
    auto it = m_index.find(key);
    return it == m_index.end() ? nullptr : it->second;
}

RegionValue* RegionGroups::Add(std::string_view key, std::unique_ptr<RegionValue> value)
{
    Map::iterator it;
    bool added = true;
    if (IsPastLast(key)) {
        it = m_groups.emplace_hint(m_groups.end(), std::string(key), std::move(value));
    } else {
        std::tie(it, added) = m_groups.emplace(std::string(key), std::move(value));
    }
    if (added && m_bIndexed)
        m_index.emplace(std::string_view(it->first), it->second.get());
    return it->second.get();
}
