/*
 * Keeps a list of row or column descriptors in which the non-empty ones are numbered 1, 2, 3 in
 * list order and the empty ones carry 0. Beside it, m_LogicIndex leads from a number back to a
 * position. Inserting, deleting or toggling a descriptor shifts the numbers behind it, then
 * rebuilds that index, so both must change together.
 */
#include "table/ZmRCArray.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>

std::uint64_t ZmRCArray::NextRevision()
{
    // One counter serves all arrays, so two arrays do not draw the same value. Relaxed order is
    // enough because only uniqueness matters, not the order of other memory accesses.
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

ZmRCArray::ZmRCArray() = default;

// A copy is another array: it takes a revision of its own.
ZmRCArray::ZmRCArray(const ZmRCArray& other) : m_RCs(other.m_RCs), m_LogicIndex(other.m_LogicIndex) {}

ZmRCArray& ZmRCArray::operator=(const ZmRCArray& other)
{
    if (this != &other) {
        m_RCs = other.m_RCs;
        m_LogicIndex = other.m_LogicIndex;
    }
    Touch();
    return *this;
}

ZmRCArray::~ZmRCArray() = default;

void ZmRCArray::CheckIndex(int index) const
{
    if (index < 0 || index >= GetSize())
        throw std::out_of_range("row/column descriptor " + std::to_string(index) + " outside 0.." +
                                std::to_string(GetSize() - 1));
}

const ZmRC& ZmRCArray::GetAt(int index) const
{
    CheckIndex(index);
    return m_RCs[static_cast<std::size_t>(index)];
}

ZmRC& ZmRCArray::ElementAt(int index)
{
    CheckIndex(index);
    // The caller may write through the returned reference, so handing it out already counts as a
    // change.
    Touch();
    return m_RCs[static_cast<std::size_t>(index)];
}

// k is zero-based while the numbers start at 1: k = 0 finds the descriptor numbered 1.
int ZmRCArray::GetLogicIndex(int k) const
{
    if (k < 0 || k >= GetLogicCount())
        throw std::out_of_range("logical number " + std::to_string(k + 1) + " outside 1.." +
                                std::to_string(GetLogicCount()));
    return m_LogicIndex[static_cast<std::size_t>(k)];
}

void ZmRCArray::RebuildLogicIndex()
{
    m_LogicIndex.clear();
    for (int i = 0; i < GetSize(); ++i)
        if (!m_RCs[static_cast<std::size_t>(i)].IsEmpty())
            m_LogicIndex.push_back(i);
}

void ZmRCArray::Init(int count, int emptyCount)
{
    Touch();
    if (count < 0 || emptyCount > count)
        throw std::out_of_range("descriptor count " + std::to_string(count) + " with " +
                                std::to_string(emptyCount) + " empty");
    // Descriptors that survive the resize keep their size and their flags other than RC_EMPTY;
    // only emptiness and number are set anew below.
    m_RCs.resize(static_cast<std::size_t>(count));
    int order = 0;
    for (int i = 0; i < count; ++i) {
        ZmRC& rc = m_RCs[static_cast<std::size_t>(i)];
        bool empty = i < emptyCount;
        rc.SetEmpty(empty);
        rc.SetOrder(empty ? 0 : ++order);
    }
    RebuildLogicIndex();
}

// Renumbers from the RC_EMPTY flags alone, which brings the numbers back in line after a flag was
// changed through SetAttribute.
void ZmRCArray::CreateLogicRC()
{
    Touch();
    int order = 0;
    for (ZmRC& rc : m_RCs)
        rc.SetOrder(rc.IsEmpty() ? 0 : ++order);
    RebuildLogicIndex();
}

int ZmRCArray::OrderBefore(int index) const
{
    for (int i = index - 1; i >= 0; --i) {
        const ZmRC& rc = m_RCs[static_cast<std::size_t>(i)];
        if (!rc.IsEmpty())
            return rc.GetOrder();
    }
    // Zero lets callers add 1 and get the first number when nothing non-empty precedes.
    return 0;
}

// An empty descriptor answers with the number of the nearest non-empty one before it, or 1 when
// there is none.
int ZmRCArray::GetOrder(int index) const
{
    if (index < 0)
        return 1;
    CheckIndex(index);
    for (int i = index; i >= 0; --i) {
        const ZmRC& rc = m_RCs[static_cast<std::size_t>(i)];
        if (!rc.IsEmpty())
            return rc.GetOrder();
    }
    return 1;
}

int ZmRCArray::InsertAt(int index, bool empty)
{
    Touch();
    if (index < 0 || index > GetSize())
        throw std::out_of_range("descriptor insertion at " + std::to_string(index) + " outside 0.." +
                                std::to_string(GetSize()));
    ZmRC rc;
    if (empty) {
        rc.SetEmpty(true);
    } else {
        rc.SetOrder(OrderBefore(index) + 1);
        // Shifted before the insertion, so the new descriptor is not counted itself: numbers 1, 0,
        // 2 with an insertion at 2 become 1, 0, 2, 3.
        IncOrder(index);
    }
    m_RCs.insert(m_RCs.begin() + index, rc);
    RebuildLogicIndex();
    return rc.GetOrder();
}

int ZmRCArray::DeleteAt(int index)
{
    Touch();
    CheckIndex(index);
    const ZmRC& rc = m_RCs[static_cast<std::size_t>(index)];
    // Read before the erase, which invalidates rc. An empty descriptor returns 0 and shifts
    // nothing.
    int order = rc.GetOrder();
    if (!rc.IsEmpty())
        DecOrder(index + 1);
    m_RCs.erase(m_RCs.begin() + index);
    RebuildLogicIndex();
    return order;
}

// Toggles the state and returns the number gained or lost, or -1 past the end. With 1, 2, 3,
// toggling index 1 gives 1, 0, 2 and returns 2; toggling it again restores 1, 2, 3.
int ZmRCArray::SetEmpty(int index)
{
    Touch();
    if (index >= GetSize())
        return -1;
    CheckIndex(index);
    ZmRC& rc = m_RCs[static_cast<std::size_t>(index)];
    int result;
    if (rc.IsEmpty()) {
        result = OrderBefore(index) + 1;
        rc.SetEmpty(false);
        rc.SetOrder(result);
        IncOrder(index + 1);
    } else {
        result = rc.GetOrder();
        rc.SetEmpty(true);
        rc.SetOrder(0);
        DecOrder(index + 1);
    }
    RebuildLogicIndex();
    return result;
}

int ZmRCArray::GetHideNum() const
{
    int count = 0;
    for (const ZmRC& rc : m_RCs)
        if (rc.IsHide())
            ++count;
    return count;
}

int ZmRCArray::GetAreaIndex(int index) const
{
    CheckIndex(index);
    // Count the runs that end before index: a non-empty descriptor followed
    // by an empty one at or before index.
    int areas = 0;
    // Reading i + 1 stays in range because i stops below the checked index.
    for (int i = 0; i < index; ++i)
        if (!m_RCs[static_cast<std::size_t>(i)].IsEmpty() && m_RCs[static_cast<std::size_t>(i) + 1].IsEmpty())
            ++areas;
    return areas;
}

// Finds the first run of non-empty descriptors at or after from, with both ends inclusive. Both
// stay -1 when there is none; top and bottom are not written.
void ZmRCArray::GetArea(int from, CRect& range) const
{
    if (from < 0)
        CheckIndex(from);
    range.left = -1;
    range.right = -1;
    int i = from;
    while (i < GetSize() && m_RCs[static_cast<std::size_t>(i)].IsEmpty())
        ++i;
    if (i >= GetSize())
        return;
    range.left = i;
    while (i + 1 < GetSize() && !m_RCs[static_cast<std::size_t>(i) + 1].IsEmpty())
        ++i;
    range.right = i;
}

// Leaves m_LogicIndex alone, so the caller rebuilds it afterwards. A start at the end of the list
// changes no number.
void ZmRCArray::IncOrder(int from)
{
    Touch();
    for (int i = std::max(from, 0); i < GetSize(); ++i) {
        ZmRC& rc = m_RCs[static_cast<std::size_t>(i)];
        if (!rc.IsEmpty())
            rc.SetOrder(rc.GetOrder() + 1);
    }
}

void ZmRCArray::DecOrder(int from)
{
    Touch();
    for (int i = std::max(from, 0); i < GetSize(); ++i) {
        ZmRC& rc = m_RCs[static_cast<std::size_t>(i)];
        if (!rc.IsEmpty())
            rc.SetOrder(rc.GetOrder() - 1);
    }
}
