#pragma once

// The summed number fields of a table's records, read from the current
// record's bytes as GetFieldValue(field, double&) reads them, with the
// fields looked up once for a sum instead of once a value.

#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "dbf/Database.h"
#include "dbf/FieldCodec.h"

class UnitSumDoubles {
public:
    // Field orders of the file; -1 or an order that is no field is a value
    // that never reads, as is a field that is no 'B' field.
    UnitSumDoubles(const MnDatabase& file, const std::vector<int>& orders)
    {
        m_places.reserve(orders.size());
        for (int order : orders) {
            DBASE_FIELD info;
            const bool number = order >= 0 && file.GetFieldInfo(order, info) && info.type == 'B';
            m_places.push_back(number ? Place{info.displacement, info.length} : Place{0, 0});
        }
        // Whole doubles of a little-endian machine are their stored bytes:
        // values of neighbouring fields (the usual cells of a row) are
        // copied a run at a time.
        for (std::size_t i = 0; i < m_places.size(); ++i) {
            const Place& place = m_places[i];
            if (place.width != 8 || std::endian::native != std::endian::little) {
                if (place.width > 0)
                    m_others.push_back(i);
            } else if (!m_runs.empty() && m_runs.back().first + m_runs.back().count == i &&
                       m_runs.back().at + 8 * m_runs.back().count == place.at) {
                ++m_runs.back().count;
            } else {
                m_runs.push_back({i, place.at, 1});
            }
        }
    }

    // Whether every value reads: Read then sets them all.
    bool ReadsEvery() const
    {
        for (const Place& place : m_places)
            if (place.width == 0)
                return false;
        return true;
    }

    // values[i] gets the value of the i-th field where it reads; the others
    // stay as they are.
    void Read(const MnDatabase& file, double* values) const
    {
        const unsigned char* record = file.GetRecordBuffer();
        for (const Run& run : m_runs)
            std::memcpy(values + run.first, record + run.at, run.count * sizeof(double));
        for (std::size_t i : m_others)
            values[i] = FieldCodec::ReadDouble(record + m_places[i].at, m_places[i].width);
    }

private:
    struct Place {
        std::size_t at;
        std::size_t width;  // 0: the value never reads
    };
    // Values first to first + count - 1, stored one after the other from at.
    struct Run {
        std::size_t first;
        std::size_t at;
        std::size_t count;
    };
    std::vector<Place> m_places;
    std::vector<Run> m_runs;
    std::vector<std::size_t> m_others;  // the values read through the codec
};

// An allocator for a vector of values that are read in after it grows:
// resize leaves the new values unset instead of zeroing them first.
template <typename T>
struct UnitSumUnsetValues : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UnitSumUnsetValues<U>;
    };
    UnitSumUnsetValues() = default;
    template <typename U>
    UnitSumUnsetValues(const UnitSumUnsetValues<U>&) noexcept
    {
    }
    template <typename U>
    void construct(U* at) noexcept
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};
