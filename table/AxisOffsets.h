#pragma once

// The running offsets of one axis of a table (its rows or its columns):
// edge k is the sum of the sizes of lines 0 .. k-1 that take room, so edge 0
// is 0 and edge n the whole extent. CTable builds them on first use and keeps
// them until the sizes, the descriptors, the line count or the show-hidden
// flag change: the state they were built from is stored with them and
// compared on every use, so an edit that CTable does not announce still
// cannot leave stale offsets behind. Internal to the table library.

#include <cstdint>
#include <vector>

class ZmRCArray;

namespace ZelkorTable {

class AxisOffsets {
public:
    // Whether the offsets were built from this state.
    bool Matches(std::uint64_t revision, int count, bool showHidden) const
    {
        return m_bValid && m_nRevision == revision && m_nCount == count && m_bShowHidden == showHidden;
    }
    void Invalidate() { m_bValid = false; }
    // Sums the first `count` sizes; a hidden line takes no room unless hidden
    // lines are shown, a line beyond the descriptors always does. The offsets
    // are replaced only once complete.
    void Build(const std::vector<std::uint32_t>& sizes, int count, const ZmRCArray& descriptors, bool showHidden,
               std::uint64_t revision);

    int Count() const { return m_nCount; }
    // Edge k, 0 <= k <= Count().
    long long Edge(int k) const { return m_edges[static_cast<std::size_t>(k)]; }
    // True when every line has a descriptor and every size fits an int, so
    // that the table's size getters sum to the same edges: the searches below
    // then answer what a walk over those getters answers.
    bool Searchable() const { return m_bSearchable; }
    // The first line at or after `from` whose far edge (edge line + 1) lies
    // beyond (at or beyond, with orEqual) the position; -1 when none.
    int FirstEndingAfter(long long pos, int from = 0, bool orEqual = false) const;

private:
    std::vector<long long> m_edges{0};
    std::uint64_t m_nRevision = 0;
    int m_nCount = 0;
    bool m_bShowHidden = false;
    bool m_bSearchable = false;
    bool m_bValid = false;
};

} // namespace ZelkorTable
