#include "reportengine/RegionValue.h"

#include <string>

#include "reportengine/CellValue.h"
#include "reportengine/FloatRegion.h"
#include "reportengine/RecordCells.h"
#include "reportengine/RegionGroups.h"
#include "reportengine/ReportEngine.h"
#include "table/Cell.h"
#include "table/Table.h"

RegionValue::RegionValue(const CTable* table, CRect rect) : m_rect(rect), m_pTable(table), m_pRegion(nullptr)
{
    MakeCellValues();
}

RegionValue::RegionValue(FloatRegion* region)
    : m_rect(region ? region->GetRegionRect() : CRect(0, 0, -1, -1)),
      m_pTable(region ? region->GetDesignTable() : nullptr),
      m_pRegion(region)
{
    MakeCellValues();
}

RegionValue::~RegionValue() = default;

void RegionValue::MakeCellValues()
{
    const int width = m_rect.right - m_rect.left + 1;
    const int height = m_rect.bottom - m_rect.top + 1;
    if (width <= 0 || height <= 0)
        return;
    m_values.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), nullptr);
    if (!m_pTable)
        return;
    for (int row = m_rect.top; row <= m_rect.bottom; ++row) {
        for (int col = m_rect.left; col <= m_rect.right; ++col) {
            const CCell* cell = m_pTable->GetCellPtr(row, col);
            if (cell && cell->IsEffective() && cell->IsStore())
                m_slots.push_back({row, col, cell->IsNumeric(), nullptr});
        }
    }
    // Filled only once the count is known, so that no pointer moves.
    m_cellValues.reserve(m_slots.size());
    for (Slot& slot : m_slots) {
        const CCell* cell = m_pTable->GetCellPtr(slot.row, slot.col);
        slot.value = &m_cellValues.emplace_back(slot.numeric, ReportEngine::GetCellAggregate(cell));
        m_values[GetSlotIndex(slot.row, slot.col)] = slot.value;
    }
}

int RegionValue::GetSlotIndex(int row, int col) const
{
    if (row < m_rect.top || row > m_rect.bottom || col < m_rect.left || col > m_rect.right)
        return -1;
    return (row - m_rect.top) * (m_rect.right - m_rect.left + 1) + (col - m_rect.left);
}

void RegionValue::AppendValue(const CTable* record)
{
    if (!record)
        return;
    for (const Slot& slot : m_slots)
        slot.value->AppendValue(record->GetCellValue(slot.row, slot.col).c_str());
}

void RegionValue::AppendCells(RecordCells& cells)
{
    // A numeric cell value takes its text as an atof number: the number is
    // read once for every group that holds the cell.
    for (const Slot& slot : m_slots) {
        if (slot.numeric)
            slot.value->AppendValue(cells.GetNumber(slot.row, slot.col));
        else
            slot.value->AppendValue(cells.Get(slot.row, slot.col).c_str());
    }
}

const char* RegionValue::GetValue(int row, int col)
{
    const int index = GetSlotIndex(row, col);
    if (index < 0 || !m_values[index])
        return nullptr;
    return m_values[index]->GetValue();
}

CellValue* RegionValue::GetCellValue(int row, int col)
{
    const int index = GetSlotIndex(row, col);
    return index < 0 ? nullptr : m_values[index];
}

RegionValue* RegionValue::GetChildRegion(FloatRegion* region, const char* key)
{
    if (!region)
        return nullptr;
    const std::string_view text = key ? key : "";
    auto& groups = m_children[region];
    if (!groups)
        groups = std::make_unique<RegionGroups>();
    if (RegionValue* found = groups->Find(text))
        return found;
    return groups->Add(text, std::make_unique<RegionValue>(region));
}

const RegionGroups* RegionValue::GetChildGroups(const FloatRegion* region) const
{
    auto it = m_children.find(const_cast<FloatRegion*>(region));
    return it == m_children.end() || it->second->IsEmpty() ? nullptr : it->second.get();
}

int RegionValue::GetRegionRowsOrCols() const
{
    int lines = m_pRegion ? m_pRegion->GetExtent() : 0;
    for (const auto& [region, groups] : m_children)
        if (!groups->IsEmpty())
            lines += GetRegionAppendedRowsOrCols(region);
    return lines;
}

int RegionValue::GetAppendedRowsOrCols() const
{
    return GetRegionRowsOrCols() - (m_pRegion ? m_pRegion->GetExtent() : 0);
}

int RegionValue::GetRegionAppendedRowsOrCols(FloatRegion* region) const
{
    auto it = m_children.find(region);
    if (it == m_children.end() || it->second->IsEmpty())
        return 0;
    int lines = 0;
    for (const auto& [key, group] : *it->second)
        lines += group->GetRegionRowsOrCols();
    return lines - region->GetExtent();
}
