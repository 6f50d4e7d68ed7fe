#pragma once

// One group of records: the cell values of a rectangle of the design (one
// CellValue per effective, stored cell, made with the cell's numeric flag and
// aggregate), and the groups of the nested regions inside it, by key.
//
// A group of a float region (RegionValue(region)) covers the region's band;
// the whole-table value (RegionValue(table, rect)) covers any rectangle and
// belongs to no region. A group owns its cell values and nested groups and
// refers to its design table and region, which must outlive it. Not
// copyable.
//
// Line counts apply to groups of a region: a group occupies its region's
// extent plus, for each nested region that has groups in it, what those
// groups occupy beyond that region's extent. A nested region without groups
// here keeps its design lines. The whole-table value counts 0 lines.

#include <cstddef>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/types/Geometry.h"
#include "reportengine/CellValue.h"
#include "reportengine/OndrasseExport.h"

class CTable;
class FloatRegion;
class RecordCells;
class RegionGroups;

// A cell of a group's rectangle that holds a value (effective and stored),
// with its numeric flag and aggregate.
struct RegionCellSlot {
    int row;
    int col;
    bool numeric;
    int aggregate;
};

// The cells of a rectangle that hold values, row by row, and where each
// position of the rectangle, row-major, has its slot (-1 for none): the same
// for every group of a region, so the region keeps one for all of them.
struct RegionCellLayout {
    std::vector<RegionCellSlot> slots;
    std::vector<int> slotOf;
    // The rectangle slotOf covers.
    CRect rect{0, 0, -1, -1};
};

class ONDRASSE_API RegionValue {
public:
    // The cells of the rectangle of the table that hold values, row by row.
    static std::vector<RegionCellSlot> CellSlotsOf(const CTable* table, CRect rect);
    static RegionCellLayout CellLayoutOf(const CTable* table, CRect rect, const std::vector<CRect>* parts = nullptr);

    RegionValue(const CTable* table, CRect rect);
    // The same, holding values only for the cells that lie in one of the
    // parts (the others read as cells without a value).
    RegionValue(const CTable* table, CRect rect, const std::vector<CRect>& parts);
    explicit RegionValue(FloatRegion* region);
    // A group of the region whose cell values, one per slot of the region's
    // layout in its order, are kept by the caller (side by side with those
    // of the region's other groups) and outlive the group; without them
    // (null) the group holds its own.
    RegionValue(FloatRegion* region, CellValue* values);
    RegionValue(const RegionValue&) = delete;
    RegionValue& operator=(const RegionValue&) = delete;
    ~RegionValue();

    // Appends the record's raw cell texts (CTable::GetCellValue) of the
    // rectangle to the cell values.
    void AppendValue(const CTable* record);
    // The combined text of the design cell, or null for a cell without a
    // value (not effective or not stored) or outside the rectangle. Valid
    // until the next call for that cell.
    const char* GetValue(int row, int col);
    // The cell value itself, or null as for GetValue.
    CellValue* GetCellValue(int row, int col)
    {
        const int slot = SlotOf(*m_pLayout, row, col);
        return slot < 0 ? nullptr : &m_pValues[static_cast<std::size_t>(slot)];
    }
    // The cell values, one per slot of `layout` in its order, when the
    // value's cells are laid out by it (a group of the region whose layout
    // it is), else null: for a caller that looks up each cell's slot once
    // for all the groups of a region.
    CellValue* GetValuesOf(const RegionCellLayout& layout) const { return m_pLayout == &layout ? m_pValues : nullptr; }
    // The slot of the design cell in the layout, or -1 (GetCellValue's).
    static int SlotOf(const RegionCellLayout& layout, int row, int col)
    {
        const CRect& rect = layout.rect;
        if (row < rect.top || row > rect.bottom || col < rect.left || col > rect.right)
            return -1;
        const int index = (row - rect.top) * (rect.right - rect.left + 1) + (col - rect.left);
        if (static_cast<std::size_t>(index) >= layout.slotOf.size())
            return -1;
        const int slot = layout.slotOf[static_cast<std::size_t>(index)];
        return slot < 0 || static_cast<std::size_t>(slot) >= layout.slots.size() ? -1 : slot;
    }
    // The group of the nested region for the key in this group, made empty on
    // first use. Null for a null region.
    RegionValue* GetChildRegion(FloatRegion* region, const char* key);
    // The groups of the nested region in this group, or null when it has none.
    const RegionGroups* GetChildGroups(const FloatRegion* region) const;

    int GetRegionRowsOrCols() const;

    // Writes the group into the result table from result line *line (a row
    // for fill type 2, a column for fill type 1): its key block stretched
    // over all the group's lines, then the band's lines with the groups of
    // its nested regions in key order; *line ends past what was written.
    void FillTable(CTable* result, int* line);

    CRect GetRect() const;
    const CTable* GetTable() const;
    FloatRegion* GetRegion() const { return m_pRegion; }

protected:
    int GetAppendedRowsOrCols() const;
    // What the nested region's groups here add beyond its extent (0 when it
    // has none).
    int GetRegionAppendedRowsOrCols(FloatRegion* region) const;

private:
    friend class FloatRegion;
    friend class ReportResult;

    RegionValue(const CTable* table, CRect rect, const std::vector<CRect>* parts);
    void MakeCellValues(const std::vector<CRect>* parts = nullptr);
    // GetChildRegion for a record being added: a group made for the key
    // takes the record's values of the nested region's cells as it is made
    // (*filled then), the key may lie in the record's texts.
    RegionValue* GetChildRegion(FloatRegion* region, std::string_view key, RecordCells& first, bool* filled);
    RegionGroups& ChildGroupsOf(FloatRegion* region);
    // AppendValue over texts a float region has read.
    void AppendCells(RecordCells& cells);

    using ChildGroups = std::map<FloatRegion*, std::unique_ptr<RegionGroups>>;
    // What few values hold, made when first needed: the rectangle, table and
    // layout of a value of no region (the whole-table value), the cell
    // values of a value that holds its own (that one, a group made alone),
    // and the groups of nested regions. The groups of a list hold their cell
    // values side by side, and each of them is kept small: a group's
    // rectangle and table are its region's.
    struct Held {
        CRect rect{0, 0, -1, -1};
        const CTable* table = nullptr;
        RegionCellLayout layout;
        std::vector<CellValue> values;
        ChildGroups children;
    };
    static const RegionCellLayout s_noCells;

    FloatRegion* m_pRegion;
    // The cells that hold values: a group of a region shares its region's
    // layout (the same for every group), the whole-table value has its own.
    const RegionCellLayout* m_pLayout = &s_noCells;
    // The cell values, one per slot of the layout in its order: each record
    // visits them all. Held here, or by the groups the value belongs to.
    CellValue* m_pValues = nullptr;
    std::unique_ptr<Held> m_pHeld;
};
