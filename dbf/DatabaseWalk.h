#pragma once

// MnDatabase::WalkRecordsOf: the walk of ForEachRecordOf with the caller's
// code called directly.

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/Database.h"
#include "dbf/SplitTableWalk.h"

DBF_NAMESPACE_BEGIN

struct MnDatabase::RecordsOfWalk {
    // Every part's data, which an accepted record copies as ReadRecord does,
    // then the unit's bytes, read in place.
    std::vector<MnSplitTable::DataRange> ranges;
    std::size_t parts = 0;
    std::size_t unitWidth = 0;
    bool trimmed = false;
    std::string text;
    long last = 0;  // the last record the walk read
    long failed = 0;
};

template <typename Wanted, typename Visit>
bool MnDatabase::WalkRecordsOf(Wanted&& wanted, Visit&& visit)
{
    if (!m_bOpen)
        return false;
    auto byMoves = [&] {
        for (bool on = MoveFirst(); on && !IsEOF(); on = MoveNext())
            if (wanted(std::string_view(m_strUnit)))
                visit();
        return true;
    };
    RecordsOfWalk walk;
    if (!BeginRecordsOf(walk))
        return byMoves();
    const bool walked = m_store->WalkLiveRanges(walk.ranges, [&](unsigned long recNo, const unsigned char* const* at) {
        if (!at) {
            walk.failed = static_cast<long>(recNo);
            return false;
        }
        m_nCurRecord = walk.last = static_cast<long>(recNo);
        // The unit as Fetch reads it: up to a zero byte, a text without the
        // white space std::isspace knows in the C locale. ASCII bytes (the
        // usual code) are their own UTF-8 and need no converter.
        const auto* unit = reinterpret_cast<const char*>(at[walk.parts]);
        std::size_t end = 0;
        unsigned char high = 0;
        for (; end < walk.unitWidth && unit[end] != '\0'; ++end)
            high |= static_cast<unsigned char>(unit[end]);
        if (walk.trimmed)
            while (end > 0 && (unit[end - 1] == ' ' || (unit[end - 1] >= '\t' && unit[end - 1] <= '\r')))
                --end;
        std::string_view bytes(unit, end);
        if (high >= 0x80)
            bytes = UnitText(bytes, walk.text);
        if (!wanted(bytes))
            return true;
        for (std::size_t i = 0; i < walk.parts; ++i)
            std::memcpy(m_record.data() + walk.ranges[i].at, at[i], static_cast<std::size_t>(walk.ranges[i].width));
        visit();
        return true;
    });
    if (!walked && !walk.failed)
        return byMoves();  // nothing was read
    EndRecordsOf(walk);
    return true;
}

DBF_NAMESPACE_END
