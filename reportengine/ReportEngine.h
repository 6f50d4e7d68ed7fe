#pragma once

// The report engine: fills result tables from a record source through a
// report template. This class holds what every engine shares (the last-error
// text and the progress callback) and the report attributes of design cells,
// which the fill, the result builders and the designers of other subsystems
// read and write through its static functions.
//
// The report attributes live in bits 16 to 23 of a design cell's attribute
// word (on task tables bit 0x10000 means something else):
//   bits 16-17  fill       0 none, 1 horizontal (grows by columns),
//                          2 vertical (grows by rows); pattern 3 reads 0
//   bits 18-22  aggregate  0 sum, 1 average, 2 count, 3 maximum,
//                          4 minimum, 5 last value; patterns 6-31 read 0
//   bit 23      no-merge   set: repeated cells stay apart; clear (a new
//                          cell): they are merged
// Setters change only their own field: a value too wide for it is cut to
// the field's bits rather than spilling into its neighbour.

#include <cstdint>
#include <string>

#include "reportengine/OndrasseExport.h"

class CCell;
class CTable;
class ProgressCallback;

class ONDRASSE_API ReportEngine {
public:
    static constexpr std::uint32_t FILL_MASK = 0x30000;
    static constexpr std::uint32_t AGGREGATE_MASK = 0x7C0000;
    static constexpr std::uint32_t NO_MERGE_MASK = 0x800000;

    ReportEngine();
    ReportEngine(const ReportEngine& other);
    ReportEngine& operator=(const ReportEngine& other);
    virtual ~ReportEngine();

    // 0 for a cell that is not effective or not stored (or null), whatever
    // its bits; else the fill field.
    static int GetCellFill(const CCell* cell);
    static void SetCellFill(CCell* cell, int fill);
    // The aggregate field of any cell, effective and stored or not.
    static int GetCellAggregate(const CCell* cell);
    static void SetCellAggregate(CCell* cell, int aggregate);
    // 1 when the no-merge bit is clear, 0 when it is set.
    static int GetCellMerge(const CCell* cell);
    // Sets the no-merge bit when merge is 0, clears it otherwise.
    static void SetCellMerge(CCell* cell, int merge);

    // The fill type of a design table: the fill, as GetCellFill reads it, of
    // the first cell in row order whose fill is 1 or 2; 0 when none is.
    int GetFillType(const CTable* table) const;

    // Used by every later fill until replaced; null: no progress reports.
    void SetProgressCallback(ProgressCallback* callback) { m_pProgressCallback = callback; }
    std::string GetLastError() const { return m_strLastError; }

protected:
    std::string m_strLastError;
    ProgressCallback* m_pProgressCallback = nullptr;  // not owned
};
