#pragma once

// The summed number fields of a table's records, read from the current
// record's bytes as GetFieldValue(field, double&) reads them, with the
// fields looked up once for a sum instead of once a value.

#include <bit>
#include <cstddef>
#include <cstring>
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
        for (std::size_t i = 0; i < m_places.size(); ++i) {
            const Place& place = m_places[i];
            if (place.width == 8 && std::endian::native == std::endian::little)
                std::memcpy(&values[i], record + place.at, sizeof(double));
            else if (place.width > 0)
                values[i] = FieldCodec::ReadDouble(record + place.at, place.width);
        }
    }

private:
    struct Place {
        std::size_t at;
        std::size_t width;  // 0: the value never reads
    };
    std::vector<Place> m_places;
};
