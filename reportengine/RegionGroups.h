#pragma once

// The groups of one float region inside its parent: one RegionValue per
// distinct key text, walked in the GBK byte order of the keys (the order the
// result rows have always had: "10" before "9", "北京" before "上海"; case
// matters and nothing is trimmed). A list of many units makes as many
// groups, so they are kept side by side in blocks with their keys and their
// cell values (no node and no object of their own; they never move). Records
// mostly come in key order, each key after the last: such a key is known to
// be new by one comparison with the last key and goes to the end of the
// order. A key out of that order is found through a hash index, built when
// the first such lookup comes, so that the GBK comparison runs only when a
// new key arrives; a new key below the last is put in its place by one sort,
// when the groups are next walked.

#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "reportengine/CellValue.h"
#include "reportengine/OndrasseExport.h"
#include "reportengine/RegionValue.h"

class FloatRegion;
class RecordCells;

class ONDRASSE_API RegionGroups {
    struct Group {
        Group(std::string_view text, FloatRegion* region, CellValue* values) : key(text), value(region, values) {}
        std::string key;
        RegionValue value;
    };
    using Order = std::vector<Group*>;
    // Groups made in place in storage for a fixed number of them.
    class GroupBlock {
    public:
        explicit GroupBlock(std::size_t capacity);
        GroupBlock(const GroupBlock&) = delete;
        GroupBlock& operator=(const GroupBlock&) = delete;
        ~GroupBlock();
        bool IsFull() const { return m_nUsed == m_nCapacity; }
        std::size_t GetUsed() const { return m_nUsed; }
        Group& At(std::size_t i) const { return m_pGroups[i]; }
        Group& Emplace(std::string_view key, FloatRegion* region, CellValue* values);

    private:
        Group* m_pGroups;
        std::size_t m_nUsed = 0;
        std::size_t m_nCapacity;
    };

public:
    // Walks the groups in key order as (key, group) pairs.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::pair<const std::string&, RegionValue*>;
        using difference_type = std::ptrdiff_t;
        using reference = value_type;

        const_iterator() = default;
        explicit const_iterator(Order::const_iterator at) : m_at(at) {}
        value_type operator*() const { return {(*m_at)->key, &(*m_at)->value}; }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_at;
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_at == other.m_at; }
        bool operator!=(const const_iterator& other) const { return m_at != other.m_at; }

    private:
        Order::const_iterator m_at;
    };

    RegionGroups();
    RegionGroups(const RegionGroups&) = delete;
    RegionGroups& operator=(const RegionGroups&) = delete;
    ~RegionGroups();

    // The group of the key, or null.
    RegionValue* Find(std::string_view key) const;
    // The group of the key, made empty (a group of the region) when the key
    // has none yet.
    RegionValue* Add(std::string_view key, FloatRegion* region);
    // The same; a group made for the key takes the record's values of its
    // cells as it is made (the region's cells only, not those of nested
    // regions), and *filled says whether it did. The key may lie in the
    // record's texts.
    RegionValue* Add(std::string_view key, FloatRegion* region, RecordCells& first, bool* filled);

    bool IsEmpty() const { return m_nGroups == 0; }
    std::size_t GetCount() const { return m_nGroups; }
    // In key order.
    const_iterator begin() const;
    const_iterator end() const;

private:
    // True when the key sorts after every key held (or none is held).
    bool IsPastLast(std::string_view key) const;
    // Puts the groups made since the order was last asked for at its end.
    void CatchUpOrder() const;
    void SortOrder() const;
    RegionValue* AddGroup(std::string_view key, FloatRegion* region, RecordCells* first, bool* filled);
    // Where the next group's cell values go, one per slot of the region's
    // layout, side by side in the current block (null for none); made by
    // MakeCellValues, empty or with the first record's values.
    CellValue* NextCellValues(const FloatRegion* region);
    void MakeCellValues(const FloatRegion* region, RecordCells* first, const std::string& key);

    // The first texts of the groups' cell values; declared first, so that
    // it outlives the values.
    CellTexts m_texts;
    // The groups' cell values, in blocks that never grow past what they
    // reserved (the groups point into them); declared before the groups, so
    // that they outlive them.
    std::vector<std::vector<CellValue>> m_valueBlocks;
    std::vector<std::unique_ptr<GroupBlock>> m_groupBlocks;
    std::size_t m_nGroups = 0;
    // The groups in key order once sorted; arrival order until then. Made
    // when first asked for, and caught up as asked for since: a list of
    // many units adds its groups in order and walks them only when its
    // records are read, and its records' reads need the cache.
    mutable Order m_order;
    mutable bool m_bSorted = true;
    // The greatest key held.
    const Group* m_pLast = nullptr;
    // Views into the groups' keys; empty until a key out of order is looked up.
    mutable std::unordered_map<std::string_view, RegionValue*> m_index;
    mutable bool m_bIndexed = false;
};
