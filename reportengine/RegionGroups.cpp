#include "reportengine/RegionGroups.h"

#include <algorithm>

#include "reportengine/CellValue.h"
#include "reportengine/FloatRegion.h"
#include "table/GbkKeyLess.h"

RegionGroups::RegionGroups() = default;
RegionGroups::~RegionGroups() = default;

bool RegionGroups::IsPastLast(std::string_view key) const
{
    return !m_pLast || GbkKeyLess::Compare(m_pLast->key, key) < 0;
}

RegionValue* RegionGroups::Find(std::string_view key) const
{
    if (IsPastLast(key))
        return nullptr;
    if (!m_bIndexed) {
        m_index.reserve(m_groups.size());
        for (Group& group : const_cast<std::deque<Group>&>(m_groups))
            m_index.emplace(std::string_view(group.key), &group.value);
        m_bIndexed = true;
    }
    auto it = m_index.find(key);
    return it == m_index.end() ? nullptr : it->second;
}

RegionValue* RegionGroups::Add(std::string_view key, FloatRegion* region)
{
    const bool pastLast = IsPastLast(key);
    if (!pastLast) {
        // Not past the last key: it may be held already.
        if (RegionValue* found = Find(key))
            return found;
    }
    Group& group = m_groups.emplace_back(key, region, TakeCellValues(region));
    m_order.push_back(&group);
    if (pastLast)
        m_pLast = &group;
    else
        m_bSorted = false;
    if (m_bIndexed)
        m_index.emplace(std::string_view(group.key), &group.value);
    return &group.value;
}

void RegionGroups::SortOrder() const
{
    if (m_bSorted)
        return;
    // The keys are distinct: their order is total.
    std::sort(m_order.begin(), m_order.end(),
              [](const Group* a, const Group* b) { return GbkKeyLess::Compare(a->key, b->key) < 0; });
    m_bSorted = true;
}

RegionGroups::const_iterator RegionGroups::begin() const
{
    SortOrder();
    return const_iterator(m_order.cbegin());
}

RegionGroups::const_iterator RegionGroups::end() const
{
    SortOrder();
    return const_iterator(m_order.cend());
}

CellValue* RegionGroups::TakeCellValues(const FloatRegion* region)
{
    if (!region)
        return nullptr;
    const std::vector<RegionCellSlot>& slots = region->GetCellSlots();
    if (slots.empty())
        return nullptr;
    // Blocks for 256 groups: a list of many units makes few of them.
    constexpr std::size_t kGroupsPerBlock = 256;
    if (m_valueBlocks.empty() || m_valueBlocks.back().capacity() - m_valueBlocks.back().size() < slots.size()) {
        m_valueBlocks.emplace_back();
        m_valueBlocks.back().reserve(slots.size() * kGroupsPerBlock);
    }
    std::vector<CellValue>& block = m_valueBlocks.back();
    const std::size_t first = block.size();
    for (const RegionCellSlot& slot : slots)
        block.emplace_back(slot.numeric, slot.aggregate);
    return block.data() + first;
}
