/*
 * Walks the live records of part 0 and hands the visitor, for each one, pointers straight into the
 * record bytes the parts hold.
 */
#pragma once

// MnSplitTable::WalkLiveRanges: the walk of ForEachLiveRanges with the
// caller's code called directly and the steps inside part 0's read window
// taken inline.

#include <cstddef>
#include <vector>

#include "dbf/DbaseFile.h"
#include "dbf/SplitTable.h"

DBF_CORE_BEGIN

template <typename Visit>
bool MnSplitTable::WalkLiveRanges(const std::vector<DataRange>& ranges, Visit&& visit)
{
    if (!m_pFirst)
        return true;
    std::vector<RangePlace> places;
    if (!PlaceRanges(ranges, places))
        return false;
    // One array serves the whole walk and is overwritten at the next record, so a visitor that
    // needs the bytes later must copy them.
    std::vector<const unsigned char*> bytes(places.size());
    std::vector<const unsigned char*> records(m_parts.size());
    const bool onePart = m_parts.size() == 1;
    WalkWindow window(*m_pFirst);
    for (int live = m_pFirst->MoveFirst(); live; live = m_pFirst->StepNext()) {
        const unsigned long recNo = m_pFirst->GetRecNum();
        const unsigned char* const* at = nullptr;
        if (!onePart) {
            at = RangesAt(recNo, places, records, bytes);
        } else if (const unsigned char* record = m_pFirst->CurrentRecordBytes()) {
            for (std::size_t i = 0; i < places.size(); ++i)
                bytes[i] = record + places[i].at;
            at = bytes.data();
        }
        // The visitor gets a null array here, not an array of nulls, so it must test the argument
        // before indexing it; its result is ignored.
        if (!at) {
            visit(recNo, nullptr);
            return false;
        }
        if (!visit(recNo, at))
            return false;
    }
    return true;
}

DBF_CORE_END
