#pragma once

// The entries of a settings bag, side by side in one block in key order
// (GbkKeyLess). Most bags hold a handful of entries — a tree node's
// attributes, a cell's settings — and are made and freed by the thousand:
// one block for all of them costs far less than a tree node for each.
//
// Lookups are binary searches. An entry added after the last key (what
// reading a file that Save wrote does) is appended; any other is put in
// place. As with std::vector, a reference into the entries holds only until
// the next entry is added or removed.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "table/GbkKeyLess.h"

class PropertyEntries {
public:
    using value_type = std::pair<std::string, std::string>;
    using const_iterator = std::vector<value_type>::const_iterator;
    using iterator = std::vector<value_type>::iterator;

    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    void clear() { m_entries.clear(); }

    const_iterator find(std::string_view key) const
    {
        auto it = LowerBound(key);
        return Matches(it, key) ? const_iterator(it) : end();
    }

    // The entry of the key, added with an empty value when absent; the flag
    // tells whether it was added.
    std::pair<iterator, bool> try_emplace(std::string_view key)
    {
        if (m_entries.empty() || GbkKeyLess::Compare(m_entries.back().first, key) < 0) {
            m_entries.emplace_back(std::string(key), std::string());
            return {m_entries.end() - 1, true};
        }
        auto it = LowerBound(key);
        if (Matches(it, key))
            return {it, false};
        return {m_entries.emplace(it, std::string(key), std::string()), true};
    }

    // Adds the entry unless the key is there already (the first one wins).
    void emplace(std::string_view key, std::string value)
    {
        auto [it, added] = try_emplace(key);
        if (added)
            it->second = std::move(value);
    }

    std::string& operator[](std::string_view key) { return try_emplace(key).first->second; }

    // Adds the items whose keys are not there yet; of items of one key the
    // first wins, as emplace one by one would leave them. One sort and one
    // merge: a file read in any key order costs n log n, where putting each
    // line in place moves half the block every time.
    void insert_many(std::vector<value_type>&& items)
    {
        if (items.empty())
            return;
        SortByKey(items);
        items.erase(std::unique(items.begin(), items.end(),
                                [](const value_type& a, const value_type& b) {
                                    return GbkKeyLess::Compare(a.first, b.first) == 0;
                                }),
                    items.end());
        MergeSorted(std::move(items), false);
    }

    // Sets the items' values as operator[] one item after another would (of
    // items of one key the last wins), in one sort and one merge, so that a
    // bag filled with keys in any order costs n log n. True when an entry
    // was added or its value changed. The items are taken: the vector is left
    // empty, as a vector moved from is.
    bool assign_many(std::vector<value_type>&& items)
    {
        if (items.empty())
            return false;
        // Items in strict key order (a file Save wrote, a node's attributes)
        // need neither the sort nor the search for runs: one pass tells.
        if (IsStrictlyOrdered(items))
            return MergeSorted(std::move(items), true);
        SortByKey(items);
        // Of each run of one key: the key as first written, the last value.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < items.size();) {
            std::size_t last = i;
            while (last + 1 < items.size() && GbkKeyLess::Compare(items[i].first, items[last + 1].first) == 0)
                ++last;
            if (last != i)
                items[i].second = std::move(items[last].second);
            if (kept != i)
                items[kept] = std::move(items[i]);
            ++kept;
            i = last + 1;
        }
        items.resize(kept);
        return MergeSorted(std::move(items), true);
    }

    // Into an empty bag, items in strict key order become the entries, block
    // and all, as assign_many would leave them, without its merge: what a
    // node's attributes handed over at its end are. False, the items left as
    // they are, when the bag has entries or the items are not in that order.
    bool adopt_ordered(std::vector<value_type>& items)
    {
        if (!m_entries.empty() || items.empty() || !IsStrictlyOrdered(items))
            return false;
        m_entries = std::move(items);
        return true;
    }

    std::size_t erase(std::string_view key)
    {
        auto it = LowerBound(key);
        if (!Matches(it, key))
            return 0;
        m_entries.erase(it);
        return 1;
    }

private:
    // Merges items sorted by key, each key once, into the entries, leaving
    // items empty. For a key already there the entry stays, with the item's
    // value when itemsWin. True when an entry was added or a value changed.
    bool MergeSorted(std::vector<value_type>&& items, bool itemsWin)
    {
        if (m_entries.empty()) {
            const bool added = !items.empty();
            m_entries = std::move(items);
            return added;
        }
        bool changed = false;
        std::vector<value_type> merged;
        merged.reserve(m_entries.size() + items.size());
        auto a = m_entries.begin();
        auto b = items.begin();
        while (a != m_entries.end() && b != items.end()) {
            const int order = GbkKeyLess::Compare(a->first, b->first);
            if (order > 0) {
                changed = true;
                merged.push_back(std::move(*b++));
                continue;
            }
            if (order == 0) {
                // The key stays as it was first written.
                if (itemsWin) {
                    changed = changed || a->second != b->second;
                    a->second = std::move(b->second);
                }
                ++b;
            }
            merged.push_back(std::move(*a++));
        }
        changed = changed || b != items.end();
        std::move(a, m_entries.end(), std::back_inserter(merged));
        std::move(b, items.end(), std::back_inserter(merged));
        m_entries = std::move(merged);
        items.clear();
        return changed;
    }

    static bool IsStrictlyOrdered(const std::vector<value_type>& items)
    {
        for (std::size_t i = 1; i < items.size(); ++i)
            if (GbkKeyLess::Compare(items[i - 1].first, items[i].first) >= 0)
                return false;
        return true;
    }

    // A stable sort by key. What Save wrote comes sorted and stays as it is;
    // otherwise the order is sorted as indexes and the items moved once.
    static void SortByKey(std::vector<value_type>& items)
    {
        const auto less = [](const value_type& a, const value_type& b) {
            return GbkKeyLess::Compare(a.first, b.first) < 0;
        };
        if (std::is_sorted(items.begin(), items.end(), less))
            return;
        std::vector<std::size_t> order(items.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&items, &less](std::size_t a, std::size_t b) { return less(items[a], items[b]); });
        std::vector<value_type> sorted;
        sorted.reserve(items.size());
        for (const std::size_t i : order)
            sorted.push_back(std::move(items[i]));
        items = std::move(sorted);
    }

    // Keys are equal as the order sees them (their GBK forms), as in a map
    // ordered by GbkKeyLess.
    bool Matches(const_iterator it, std::string_view key) const
    {
        return it != m_entries.end() && GbkKeyLess::Compare(it->first, key) == 0;
    }

    iterator LowerBound(std::string_view key) const
    {
        auto& entries = const_cast<std::vector<value_type>&>(m_entries);
        return std::lower_bound(entries.begin(), entries.end(), key,
                                [](const value_type& e, std::string_view k) { return GbkKeyLess::Compare(e.first, k) < 0; });
    }

    std::vector<value_type> m_entries;
};
