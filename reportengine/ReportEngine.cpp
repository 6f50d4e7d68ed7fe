/*
 * Packs the report attributes into a design cell's attribute word and unpacks them as masked bit
 * fields. Setters skip a null cell and getters give it a default, and the table scan relies on the
 * cell reader for that.
 */
#include "reportengine/ReportEngine.h"

#include "table/Cell.h"
#include "table/Table.h"

namespace {

// Each shift must equal the position of its mask's lowest bit.
constexpr int kFillShift = 16;
constexpr int kAggregateShift = 18;

void SetReportField(CCell* cell, std::uint32_t mask, int shift, int value)
{
    if (!cell)
        return;
    // Setting only adds bits: without this clear, writing 1 over 2 would leave 3.
    cell->SetAttribute(mask, false);
    // An aggregate of 33 shifts to 0x840000 and is masked to 0x40000, stored as 1.
    cell->SetAttribute((static_cast<std::uint32_t>(value) << shift) & mask, true);
}

}  // namespace

ReportEngine::ReportEngine() = default;
ReportEngine::ReportEngine(const ReportEngine& other) = default;
ReportEngine& ReportEngine::operator=(const ReportEngine& other) = default;
ReportEngine::~ReportEngine() = default;

int ReportEngine::GetCellFill(const CCell* cell)
{
    if (!cell || !cell->IsEffective() || !cell->IsStore())
        return 0;
    const int fill = static_cast<int>((cell->GetAttributes() & FILL_MASK) >> kFillShift);
    return fill == 3 ? 0 : fill;
}

void ReportEngine::SetCellFill(CCell* cell, int fill)
{
    SetReportField(cell, FILL_MASK, kFillShift, fill);
}

int ReportEngine::GetCellAggregate(const CCell* cell)
{
    if (!cell)
        return 0;
    const int aggregate = static_cast<int>((cell->GetAttributes() & AGGREGATE_MASK) >> kAggregateShift);
    return aggregate > 5 ? 0 : aggregate;
}

void ReportEngine::SetCellAggregate(CCell* cell, int aggregate)
{
    SetReportField(cell, AGGREGATE_MASK, kAggregateShift, aggregate);
}

int ReportEngine::GetCellMerge(const CCell* cell)
{
    // A null cell gives 1, like a new cell.
    return cell && cell->GetAttribute(NO_MERGE_MASK) ? 0 : 1;
}

void ReportEngine::SetCellMerge(CCell* cell, int merge)
{
    if (cell)
        cell->SetAttribute(NO_MERGE_MASK, merge == 0);
}

int ReportEngine::GetFillType(const CTable* table) const
{
    if (!table)
        return 0;
    // Fill 1 at (0, 3) wins over fill 2 at (1, 0).
    for (int row = 0; row < table->GetRowCount(); ++row) {
        for (int col = 0; col < table->GetColumnCount(); ++col) {
            const int fill = GetCellFill(table->GetCellPtr(row, col));
            if (fill == 1 || fill == 2)
                return fill;
        }
    }
    return 0;
}
