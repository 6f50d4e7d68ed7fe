#pragma once

// A serialisable record of selection parameters of a cell table, in the
// framework's archive form (schema 1): three integers, two integer arrays,
// two string arrays, a string, an integer, a time (64-bit seconds) and a
// second string. Integers are 32-bit little-endian; arrays are an archive
// count followed by their items; strings are an archive length followed by
// GBK bytes (the reader also takes the wide form). No code of the client
// fills one: it travels only through this form.

#include <cstdint>
#include <string>
#include <vector>

class SelParamOfCellTable {
public:
    int m_nParam1 = 0;
    int m_nParam2 = 0;
    int m_nParam3 = 0;
    std::vector<int> m_intArray1;
    std::vector<int> m_intArray2;
    std::vector<std::string> m_strArray1;  // UTF-8
    std::vector<std::string> m_strArray2;
    std::string m_str;
    int m_nValue = 0;
    std::int64_t m_time = 0;  // seconds since 1970, as CTime keeps them
    std::string m_str2;

    // The archive bytes of the record.
    std::string Store() const;
    // False for bytes that end early or announce more than they hold (a
    // count is refused before anything is allocated); the record is then
    // unchanged.
    bool Load(const std::string& bytes);

    // The array item; std::out_of_range for an index outside the array.
    int GetInt1(int index) const { return m_intArray1.at(static_cast<std::size_t>(index)); }
    const std::string& GetString1(int index) const { return m_strArray1.at(static_cast<std::size_t>(index)); }

    bool operator==(const SelParamOfCellTable&) const = default;
};
