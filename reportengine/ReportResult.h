#pragma once

// The records of one design table during a fill, and the result table built
// from them. Records arrive as record tables (the design's layout holding
// one record's texts); each goes to the whole-table value and, by the text
// of each top-level float region's key cell, to that region's groups.
//
// CreateResultTable repeats each region's band once per group, in key
// order, stretches the cells beside a band over all its groups' lines, and
// writes the accumulated value of every stored cell: cells inside a band
// show their group's accumulation, stored cells outside every band the
// accumulation over all records (a total under a list). A band that
// received no record is written once, with its labels and empty stored
// cells. A design whose property "advancedquery" is exactly "true" is built
// as a cross-tabulation instead (AdvancedResTableBuilder).
//
// The result table is new and belongs to the caller; the design table must
// outlive this object. Not copyable.

#include <map>
#include <memory>
#include <vector>

#include "platform/types/Geometry.h"
#include "reportengine/OndrasseExport.h"
#include "reportengine/RegionValue.h"

class CTable;
class FloatRegion;
class IProperties;
class RecordCells;
class RegionValueTree;

class ONDRASSE_API ReportResult {
public:
    ReportResult(const CTable* design, int fillType);
    ReportResult(const ReportResult&) = delete;
    ReportResult& operator=(const ReportResult&) = delete;
    virtual ~ReportResult();

    void AppendValue(const CTable* record);
    // AppendValue in two steps, for a writer of the record that tells the
    // reader what it writes (RecordCells::NoteText): the reader of the
    // record's cells, made ready for the record before its cells are
    // written, then the record added. The record must not be null.
    RecordCells& BeginRecord(const CTable* record);
    void AppendRecord();
    [[nodiscard]] CTable* CreateResultTable();
    [[nodiscard]] CTable* CreateAdvancedResTable(const IProperties* props);
    int GetFillType() const { return m_nFillType; }

    // Copies the design rectangle into the result from result line destLine
    // (a row for fill types 0 and 2, a column for fill type 1): sizes,
    // hidden flags and cells; a stored cell gets the value's text (the empty
    // text without a value), a label its design text. The first line is
    // stretched over `appended` further lines: merged into the block of each
    // cell (the offsets of the covered cells point at the anchor of their own
    // block), or, where the design cell's merge switch is off, repeated with
    // its value.
    static void CopyCellRegion(const CTable* src, CRect rect, RegionValue* value, CTable* dest, int destLine,
                               int appended, int fillType);

protected:
    int GetAppendedRowsOrCols() const;
    int GetTotalColumns() const;
    int GetTotalRows() const;

private:
    const CTable* m_pDesign;
    int m_nFillType;
    std::vector<std::unique_ptr<FloatRegion>> m_regions;
    RegionValue m_value;
    std::map<FloatRegion*, std::unique_ptr<RegionValueTree>> m_trees;
    // The trees of m_regions, in their order (each record visits them all),
    // and the position of each region's key cell, found once.
    std::vector<RegionValueTree*> m_regionTrees;
    std::vector<CPoint> m_regionKeys;
    // The rectangle of m_value, the record's cells read for it.
    CRect m_valueRect;
    // The texts of the record being added, read once for the whole-table
    // value and every group; kept between records for their storage.
    std::unique_ptr<RecordCells> m_pCells;
};
