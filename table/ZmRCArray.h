#pragma once

// The descriptors of all rows (or all columns) of one table, in physical
// order, and the logical index: element k is the physical position of
// logical number k + 1, i.e. the positions of the non-empty descriptors in
// ascending order. Every operation but the raw setters of ZmRC keeps the
// numbering: empty descriptors have order 0, the others 1, 2, 3, ... in
// physical order, hidden ones included.
//
// Positions outside the descriptors raise std::out_of_range, except where an
// operation says otherwise.

#include <cstdint>
#include <vector>

#include "platform/types/Geometry.h"
#include "table/GrivaneExport.h"
#include "table/ZmRC.h"

class CTable;

class GRIVANE_API ZmRCArray {
public:
    ZmRCArray();
    ZmRCArray(const ZmRCArray& other);
    ZmRCArray& operator=(const ZmRCArray& other);
    ~ZmRCArray();

    int GetSize() const { return static_cast<int>(m_RCs.size()); }
    int GetLogicCount() const { return static_cast<int>(m_LogicIndex.size()); }

    ZmRC& operator[](int index) { return ElementAt(index); }
    const ZmRC& operator[](int index) const { return GetAt(index); }
    const ZmRC& GetAt(int index) const;
    ZmRC& ElementAt(int index);
    // The physical position of logical number k + 1.
    int GetLogicIndex(int k) const;
    const std::vector<int>& GetLogicIndexes() const { return m_LogicIndex; }
    // A number that changes with every edit of the descriptors (every
    // mutable access counts as one) and differs between any two arrays, so
    // that what a table derives from them knows when to derive it anew.
    std::uint64_t GetRevision() const { return m_nRevision; }

    // count descriptors, the first emptyCount empty, the others numbered
    // from 1; sizes and other flags of kept descriptors stay.
    void Init(int count, int emptyCount);
    // Numbers the descriptors anew from their empty bits and rebuilds the
    // logical index.
    void CreateLogicRC();
    // The order of the nearest non-empty descriptor at or before index; 1
    // when there is none or index is negative.
    int GetOrder(int index) const;
    // Inserts a descriptor at index (the size appends) and gives its order.
    int InsertAt(int index, bool empty);
    // Removes the descriptor and gives its order.
    int DeleteAt(int index);
    // Toggles the empty bit; gives the new order, the former order of a
    // descriptor made empty, or -1 for an index at or beyond the end.
    int SetEmpty(int index);
    int GetHideNum() const;
    // The zero-based number of the run of non-empty descriptors that holds index.
    int GetAreaIndex(int index) const;
    // Left and right of range: the run of non-empty descriptors that starts
    // at the first one at or after from; both -1 when there is none.
    void GetArea(int from, CRect& range) const;

protected:
    void IncOrder(int from);
    void DecOrder(int from);

private:
    friend class CTable;

    void CheckIndex(int index) const;
    void RebuildLogicIndex();
    // The order the nearest non-empty descriptor before index has, 0 if none.
    int OrderBefore(int index) const;

    void Touch() { m_nRevision = NextRevision(); }
    static std::uint64_t NextRevision();

    std::vector<ZmRC> m_RCs;
    std::vector<int> m_LogicIndex;
    std::uint64_t m_nRevision = NextRevision();
};
