#pragma once

// The difference lines of one table's audit, unit by unit, in unit code
// order. Kept in one sorted block: the audit meets its units in key order,
// so each unit's entry is made at the end, without a node of its own.

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Ostrevin {

class CUnitTexts {
public:
    using value_type = std::pair<std::string, std::string>;
    using const_iterator = std::vector<value_type>::const_iterator;

    // The unit's entry, made empty where there was none.
    std::string& Entry(const std::string& unit)
    {
        if (m_entries.empty() || m_entries.back().first < unit) {
            m_entries.emplace_back(unit, std::string());
            return m_entries.back().second;
        }
        const auto at = LowerBound(unit);
        if (at != m_entries.end() && at->first == unit)
            return at->second;
        return m_entries.emplace(at, unit, std::string())->second;
    }
    void reserve(std::size_t count) { m_entries.reserve(count); }
    void clear() { m_entries.clear(); }

    const_iterator find(const std::string& unit) const
    {
        const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), unit, KeyLess);
        return at != m_entries.end() && at->first == unit ? at : m_entries.end();
    }
    std::size_t count(const std::string& unit) const { return find(unit) == end() ? 0 : 1; }
    // The unit's lines; std::out_of_range when it has no entry.
    const std::string& at(const std::string& unit) const
    {
        const auto found = find(unit);
        if (found == end())
            throw std::out_of_range("CUnitTexts::at");
        return found->second;
    }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }

private:
    static bool KeyLess(const value_type& entry, const std::string& unit) { return entry.first < unit; }
    std::vector<value_type>::iterator LowerBound(const std::string& unit)
    {
        return std::lower_bound(m_entries.begin(), m_entries.end(), unit, KeyLess);
    }

    std::vector<value_type> m_entries;
};

}  // namespace Ostrevin
