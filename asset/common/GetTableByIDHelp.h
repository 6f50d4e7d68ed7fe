#pragma once

// Finds a table by its ID without regard to ASCII letter case. The
// registry does not own the tables.

#include <map>
#include <string>

#include "asset/common/CorvasseExport.h"

class CTable;

namespace COMMON {

class CORVASSE_API CGetTableByIDHelp {
public:
    using TableMap = std::map<std::string, CTable*>;

    // Replaces an entry of the same ID.
    void PutTableByID(const char* id, const CTable* table);
    CTable* GetTableByID(const char* id) const;
    // As GetTableByID; never inserts.
    CTable* operator[](const char* id) const { return GetTableByID(id); }
    void RemoveTableByID(const char* id);
    void Clear() { m_tables.clear(); }

private:
    TableMap m_tables;
};

}  // namespace COMMON
