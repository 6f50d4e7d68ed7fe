/*
 * Collects the values of one group of records over a rectangle of the design and works out how
 * many result lines the group takes. Slot i of the layout and element i of m_pValues describe the
 * same cell, and appending and lookup both rest on that pairing. The constructors fix layout and
 * values first; records then arrive through AppendValue or AppendCells. Nested groups hang below a
 * group by region and key, and the line counts recurse through them.
 */
#include "reportengine/RegionValue.h"

#include <algorithm>
#include <string>

#include "reportengine/CellValue.h"
#include "reportengine/FloatRegion.h"
#include "reportengine/RecordCells.h"
#include "reportengine/RegionGroups.h"
#include "reportengine/ReportEngine.h"
#include "table/Cell.h"
#include "table/Table.h"

// With no slots and an inverted rectangle, this layout makes the append loops run zero times and
// SlotOf answer -1 for any position, so m_pLayout needs no null test.
const RegionCellLayout RegionValue::s_noCells;

RegionValue::RegionValue(const CTable* table, CRect rect) : RegionValue(table, rect, nullptr) {}

RegionValue::RegionValue(const CTable* table, CRect rect, const std::vector<CRect>& parts)
    : RegionValue(table, rect, &parts)
{
}

RegionValue::RegionValue(const CTable* table, CRect rect, const std::vector<CRect>* parts)
    : m_pRegion(nullptr), m_pHeld(std::make_unique<Held>())
{
    // Rectangle and table must be stored before MakeCellValues runs, since it reads them back
    // through GetRect and GetTable.
    m_pHeld->rect = rect;
    m_pHeld->table = table;
    MakeCellValues(parts);
}

RegionValue::RegionValue(FloatRegion* region) : RegionValue(region, nullptr) {}

RegionValue::RegionValue(FloatRegion* region, CellValue* values) : m_pRegion(region)
{
    if (!values) {
        MakeCellValues();
        return;
    }
    // The region's own rectangle and table (GetRect and GetTable of a
    // group), read here without the calls: every group of a list is made
    // this way.
    const CRect rect = m_pRegion ? m_pRegion->GetRegionRect() : CRect(0, 0, -1, -1);
    // A null region gives the inverted rectangle, so the first test already ends the check before
    // m_pRegion would be dereferenced. Returning here keeps the empty layout, and the caller's
    // values stay unused.
    if (rect.right < rect.left || rect.bottom < rect.top || !m_pRegion->GetDesignTable())
        return;
    m_pLayout = &m_pRegion->GetCellLayout();
    m_pValues = values;
}

// Defined here because destroying Held deletes RegionGroups objects, which needs the complete
// type; the header only declares it.
RegionValue::~RegionValue() = default;

CRect RegionValue::GetRect() const
{
    if (m_pRegion)
        return m_pRegion->GetRegionRect();
    return m_pHeld ? m_pHeld->rect : CRect(0, 0, -1, -1);
}

const CTable* RegionValue::GetTable() const
{
    if (m_pRegion)
        return m_pRegion->GetDesignTable();
    return m_pHeld ? m_pHeld->table : nullptr;
}

std::vector<RegionCellSlot> RegionValue::CellSlotsOf(const CTable* table, CRect rect)
{
    std::vector<RegionCellSlot> slots;
    if (!table)
        return slots;
    // Both bounds are inclusive, and this row-by-row order becomes the slot order that the cell
    // values follow.
    for (int row = rect.top; row <= rect.bottom; ++row) {
        for (int col = rect.left; col <= rect.right; ++col) {
            const CCell* cell = table->GetCellPtr(row, col);
            if (cell && cell->IsEffective() && cell->IsStore())
                slots.push_back({row, col, cell->IsNumeric(), ReportEngine::GetCellAggregate(cell)});
        }
    }
    return slots;
}

RegionCellLayout RegionValue::CellLayoutOf(const CTable* table, CRect rect, const std::vector<CRect>* parts)
{
    RegionCellLayout layout;
    const int width = rect.right - rect.left + 1;
    const int height = rect.bottom - rect.top + 1;
    if (width <= 0 || height <= 0)
        return layout;
    layout.rect = rect;
    // Positions are row-major. For rows 2 to 3 and columns 1 to 3, width is 3 and slotOf has 6
    // entries; cell (3, 2) sits at (3 - 2) * 3 + (2 - 1) = 4.
    layout.slotOf.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), -1);
    layout.slots = CellSlotsOf(table, rect);
    if (parts) {
        // Slots outside the parts go before slotOf is filled, because erasing shifts the later
        // slots and would make stored indexes wrong. An empty list of parts removes every slot, a
        // null one keeps them all.
        std::erase_if(layout.slots, [parts](const RegionCellSlot& slot) {
            return std::none_of(parts->begin(), parts->end(), [&slot](const CRect& part) {
                return slot.row >= part.top && slot.row <= part.bottom && slot.col >= part.left &&
                       slot.col <= part.right;
            });
        });
    }
    for (std::size_t i = 0; i < layout.slots.size(); ++i) {
        const RegionCellSlot& slot = layout.slots[i];
        layout.slotOf[static_cast<std::size_t>((slot.row - rect.top) * width + (slot.col - rect.left))] =
            static_cast<int>(i);
    }
    return layout;
}

void RegionValue::MakeCellValues(const std::vector<CRect>* parts)
{
    const CRect rect = GetRect();
    const CTable* table = GetTable();
    if (rect.right < rect.left || rect.bottom < rect.top || !table)
        return;
    if (!m_pHeld)
        m_pHeld = std::make_unique<Held>();
    if (m_pRegion) {
        // The region's layout is shared by address, not copied: GetValuesOf recognises a group of
        // the region by comparing that address.
        m_pLayout = &m_pRegion->GetCellLayout();
    } else {
        m_pHeld->layout = CellLayoutOf(table, rect, parts);
        m_pLayout = &m_pHeld->layout;
    }
    m_pHeld->values.reserve(m_pLayout->slots.size());
    for (const RegionCellSlot& slot : m_pLayout->slots)
        m_pHeld->values.emplace_back(slot.numeric, slot.aggregate);
    // Taken after the last emplace_back. The vector must not grow from here on, since a
    // reallocation would leave m_pValues dangling.
    m_pValues = m_pHeld->values.data();
}

void RegionValue::AppendValue(const CTable* record)
{
    if (!record)
        return;
    // The record is read at the design's own row and column, so it must have the same cell
    // positions as the design table.
    const std::vector<RegionCellSlot>& slots = m_pLayout->slots;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const RegionCellSlot& slot = slots[i];
        m_pValues[i].AppendValue(record->GetCellValue(slot.row, slot.col).c_str());
    }
}

void RegionValue::AppendCells(RecordCells& cells)
{
    // A numeric cell value takes its text as an atof number: the number is
    // read once for every group that holds the cell.
    const std::vector<RegionCellSlot>& slots = m_pLayout->slots;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const RegionCellSlot& slot = slots[i];
        if (slot.numeric)
            m_pValues[i].AppendValue(cells.GetNumber(slot.row, slot.col));
        else
            m_pValues[i].AppendValue(cells.Get(slot.row, slot.col));
    }
}

const char* RegionValue::GetValue(int row, int col)
{
    CellValue* value = GetCellValue(row, col);
    return value ? value->GetValue() : nullptr;
}

RegionValue* RegionValue::GetChildRegion(FloatRegion* region, const char* key)
{
    if (!region)
        return nullptr;
    // A null key lands in the same group as the empty text.
    return ChildGroupsOf(region).Add(key ? key : "", region);
}

RegionValue* RegionValue::GetChildRegion(FloatRegion* region, std::string_view key, RecordCells& first, bool* filled)
{
    *filled = false;
    if (!region)
        return nullptr;
    return ChildGroupsOf(region).Add(key, region, first, filled);
}

RegionGroups& RegionValue::ChildGroupsOf(FloatRegion* region)
{
    if (m_pRegion)
        m_pRegion->NoteChildGroups();
    if (!m_pHeld)
        m_pHeld = std::make_unique<Held>();
    auto& groups = m_pHeld->children[region];
    if (!groups)
        groups = std::make_unique<RegionGroups>();
    return *groups;
}

const RegionGroups* RegionValue::GetChildGroups(const FloatRegion* region) const
{
    if (!m_pHeld)
        return nullptr;
    // The map is keyed by non-const pointers; the cast serves the comparison only, and the region
    // is not changed through it.
    auto it = m_pHeld->children.find(const_cast<FloatRegion*>(region));
    return it == m_pHeld->children.end() || it->second->IsEmpty() ? nullptr : it->second.get();
}

// Starts from the region's extent and adds what nested groups need beyond their own design lines.
// With extent 3 and a nested region of extent 1 holding four groups of one line, the result is 3 +
// (4 - 1) = 6.
int RegionValue::GetRegionRowsOrCols() const
{
    int lines = m_pRegion ? m_pRegion->GetExtent() : 0;
    if (!m_pHeld)
        return lines;
    for (const auto& [region, groups] : m_pHeld->children)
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
    if (!m_pHeld)
        return 0;
    auto it = m_pHeld->children.find(region);
    if (it == m_pHeld->children.end() || it->second->IsEmpty())
        return 0;
    int lines = 0;
    for (const auto& [key, group] : *it->second)
        lines += group->GetRegionRowsOrCols();
    // The parent's extent already contains the nested band once, so one extent comes off the sum;
    // a single group without further nesting therefore adds 0.
    return lines - region->GetExtent();
}
