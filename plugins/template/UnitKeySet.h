#pragma once

// The units a run is given (the unit set): each code once, with its
// parent's code and its name where the entry gives them, read in ascending
// code order. Kept in one sorted block: entries list their units in code
// order, so a unit goes in at the end without a search or a node of its
// own. Units given out of order are sorted in once, before the set is next
// read; a code given again keeps the later parent and name.

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace ZvTemplate {

struct ChosenUnit {
    std::string code;
    std::string parent;
    std::string name;
};

class CUnitKeySet {
public:
    using const_iterator = std::vector<ChosenUnit>::const_iterator;

    void reserve(std::size_t count) { m_units.reserve(count); }
    void insert(const std::string& code, const std::string& parent = {}, const std::string& name = {})
    {
        if (!m_units.empty() && !(m_units.back().code < code)) {
            if (m_units.back().code == code) {
                m_units.back().parent = parent;
                m_units.back().name = name;
                return;
            }
            m_sorted = false;
        }
        m_units.push_back({code, parent, name});
    }
    void clear()
    {
        m_units.clear();
        m_sorted = true;
    }

    bool contains(const std::string& code) const { return find(code) != nullptr; }
    std::size_t count(const std::string& code) const { return contains(code) ? 1 : 0; }
    // The unit of that code; null when it was not given.
    const ChosenUnit* find(const std::string& code) const
    {
        const auto at = lower_bound(code);
        return at != m_units.end() && at->code == code ? &*at : nullptr;
    }
    // The first unit whose code is not below code.
    const_iterator lower_bound(const std::string& code) const
    {
        Settle();
        return std::lower_bound(m_units.begin(), m_units.end(), code,
                                [](const ChosenUnit& unit, const std::string& key) { return unit.code < key; });
    }
    // The units in code order.
    const std::vector<ChosenUnit>& units() const
    {
        Settle();
        return m_units;
    }
    const_iterator begin() const { return units().begin(); }
    const_iterator end() const { return units().end(); }
    std::size_t size() const { return units().size(); }
    bool empty() const { return m_units.empty(); }

private:
    void Settle() const
    {
        if (m_sorted)
            return;
        // Stable, so that of a code given again the last stands at the end
        // of its run, and is the one kept.
        std::stable_sort(m_units.begin(), m_units.end(),
                         [](const ChosenUnit& a, const ChosenUnit& b) { return a.code < b.code; });
        std::vector<ChosenUnit> kept;
        kept.reserve(m_units.size());
        for (ChosenUnit& unit : m_units) {
            if (!kept.empty() && kept.back().code == unit.code)
                kept.back() = std::move(unit);
            else
                kept.push_back(std::move(unit));
        }
        m_units = std::move(kept);
        m_sorted = true;
    }

    // Sorted and without repeats whenever m_sorted holds.
    mutable std::vector<ChosenUnit> m_units;
    mutable bool m_sorted = true;
};

}  // namespace ZvTemplate
