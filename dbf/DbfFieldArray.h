#pragma once

// The field list of a table in memory: the descriptors in field order.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/DbaseField.h"
#include "dbf/DbfExport.h"

DBF_CORE_BEGIN

class DBF_API CDbfFieldArray {
public:
    int GetSize() const { return static_cast<int>(m_fields.size()); }
    bool IsEmpty() const { return m_fields.empty(); }
    // New descriptors are all zero bytes.
    void SetSize(int size);
    void RemoveAll() { m_fields.clear(); }

    // Appends a copy (name, type, displacement, length, decimals and flags;
    // the reserved bytes stay zero). Returns the new descriptor's index.
    int Add(const DBASE_FIELD& field);

    // Element access; an index outside the array throws std::out_of_range.
    DBASE_FIELD& ElementAt(int index);
    const DBASE_FIELD& ElementAt(int index) const;
    DBASE_FIELD& operator[](int index) { return ElementAt(index); }
    const DBASE_FIELD& operator[](int index) const { return ElementAt(index); }

    DBASE_FIELD* GetData() { return m_fields.data(); }
    const DBASE_FIELD* GetData() const { return m_fields.data(); }
    auto begin() const { return m_fields.begin(); }
    auto end() const { return m_fields.end(); }

    // Replaces descriptor index as AddField builds one: the UTF-8 name in its
    // GBK form cut to 10 bytes (never inside a character), flags 0x04 for
    // type 'B', displacement 0. An index outside the array throws
    // std::invalid_argument.
    void SetField(int index, const char* name, char type, unsigned char length, unsigned char decimals);

    // Descriptor 0 gets displacement first, each next one the previous
    // displacement plus the previous length.
    void CalcDisplacement(int first);

    // The archive record of a field list: the count as unsigned 32-bit
    // little-endian, then 32 raw bytes per descriptor. Storing appends the
    // record to archive and returns true; loading reads it from the start of
    // archive and returns false, leaving the array unchanged, when archive is
    // shorter than its count says.
    bool Serialize(std::string& archive, bool storing);

    // A descriptor as AddField builds it.
    static DBASE_FIELD MakeField(const char* name, char type, unsigned char length, unsigned char decimals);

private:
    std::vector<DBASE_FIELD> m_fields;
};

DBF_CORE_END
