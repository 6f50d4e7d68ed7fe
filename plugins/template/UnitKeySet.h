#pragma once

// The unit keys a run is given, each once, read in ascending order. Kept in
// one sorted block: entries list their units in key order, so a key goes in
// at the end without a search or a node of its own. Keys given out of order
// are sorted in once, before the set is next read.

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace ZvTemplate {

class CUnitKeySet {
public:
    using const_iterator = std::vector<std::string>::const_iterator;

    void reserve(std::size_t count) { m_keys.reserve(count); }
    void insert(const std::string& key)
    {
        if (!m_keys.empty() && !(m_keys.back() < key)) {
            if (m_keys.back() == key)
                return;
            m_sorted = false;
        }
        m_keys.push_back(key);
    }
    void clear()
    {
        m_keys.clear();
        m_sorted = true;
    }

    bool contains(const std::string& key) const
    {
        const auto at = lower_bound(key);
        return at != m_keys.end() && *at == key;
    }
    std::size_t count(const std::string& key) const { return contains(key) ? 1 : 0; }
    // The first key not below key.
    const_iterator lower_bound(const std::string& key) const
    {
        Settle();
        return std::lower_bound(m_keys.begin(), m_keys.end(), key);
    }
    const_iterator begin() const
    {
        Settle();
        return m_keys.begin();
    }
    const_iterator end() const
    {
        Settle();
        return m_keys.end();
    }
    std::size_t size() const
    {
        Settle();
        return m_keys.size();
    }
    bool empty() const { return m_keys.empty(); }

private:
    void Settle() const
    {
        if (m_sorted)
            return;
        std::sort(m_keys.begin(), m_keys.end());
        m_keys.erase(std::unique(m_keys.begin(), m_keys.end()), m_keys.end());
        m_sorted = true;
    }

    // Sorted and without repeats whenever m_sorted holds.
    mutable std::vector<std::string> m_keys;
    mutable bool m_sorted = true;
};

}  // namespace ZvTemplate
