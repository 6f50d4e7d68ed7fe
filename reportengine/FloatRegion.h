#pragma once

// A float region of a design table: the band that a fill repeats once for
// every distinct text of its key cell, found from the cells' fill marks
// (ReportEngine.h). Rectangles are inclusive, in design coordinates (left
// and right columns, top and bottom rows, from 0); the key cell is the one
// at (top, left).
//   fill 1 (horizontal): the key cell's columns, from its row down to the
//          last row; groups add columns
//   fill 2 (vertical):   the key cell's rows, from its column right to the
//          last column; groups add rows
// A band whose key cell is merged past the design is clipped to it.
//
// Nested regions are the cells inside the band marked with the same fill.
// For fill 2 the band is searched column by column from the key's next
// column, each column from the current start row down; for fill 1 row by
// row, each row from the current start column on. A mark found becomes a
// nested region (which finds its own), the search skips that cell's span,
// and on every later column (row) it starts past that span: what lies
// beside a nested key on the following lines belongs to its band, so a
// later sibling must begin beyond it.
//
// Only fills 1 and 2 nest. Marks nested deeper than kMaxNesting levels are
// read as plain cells, so that a damaged design (a whole row of marks, each
// nesting in the one before) cannot exhaust the stack.
//
// A region owns its nested regions; it refers to its design table, which
// must outlive it. Not copyable.

#include <memory>
#include <vector>

#include "platform/types/Geometry.h"
#include "reportengine/OndrasseExport.h"
#include "reportengine/RegionValue.h"

class CTable;
class RecordCells;

class ONDRASSE_API FloatRegion {
public:
    static constexpr int kMaxNesting = 64;

    FloatRegion(const CTable* design, int row, int col, int fillType);
    FloatRegion(const FloatRegion&) = delete;
    FloatRegion& operator=(const FloatRegion&) = delete;
    virtual ~FloatRegion();

    CRect GetRegionRect() const { return CRect(m_nLeft, m_nTop, m_nRight, m_nBottom); }
    int GetFillType() const { return m_nFillType; }
    const CTable* GetDesignTable() const { return m_pDesign; }
    // The band's size along the direction groups add in: its columns for
    // fill 1, its rows otherwise.
    int GetExtent() const;
    const std::vector<std::unique_ptr<FloatRegion>>& GetChildRegions() const { return m_children; }

    // Adds one record (a table laid out as the design, holding one record's
    // values) to the group `value` of this region, then to the groups of the
    // nested regions inside it, each chosen by the record's text in that
    // region's key cell, exactly as written. A record whose text there is
    // empty goes to no group of that region or of those nested in it.
    // Each cell of the record is read once per call.
    void AppendValue(const CTable* record, RegionValue* value);
    // The cells of the band that hold values (RegionValue::CellSlotsOf),
    // shared by all groups of the region: found once, from the design.
    const std::vector<RegionCellSlot>& GetCellSlots() const { return GetCellLayout().slots; }
    // Those cells with their places in the band (RegionValue::CellLayoutOf);
    // every new group asks for them.
    const RegionCellLayout& GetCellLayout() const { return m_bCellSlots ? m_cellLayout : FindCellLayout(); }
    // Whether any group of the region has had groups of a nested region
    // made in it: until then every group occupies the region's extent.
    bool HasChildGroups() const { return m_bChildGroups; }
    void NoteChildGroups() const { m_bChildGroups = true; }

private:
    friend class ReportResult;

    FloatRegion(const CTable* design, int row, int col, int fillType, int depth);
    void FindChildRegions(int depth);
    const RegionCellLayout& FindCellLayout() const;
    // Adds the record to the group and its nested groups; `filled` when the
    // group was made with the record's values of its own cells.
    void AppendCells(RecordCells& cells, RegionValue* value, bool filled = false) const;

    const CTable* m_pDesign;
    int m_nLeft;
    int m_nTop;
    int m_nRight;
    int m_nBottom;
    int m_nFillType;
    std::vector<std::unique_ptr<FloatRegion>> m_children;
    // The texts of the record being added, kept between calls for their
    // storage.
    std::unique_ptr<RecordCells> m_pCells;
    mutable RegionCellLayout m_cellLayout;
    mutable bool m_bCellSlots = false;
    mutable bool m_bChildGroups = false;
};
