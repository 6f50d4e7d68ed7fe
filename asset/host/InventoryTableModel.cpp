/*
 * Appends an entry with the given id and empty loaded fields, first dropping a lone placeholder
 * that has a negative id and no values.
 */
#include "asset/host/InventoryTableModel.h"

void CInventoryTableModel::AppendRecord(int id)
{
    if (m_records.size() == 1 && m_records.front()->id < 0 && !m_records.front()->values)
        m_records.clear();
    auto entry = std::make_unique<Entry>();
    entry->id = id;
    entry->loaded.assign(static_cast<std::size_t>(m_nFieldCount), std::string());
    m_records.push_back(std::move(entry));
}
