/*
 * Keeps the groups of one top-level region by key and totals the result lines they take, leaving
 * lookup and creation to RegionGroups.
 */
#include "reportengine/RegionValueTree.h"

#include <string_view>

#include "reportengine/FloatRegion.h"
#include "reportengine/RegionGroups.h"
#include "reportengine/RegionValue.h"

RegionValueTree::RegionValueTree(FloatRegion* region) : m_pRegion(region), m_values(std::make_unique<RegionGroups>())
{
}

RegionValueTree::~RegionValueTree() = default;

RegionValue* RegionValueTree::GetRegion(const char* key)
{
    // A string_view must not be built from a null pointer, so null is replaced first.
    const std::string_view text = key ? key : "";
    return m_values->Add(text, m_pRegion);
}

RegionValue* RegionValueTree::GetRegion(std::string_view key, RecordCells& first, bool* filled)
{
    return m_values->Add(key, m_pRegion, first, filled);
}

int RegionValueTree::GetRegionRowsOrCols() const
{
    const int extent = m_pRegion ? m_pRegion->GetExtent() : 0;
    if (m_values->IsEmpty())
        return extent;
    // Groups without nested groups occupy the extent each: a list of many
    // units need not visit them all.
    if (m_pRegion && !m_pRegion->HasChildGroups())
        return static_cast<int>(m_values->GetCount()) * extent;
    // Nested groups can make heights differ, so they are summed: groups of 3 and 5 lines give 8,
    // and with extent 3 GetAppendedRowsOrCols then gives 5.
    int lines = 0;
    for (const auto& [key, group] : *m_values)
        lines += group->GetRegionRowsOrCols();
    return lines;
}

int RegionValueTree::GetAppendedRowsOrCols() const
{
    return GetRegionRowsOrCols() - (m_pRegion ? m_pRegion->GetExtent() : 0);
}
