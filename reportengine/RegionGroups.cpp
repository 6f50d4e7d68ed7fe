#include "reportengine/RegionGroups.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

#include "reportengine/CellValue.h"
#include "reportengine/FloatRegion.h"
#include "reportengine/RecordCells.h"
#include "table/GbkKeyLess.h"

RegionGroups::GroupBlock::GroupBlock(std::size_t capacity)
    : m_pGroups(static_cast<Group*>(::operator new(capacity * sizeof(Group), std::align_val_t(alignof(Group))))),
      m_nCapacity(capacity)
{
}

RegionGroups::GroupBlock::~GroupBlock()
{
    for (std::size_t i = m_nUsed; i > 0; --i)
        m_pGroups[i - 1].~Group();
    ::operator delete(m_pGroups, std::align_val_t(alignof(Group)));
}

RegionGroups::Group& RegionGroups::GroupBlock::Emplace(std::string_view key, FloatRegion* region, CellValue* values)
{
    Group* group = new (m_pGroups + m_nUsed) Group(key, region, values);
    ++m_nUsed;
    return *group;
}

RegionGroups::RegionGroups() = default;
RegionGroups::~RegionGroups() = default;

namespace {

// The length of the bytes both texts start with. Keys of a list mostly
// share a long prefix (codes that count up): eight bytes are compared at a
// time, the first that differs found in the word where they differ.
std::size_t GroupCommonPrefix(std::string_view a, std::string_view b)
{
    const std::size_t size = std::min(a.size(), b.size());
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, a.data() + at, sizeof x);
        std::memcpy(&y, b.data() + at, sizeof y);
        if (x != y) {
            const std::uint64_t differ = x ^ y;
            const int bit = std::endian::native == std::endian::little ? std::countr_zero(differ)
                                                                       : std::countl_zero(differ);
            return at + static_cast<std::size_t>(bit / 8);
        }
    }
    while (at < size && a[at] == b[at])
        ++at;
    return at;
}

// Whether `last` sorts before `key` in the GBK order of GbkKeyLess. Keys
// that first differ in an ASCII byte of both, or where one ends (nearly
// every unit code), are decided here, by the bytes: an ASCII character is
// its own GBK byte, and a common prefix that ends before an ASCII byte ends
// on a character. Anything else goes to the converting comparison.
bool GroupKeyBefore(std::string_view last, std::string_view key)
{
    const std::size_t at = GroupCommonPrefix(last, key);
    if (at == key.size())
        return false;
    if (at == last.size())
        return true;
    const auto a = static_cast<unsigned char>(last[at]);
    const auto b = static_cast<unsigned char>(key[at]);
    if (a < 0x80 && b < 0x80)
        return a < b;
    return GbkKeyLess::Compare(last, key) < 0;
}

}  // namespace

bool RegionGroups::IsPastLast(std::string_view key) const
{
    return !m_pLast || GroupKeyBefore(m_pLast->key, key);
}

RegionValue* RegionGroups::Find(std::string_view key) const
{
    if (IsPastLast(key))
        return nullptr;
    if (!m_bIndexed) {
        CatchUpOrder();
        m_index.reserve(m_order.size());
        for (Group* group : m_order)
            m_index.emplace(std::string_view(group->key), &group->value);
        m_bIndexed = true;
    }
    auto it = m_index.find(key);
    return it == m_index.end() ? nullptr : it->second;
}

RegionValue* RegionGroups::Add(std::string_view key, FloatRegion* region)
{
    return AddGroup(key, region, nullptr, nullptr);
}

RegionValue* RegionGroups::Add(std::string_view key, FloatRegion* region, RecordCells& first, bool* filled)
{
    return AddGroup(key, region, &first, filled);
}

RegionValue* RegionGroups::AddGroup(std::string_view key, FloatRegion* region, RecordCells* first, bool* filled)
{
    if (filled)
        *filled = false;
    const bool pastLast = IsPastLast(key);
    if (!pastLast) {
        // Not past the last key: it may be held already.
        if (RegionValue* found = Find(key))
            return found;
    }
    // Blocks of 64 groups, then of 1024: a list of many units makes few of
    // them, a small list keeps little storage.
    if (m_groupBlocks.empty() || m_groupBlocks.back()->IsFull())
        m_groupBlocks.push_back(std::make_unique<GroupBlock>(m_groupBlocks.empty() ? 64 : 1024));
    // The group copies its key before the record's cells are read: a read
    // may reuse the storage the key lies in.
    Group& group = m_groupBlocks.back()->Emplace(key, region, NextCellValues(region));
    MakeCellValues(region, first, group.key);
    if (filled)
        *filled = first != nullptr;
    ++m_nGroups;
    if (pastLast)
        m_pLast = &group;
    else
        m_bSorted = false;
    if (m_bIndexed)
        m_index.emplace(std::string_view(group.key), &group.value);
    return &group.value;
}

void RegionGroups::CatchUpOrder() const
{
    if (m_order.size() == m_nGroups)
        return;
    // The groups in the order first holds are the first made, and the
    // blocks hold them in the order they were made.
    m_order.reserve(m_nGroups);
    std::size_t skip = m_order.size();
    for (const auto& block : m_groupBlocks) {
        const std::size_t used = block->GetUsed();
        if (skip >= used) {
            skip -= used;
            continue;
        }
        for (std::size_t i = skip; i < used; ++i)
            m_order.push_back(&block->At(i));
        skip = 0;
    }
}

void RegionGroups::SortOrder() const
{
    CatchUpOrder();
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

CellValue* RegionGroups::NextCellValues(const FloatRegion* region)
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
    // Within the reserved storage: the values made there stay in place.
    return m_valueBlocks.back().data() + m_valueBlocks.back().size();
}

void RegionGroups::MakeCellValues(const FloatRegion* region, RecordCells* first, const std::string& key)
{
    if (!region || region->GetCellSlots().empty())
        return;
    std::vector<CellValue>& block = m_valueBlocks.back();
    const std::vector<RegionCellSlot>& slots = region->GetCellSlots();
    if (!first) {
        for (const RegionCellSlot& slot : slots)
            block.emplace_back(slot.numeric, slot.aggregate);
        return;
    }
    // As RegionValue::AppendCells adds a record: a numeric cell takes the
    // record's number, read once for all the groups that hold the cell. The
    // key cell's text is mostly the key itself.
    const CRect rect = region->GetRegionRect();
    for (const RegionCellSlot& slot : slots) {
        if (slot.numeric)
            block.emplace_back(slot.numeric, slot.aggregate, first->GetNumber(slot.row, slot.col));
        else
            block.emplace_back(slot.numeric, slot.aggregate, first->Get(slot.row, slot.col), m_texts,
                               slot.row == rect.top && slot.col == rect.left ? &key : nullptr);
    }
}
