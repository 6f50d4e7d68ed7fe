/*
 * Sums line sizes into running edges and finds lines by binary search, which works because the
 * sizes are unsigned and so the edges never decrease.
 */
#include "table/AxisOffsets.h"

#include <algorithm>
#include <climits>

#include "table/ZmRC.h"
#include "table/ZmRCArray.h"

namespace ZelkorTable {

void AxisOffsets::Build(const std::vector<std::uint32_t>& sizes, int count, const ZmRCArray& descriptors,
                        bool showHidden, std::uint64_t revision)
{
    // If the allocation below throws, Matches keeps answering false until a later Build completes.
    m_bValid = false;
    count = std::max(count, 0);
    const int described = descriptors.GetSize();
    std::vector<long long> edges(static_cast<std::size_t>(count) + 1);
    bool searchable = described >= count && sizes.size() >= static_cast<std::size_t>(count);
    long long edge = 0;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t size = static_cast<std::size_t>(i) < sizes.size() ? sizes[static_cast<std::size_t>(i)] : 0;
        // Such a size still counts in full in the edges; only Searchable turns false.
        if (size > static_cast<std::uint32_t>(INT_MAX))
            searchable = false;
        if (showHidden || i >= described || !descriptors.GetAt(i).IsHide())
            edge += size;
        edges[static_cast<std::size_t>(i) + 1] = edge;
    }
    m_edges.swap(edges);
    m_nRevision = revision;
    m_nCount = count;
    m_bShowHidden = showHidden;
    m_bSearchable = searchable;
    m_bValid = true;
}

int AxisOffsets::FirstEndingAfter(long long pos, int from, bool orEqual) const
{
    from = std::max(from, 0);
    if (from >= m_nCount)
        return -1;
    const auto begin = m_edges.begin() + from + 1;
    const auto it = orEqual ? std::lower_bound(begin, m_edges.end(), pos) : std::upper_bound(begin, m_edges.end(), pos);
    if (it == m_edges.end())
        return -1;
    return static_cast<int>(it - m_edges.begin()) - 1;
}

} // namespace ZelkorTable
