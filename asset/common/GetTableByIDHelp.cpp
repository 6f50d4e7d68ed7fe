/*
 * Keeps table pointers in a map keyed by the upper-cased ID, which lets a lookup ignore letter
 * case; a null ID counts as the empty one.
 */
#include "asset/common/GetTableByIDHelp.h"

#include "asset/common/SqlField.h"

namespace COMMON {

void CGetTableByIDHelp::PutTableByID(const char* id, const CTable* table)
{
    m_tables[CField::Upper(id ? id : "")] = const_cast<CTable*>(table);
}

CTable* CGetTableByIDHelp::GetTableByID(const char* id) const
{
    auto found = m_tables.find(CField::Upper(id ? id : ""));
    return found == m_tables.end() ? nullptr : found->second;
}

void CGetTableByIDHelp::RemoveTableByID(const char* id)
{
    m_tables.erase(CField::Upper(id ? id : ""));
}

}  // namespace COMMON
