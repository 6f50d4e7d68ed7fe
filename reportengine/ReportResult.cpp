#include "reportengine/ReportResult.h"

#include <algorithm>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "reportengine/AdvancedResTableBuilder.h"
#include "reportengine/CellValue.h"
#include "reportengine/FillText.h"
#include "reportengine/FixedText.h"
#include "reportengine/FloatRegion.h"
#include "reportengine/RecordCells.h"
#include "reportengine/RegionGroups.h"
#include "reportengine/RegionValueTree.h"
#include "reportengine/ReportEngine.h"
#include "table/Cell.h"
#include "table/print/PageSetup.h"
#include "table/print/TablePrintSetup.h"
#include "table/print/TablePrinter.h"
#include "table/IProperties.h"
#include "table/Table.h"
#include "table/TableDefaults.h"

namespace {

// The key cell's span, at least one by one, kept inside the band.
CRect ResultKeyBlock(const CTable* design, CRect band, int fillType)
{
    const CCell* key = design ? design->GetCellPtr(band.top, band.left) : nullptr;
    const CSize span = key ? key->GetCoveredScale() : CSize(1, 1);
    CRect block = band;
    if (fillType == 1)
        block.bottom = std::clamp(band.top + std::max(span.cy, 1) - 1, band.top, band.bottom);
    else
        block.right = std::clamp(band.left + std::max(span.cx, 1) - 1, band.left, band.right);
    return block;
}

// The nested regions that have groups in the group, by their start line.
std::map<int, FloatRegion*> ResultChildStarts(const RegionValue& group, const FloatRegion* region)
{
    std::map<int, FloatRegion*> starts;
    if (!region)
        return starts;
    for (const auto& child : region->GetChildRegions()) {
        if (!group.GetChildGroups(child.get()))
            continue;
        const CRect rect = child->GetRegionRect();
        starts.emplace(region->GetFillType() == 1 ? rect.left : rect.top, child.get());
    }
    return starts;
}

// The sizes and hidden marks CopyCellRegion has given the lines of the
// result table being made: the groups copy the same design lines again and
// again, and a line takes the same marks each time. Only CopyCellRegion
// writes them while CreateResultTable runs, after OnNewTable made every line
// of the new size and shown, so a line whose last marks came from the same
// design line needs no new ones, and a line without marks yet needs only
// those that differ from the new table's.
struct ResultLineMarks {
    const CTable* src = nullptr;
    const CTable* dest = nullptr;
    // Per result line along the fill and across it: the design line its
    // marks came from, or -1.
    std::vector<int> lineFrom;
    std::vector<int> acrossFrom;
    // Per design line along the fill and across it: its size and hidden
    // mark, once read (size -1 until then).
    std::vector<std::pair<int, bool>> lineMarks;
    std::vector<std::pair<int, bool>> acrossMarks;
    // ResultTableCells of both tables, found once.
    const CCell* srcCells = nullptr;
    CCell* destCells = nullptr;
    // Where the result's cells are made as they are written, in row order
    // (null when they are made beforehand and overwritten).
    CTable::NewCellWriter* writer = nullptr;
};

// Gives result line `to` (a column when `columns`) the size and hidden mark
// of design line `from`, unless `marks` tells it has them already; `known`
// keeps the design lines' marks read.
void ResultWriteLineMarks(const CTable* src, CTable* dest, bool columns, int from, int to, std::vector<int>* marks,
                          std::vector<std::pair<int, bool>>* known)
{
    int* given = marks && static_cast<std::size_t>(to) < marks->size() ? &(*marks)[static_cast<std::size_t>(to)]
                                                                        : nullptr;
    std::pair<int, bool>* read = known && from >= 0 && static_cast<std::size_t>(from) < known->size()
        ? &(*known)[static_cast<std::size_t>(from)]
        : nullptr;
    std::pair<int, bool> line;
    if (read && read->first >= 0)
        line = *read;
    else
        line = columns ? std::make_pair(src->GetColWidth(from, 0), src->IsColHidden(from))
                       : std::make_pair(src->GetRowHeight(from, 0), src->IsRowHidden(from));
    if (read)
        *read = line;
    // A line no mark was given yet is as the new table made it: of the new
    // size and shown.
    const bool fresh = given && *given < 0;
    const int newSize = static_cast<int>(columns ? ZelkorTable::NEW_COLUMN_WIDTH : ZelkorTable::NEW_ROW_HEIGHT);
    if (columns) {
        if (!fresh || line.first != newSize)
            dest->SetColWidth(to, line.first);
        if (!fresh || line.second)
            dest->SetColHidden(to, line.second);
    } else {
        if (!fresh || line.first != newSize)
            dest->SetRowHeight(to, line.first);
        if (!fresh || line.second)
            dest->SetRowHidden(to, line.second);
    }
    if (given)
        *given = from;
}

// The checks that most lines pass, before the call that gives the marks:
// the line has them already, or it has none yet and the design line's
// (read before) are the new table's, so that it keeps what it has.
inline void ResultCopyLineMarks(const CTable* src, CTable* dest, bool columns, int from, int to,
                                std::vector<int>* marks, std::vector<std::pair<int, bool>>* known = nullptr)
{
    if (marks && to >= 0 && static_cast<std::size_t>(to) < marks->size()) {
        int& given = (*marks)[static_cast<std::size_t>(to)];
        if (given == from)
            return;
        if (given < 0 && known && from >= 0 && static_cast<std::size_t>(from) < known->size()) {
            const std::pair<int, bool> line = (*known)[static_cast<std::size_t>(from)];
            const int newSize = static_cast<int>(columns ? ZelkorTable::NEW_COLUMN_WIDTH : ZelkorTable::NEW_ROW_HEIGHT);
            if (line.first == newSize && !line.second) {
                given = from;
                return;
            }
        }
    }
    ResultWriteLineMarks(src, dest, columns, from, to, marks, known);
}

// The cells of a plain table (exactly a CTable, unbound or in design
// mode), which it keeps row by row in one run: the cell at (row, col) is
// col + row * GetColumnCount() from the first. Null for any other table,
// whose cells are found through GetCellPtr and GetCell.
const CCell* ResultTableCells(const CTable* table)
{
    if (typeid(*table) != typeid(CTable) || (table->GetTableModel() && !table->IsDesignMode()))
        return nullptr;
    return table->GetCellStore();
}

// The text a stored cell of the result takes from its value, as
// SetCellValue would store its GetValue(): up to the first NUL, trimmed on
// the right. A number's "%f" text, written into `buffer` (kFixedTextRoom
// bytes), has no blanks to trim; a text is trimmed where it lies. The cell
// copies what is kept once, from the view.
std::string_view ResultStoredText(const CellValue* held, char* buffer)
{
    if (!held)
        return std::string_view();
    if (held->IsNumeric())
        return held->GetText(buffer);
    return FillTrimmedRight(held->GetTextView());
}

thread_local ResultLineMarks* t_pResultMarks = nullptr;

class ResultMarksScope {
public:
    ResultMarksScope(const CTable* src, const CTable* dest, bool byColumns, int lines, int across,
                     CTable::NewCellWriter* writer = nullptr)
        : m_previous(t_pResultMarks)
    {
        m_marks.writer = writer;
        m_marks.src = src;
        m_marks.dest = dest;
        m_marks.lineFrom.assign(static_cast<std::size_t>(std::max(lines, 0)), -1);
        m_marks.acrossFrom.assign(static_cast<std::size_t>(std::max(across, 0)), -1);
        const int srcRows = src ? src->GetRowCount() : 0;
        const int srcCols = src ? src->GetColumnCount() : 0;
        m_marks.lineMarks.assign(static_cast<std::size_t>(std::max(byColumns ? srcCols : srcRows, 0)), {-1, false});
        m_marks.acrossMarks.assign(static_cast<std::size_t>(std::max(byColumns ? srcRows : srcCols, 0)), {-1, false});
        m_marks.srcCells = src ? ResultTableCells(src) : nullptr;
        // The writer's table has no cells to find yet.
        m_marks.destCells = dest && !writer ? const_cast<CCell*>(ResultTableCells(dest)) : nullptr;
        t_pResultMarks = &m_marks;
    }
    ResultMarksScope(const ResultMarksScope&) = delete;
    ResultMarksScope& operator=(const ResultMarksScope&) = delete;
    ~ResultMarksScope() { t_pResultMarks = m_previous; }

private:
    ResultLineMarks m_marks;
    ResultLineMarks* m_previous;
};

// The top-level float regions of the design. Outer lines: columns for
// fill 2, rows for fill 1; inner positions across them, from the start past
// the last region found.
std::vector<std::unique_ptr<FloatRegion>> ResultRegionsOf(const CTable* design, int fillType)
{
    std::vector<std::unique_ptr<FloatRegion>> regions;
    if (!design || (fillType != 1 && fillType != 2))
        return regions;
    const bool vertical = fillType == 2;
    int start = 0;
    for (int line = 0; line < (vertical ? design->GetColumnCount() : design->GetRowCount()); ++line) {
        int pos = start;
        while (pos < (vertical ? design->GetRowCount() : design->GetColumnCount())) {
            const int row = vertical ? pos : line;
            const int col = vertical ? line : pos;
            const CCell* cell = design->GetCellPtr(row, col);
            if (!cell || ReportEngine::GetCellFill(cell) != fillType) {
                ++pos;
                continue;
            }
            regions.push_back(std::make_unique<FloatRegion>(design, row, col, fillType));
            const CSize span = cell->GetCoveredScale();
            pos += std::max(vertical ? span.cy : span.cx, 1);
            start = pos;
        }
    }
    return regions;
}

// Walks the design's lines in result order, as the result table is made
// of them: `part(rect, region)` for each line outside every band (region
// null), and for each band with the part of its lines before its key, which
// the band's groups stretch.
template <typename Part>
void ResultWalkLines(const CTable* design, const std::vector<std::unique_ptr<FloatRegion>>& regions, int fillType,
                     Part&& part)
{
    std::map<int, FloatRegion*> starts;
    for (const auto& region : regions) {
        const CRect rect = region->GetRegionRect();
        starts.emplace(fillType == 2 ? rect.top : rect.left, region.get());
    }
    const bool byColumns = fillType == 1;
    const int rows = design->GetRowCount();
    const int cols = design->GetColumnCount();
    for (int i = 0; i < (byColumns ? cols : rows); ++i) {
        auto found = starts.find(i);
        if (found == starts.end()) {
            part(byColumns ? CRect(i, 0, i, rows - 1) : CRect(0, i, cols - 1, i), nullptr);
            continue;
        }
        FloatRegion* region = found->second;
        const CRect rect = region->GetRegionRect();
        part(byColumns ? CRect(i, 0, rect.right, rect.top - 1) : CRect(0, i, rect.left - 1, rect.bottom), region);
        i = std::max(i, byColumns ? rect.right : rect.bottom);
    }
}

// The parts of the design that show the whole-table value: the cells of
// the bands show their groups' values, so the whole-table value keeps none
// for them (a list of many units adds every record to it).
std::vector<CRect> ResultWholeParts(const CTable* design, const std::vector<std::unique_ptr<FloatRegion>>& regions,
                                    int fillType)
{
    std::vector<CRect> parts;
    if (design)
        ResultWalkLines(design, regions, fillType, [&](CRect rect, FloatRegion*) { parts.push_back(rect); });
    return parts;
}

// Whether CreateResultTable writes every line of the result once, in
// order, and each line whole from its first cell: rows (fill type 2) of
// bands that start at the first column (nothing of a band row lies before
// its key, to be stretched over its groups) and whose groups hold no nested
// groups (each group copies its band as it is).
bool ResultWritesInRowOrder(const std::vector<std::unique_ptr<FloatRegion>>& regions, int fillType)
{
    return fillType == 2 && std::all_of(regions.begin(), regions.end(), [](const auto& region) {
               return region->GetRegionRect().left == 0 && !region->HasChildGroups();
           });
}

}  // namespace

ReportResult::ReportResult(const CTable* design, int fillType)
    : m_pDesign(design),
      m_nFillType(fillType),
      m_regions(ResultRegionsOf(design, fillType)),
      m_value(design, CRect(0, 0, design ? design->GetColumnCount() - 1 : -1, design ? design->GetRowCount() - 1 : -1),
              ResultWholeParts(design, m_regions, fillType))
{
    for (const auto& region : m_regions) {
        auto tree = std::make_unique<RegionValueTree>(region.get());
        m_regionTrees.push_back(tree.get());
        m_trees.emplace(region.get(), std::move(tree));
        const CRect rect = region->GetRegionRect();
        m_regionKeys.emplace_back(rect.left, rect.top);
    }
    m_valueRect = m_value.GetRect();
}

ReportResult::~ReportResult() = default;

void ReportResult::AppendValue(const CTable* record)
{
    if (!record)
        return;
    BeginRecord(record);
    AppendRecord();
}

RecordCells& ReportResult::BeginRecord(const CTable* record)
{
    if (!m_pCells)
        m_pCells = std::make_unique<RecordCells>();
    m_pCells->Reset(record, m_valueRect);
    return *m_pCells;
}

void ReportResult::AppendRecord()
{
    if (!m_pCells || !m_pCells->GetRecord())
        return;
    m_value.AppendCells(*m_pCells);
    for (std::size_t i = 0; i < m_regions.size(); ++i) {
        const CPoint at = m_regionKeys[i];
        const std::string_view key = m_pCells->Get(at.y, at.x);
        if (key.empty())
            continue;
        // The key up to its first NUL, as its c_str() names the group.
        bool made = false;
        RegionValue* group = m_regionTrees[i]->GetRegion(key.substr(0, key.find('\0')), *m_pCells, &made);
        m_regions[i]->AppendCells(*m_pCells, group, made);
    }
}

int ReportResult::GetAppendedRowsOrCols() const
{
    int lines = 0;
    for (const auto& [region, tree] : m_trees)
        lines += tree->GetAppendedRowsOrCols();
    return lines;
}

int ReportResult::GetTotalColumns() const
{
    const int cols = m_pDesign ? m_pDesign->GetColumnCount() : 0;
    return m_nFillType == 1 ? cols + GetAppendedRowsOrCols() : cols;
}

int ReportResult::GetTotalRows() const
{
    const int rows = m_pDesign ? m_pDesign->GetRowCount() : 0;
    return m_nFillType == 2 ? rows + GetAppendedRowsOrCols() : rows;
}

CTable* ReportResult::CreateResultTable()
{
    if (!m_pDesign)
        return nullptr;
    if (m_pDesign->GetProperties()->GetString("advancedquery", "") == "true")
        return CreateAdvancedResTable(m_pDesign->GetProperties());

    auto table = std::make_unique<CTable>(m_pDesign->GetStyleManager(), m_pDesign->GetTableID().c_str(),
                                          m_pDesign->GetTableName().c_str());
    // The lines of each region's groups, counted once: a list of many
    // units has as many groups.
    std::map<const FloatRegion*, int> regionLines;
    int appended = 0;
    for (const auto& [region, tree] : m_trees) {
        const int lines = tree->GetRegionRowsOrCols();
        regionLines[region] = lines;
        appended += lines - region->GetExtent();
    }
    const CRect area = m_pDesign->GetDataAreaRect();
    const int totalRows = m_pDesign->GetRowCount() + (m_nFillType == 2 ? appended : 0);
    const int totalCols = m_pDesign->GetColumnCount() + (m_nFillType == 1 ? appended : 0);
    const int headRows = std::clamp(area.top, 0, totalRows);
    const int headCols = std::clamp(area.left, 0, totalCols);
    // A list whose bands start at the first column and hold no nested
    // groups is written row after row, each cell once: its cells are made
    // as they are written rather than made new and then overwritten.
    std::optional<CTable::NewCellWriter> writer;
    if (ResultWritesInRowOrder(m_regions, m_nFillType) && FillStoresInPlace(table.get()))
        writer.emplace(*table, totalRows - headRows, totalCols - headCols, headRows, headCols);
    else
        table->OnNewTable(totalRows - headRows, totalCols - headCols, headRows, headCols);
    if (m_pDesign->IsHeadFreezed()) {
        table->m_FocusCell = m_pDesign->m_ScrollOrigin;
        table->FreezeTableHead();
    }
    // The result prints as its design does.
    if (m_pDesign->GetPrintSetup() && table->GetPrintSetup())
        *table->GetPrintSetup() = *m_pDesign->GetPrintSetup();
    if (m_pDesign->GetTablePrinter() && table->GetTablePrinter())
        table->GetTablePrinter()->GetPageSetup() = m_pDesign->GetTablePrinter()->GetPageSetup();

    const ResultMarksScope marks(m_pDesign, table.get(), m_nFillType == 1, m_nFillType == 1 ? totalCols : totalRows,
                                 m_nFillType == 1 ? totalRows : totalCols, writer ? &*writer : nullptr);
    int dest = 0;
    ResultWalkLines(m_pDesign, m_regions, m_nFillType, [&](CRect rect, FloatRegion* region) {
        if (!region) {
            CopyCellRegion(m_pDesign, rect, &m_value, table.get(), dest, 0, m_nFillType);
            ++dest;
            return;
        }
        CopyCellRegion(m_pDesign, rect, &m_value, table.get(), dest, regionLines[region] - region->GetExtent(),
                       m_nFillType);
        m_trees[region]->FillTable(table.get(), &dest);
    });
    if (writer)
        writer->Finish();
    return table.release();
}

CTable* ReportResult::CreateAdvancedResTable(const IProperties* props)
{
    if (!m_pDesign)
        return nullptr;
    RegionValueTree* tree = m_regions.empty() ? nullptr : m_trees[m_regions.front().get()].get();
    return AdvancedResTableBuilder::CreateTable(m_pDesign, tree, props);
}

namespace {

// One rectangle of a design copied into a result table: what the copy finds
// of both tables, found once for every group of a band that writes it.
class ResultRegionCopy {
public:
    // With `layout`, the layout of the values of the region's groups the
    // copy writes: each cell's slot in it is found here, once for them all.
    ResultRegionCopy(const CTable* src, CRect rect, CTable* dest, int fillType,
                     const RegionCellLayout* layout = nullptr)
        : m_src(src), m_dest(dest)
    {
        if (!src || !dest)
            return;
        rect.left = std::max(rect.left, 0);
        rect.top = std::max(rect.top, 0);
        rect.right = std::min(rect.right, src->GetColumnCount() - 1);
        rect.bottom = std::min(rect.bottom, src->GetRowCount() - 1);
        if (rect.bottom < rect.top || rect.right < rect.left)
            return;
        m_bCopies = true;
        // Row mode copies row by row, columns keeping their index; column
        // mode (fill type 1) the other way round.
        m_byColumns = fillType == 1;
        m_destLines = m_byColumns ? dest->GetColumnCount() : dest->GetRowCount();
        m_destAcross = m_byColumns ? dest->GetRowCount() : dest->GetColumnCount();
        m_first = m_byColumns ? rect.left : rect.top;
        m_last = m_byColumns ? rect.right : rect.bottom;
        m_acrossFirst = m_byColumns ? rect.top : rect.left;
        m_acrossLast = m_byColumns ? rect.bottom : rect.right;
        // A result table of its own (as CreateResultTable makes) takes its
        // stored texts in place.
        m_inPlace = FillStoresInPlace(dest);
        m_marks = t_pResultMarks && t_pResultMarks->src == src && t_pResultMarks->dest == dest ? t_pResultMarks
                                                                                               : nullptr;
        m_writer = m_marks && m_inPlace ? m_marks->writer : nullptr;
        m_srcCells = m_marks ? m_marks->srcCells : ResultTableCells(src);
        m_destCells = m_marks ? m_marks->destCells : const_cast<CCell*>(ResultTableCells(dest));
        m_srcCols = static_cast<std::size_t>(src->GetColumnCount());
        m_destCols = static_cast<std::size_t>(dest->GetColumnCount());
        if (layout) {
            m_pLayout = layout;
            m_nAcross = static_cast<std::size_t>(m_acrossLast - m_acrossFirst + 1);
            m_slots.reserve(static_cast<std::size_t>(m_last - m_first + 1) * m_nAcross);
            for (int s = m_first; s <= m_last; ++s)
                for (int a = m_acrossFirst; a <= m_acrossLast; ++a)
                    m_slots.push_back(m_byColumns ? RegionValue::SlotOf(*layout, a, s)
                                                  : RegionValue::SlotOf(*layout, s, a));
        }
    }

    // Writes the rectangle with the value's texts from result line
    // destLine, its first line stretched over `appended` further lines.
    void Write(RegionValue* value, int destLine, int appended) const
    {
        if (!m_bCopies)
            return;
        appended = std::max(appended, 0);
        CellValue* const values = m_pLayout && value ? value->GetValuesOf(*m_pLayout) : nullptr;
        if (m_writer && !m_byColumns && appended == 0) {
            WriteRowsInOrder(value, values, destLine);
            return;
        }
        int line = destLine;
        // The lines across take the same marks on every line written: given
        // them on the first.
        bool acrossMarked = m_acrossMarked;
        for (int s = m_first; s <= m_last && line < m_destLines; ++s) {
            if (line < 0) {
                line += s == m_first ? appended + 1 : 1;
                continue;
            }
            MarkLine(s, line, acrossMarked);
            for (int a = m_acrossFirst; a <= m_acrossLast && a < m_destAcross; ++a) {
                const int r = m_byColumns ? a : s;
                const int c = m_byColumns ? s : a;
                const int dr = m_byColumns ? a : line;
                const int dc = m_byColumns ? line : a;
                // Both positions lie inside their tables.
                const CCell& cell =
                    m_srcCells ? m_srcCells[static_cast<std::size_t>(r) * m_srcCols + c] : *m_src->GetCellPtr(r, c);
                if (m_writer) {
                    // Made once with what the writes below leave in it (a
                    // line written in order is never stretched).
                    WriteNew(cell, HeldAt(value, values, s, a), r, c, dr, dc);
                    continue;
                }
                CCell& target = m_destCells ? m_destCells[static_cast<std::size_t>(dr) * m_destCols + dc]
                                            : m_dest->GetCell(dr, dc);
                target = cell;
                // An effective cell owns its own position. Only a stretched
                // first line and the blocks that start on it need the merge
                // switch.
                CPoint anchor(c, r);
                bool merge = false;
                if (appended > 0) {
                    if (!cell.IsEffective())
                        anchor = m_src->GetMappingBox(CPoint(c, r));
                    merge = ReportEngine::GetCellMerge(cell.IsEffective() ? &cell
                                                                          : m_src->GetCellPtr(anchor.y, anchor.x)) != 0;
                }
                if (cell.IsEffective()) {
                    if (cell.IsStore()) {
                        CellValue* held = HeldAt(value, values, s, a);
                        if (m_inPlace) {
                            char buffer[kFixedTextRoom];
                            target.SetText(std::string(ResultStoredText(held, buffer)));
                        } else {
                            m_dest->SetCellValue(dr, dc, held ? held->GetValue() : "");
                        }
                    } else {
                        m_dest->SetCellValue(dr, dc, m_src->GetCellValue(r, c).c_str());
                    }
                } else if (s != m_first && merge && appended > 0 && (m_byColumns ? anchor.x : anchor.y) == m_first) {
                    // Covered by a block that starts on the stretched first
                    // line: its anchor now lies `appended` lines further back.
                    CSize offset = cell.GetMappingBox();
                    (m_byColumns ? offset.cx : offset.cy) += appended;
                    target.SetMappingBox(offset);
                }
                if (s != m_first || appended == 0)
                    continue;
                for (int k = 1; k <= appended && line + k < m_destLines; ++k) {
                    CCell& below = m_byColumns ? m_dest->GetCell(dr, dc + k) : m_dest->GetCell(dr + k, dc);
                    below = m_dest->GetCell(dr, dc);
                    if (merge) {
                        // Each covered cell points at the anchor of its own block.
                        CSize offset = cell.GetMappingBox();
                        (m_byColumns ? offset.cx : offset.cy) += k;
                        below.SetAttribute(CCell::ATTR_EFFECTIVE, false);
                        below.SetMappingBox(offset);
                    }
                }
                if (merge && cell.IsEffective()) {
                    const CSize span = cell.GetCoveredScale();
                    CCell& anchorCell = m_dest->GetCell(dr, dc);
                    anchorCell.SetCoveredScale(m_byColumns ? CSize(span.cx + appended, span.cy)
                                                           : CSize(span.cx, span.cy + appended));
                }
            }
            line += s == m_first ? appended + 1 : 1;
        }
    }

private:
    // Write's rows made by the writer, none stretched (every line of a list
    // written in order): the same cells, each row's design cells and slots
    // found once for the row rather than for every cell of it.
    void WriteRowsInOrder(RegionValue* value, CellValue* values, int line) const
    {
        bool acrossMarked = m_acrossMarked;
        const int acrossEnd = std::min(m_acrossLast, m_destAcross - 1);
        for (int s = m_first; s <= m_last && line < m_destLines; ++s, ++line) {
            if (line < 0)
                continue;
            MarkLine(s, line, acrossMarked);
            const CCell* const srcRow = m_srcCells ? m_srcCells + static_cast<std::size_t>(s) * m_srcCols : nullptr;
            const int* const slots =
                values ? m_slots.data() + static_cast<std::size_t>(s - m_first) * m_nAcross : nullptr;
            for (int a = m_acrossFirst; a <= acrossEnd; ++a) {
                const CCell& cell = srcRow ? srcRow[a] : *m_src->GetCellPtr(s, a);
                CellValue* held = nullptr;
                if (slots) {
                    const int slot = slots[a - m_acrossFirst];
                    held = slot < 0 ? nullptr : &values[slot];
                } else {
                    held = HeldAt(value, nullptr, s, a);
                }
                WriteNew(cell, held, s, a, line, a);
            }
        }
    }

    // Gives result line `line` the marks of design line s, and the lines
    // across theirs on the first line written (`acrossMarked`).
    void MarkLine(int s, int line, bool& acrossMarked) const
    {
        ResultCopyLineMarks(m_src, m_dest, m_byColumns, s, line, m_marks ? &m_marks->lineFrom : nullptr,
                            m_marks ? &m_marks->lineMarks : nullptr);
        if (!acrossMarked) {
            MarkAcross();
            acrossMarked = true;
        }
    }

    // The value's cell value at line s, position a across (null for none):
    // through the slots found for the region's layout when the value's
    // cells are laid out by it (`values`, its GetValuesOf).
    CellValue* HeldAt(RegionValue* value, CellValue* values, int s, int a) const
    {
        if (values) {
            const int slot = m_slots[static_cast<std::size_t>(s - m_first) * m_nAcross
                                     + static_cast<std::size_t>(a - m_acrossFirst)];
            return slot < 0 ? nullptr : &values[slot];
        }
        if (!value)
            return nullptr;
        return m_byColumns ? value->GetCellValue(a, s) : value->GetCellValue(s, a);
    }

    // Gives the lines across the marks of their design lines, once for all
    // writes where the marks record that they have them (the marks are the
    // same for every line written).
    void MarkAcross() const
    {
        for (int a = m_acrossFirst; a <= m_acrossLast && a < m_destAcross; ++a)
            ResultCopyLineMarks(m_src, m_dest, !m_byColumns, a, a, m_marks ? &m_marks->acrossFrom : nullptr,
                                m_marks ? &m_marks->acrossMarks : nullptr);
        m_acrossMarked = m_marks != nullptr;
    }

    // The result cell at (dr, dc) made from the design cell at (r, c) as
    // the assignment and the write of its value (`held`) leave it.
    [[gnu::always_inline]] void WriteNew(const CCell& cell, CellValue* held, int r, int c, int dr, int dc) const
    {
        if (!cell.IsEffective()) {
            m_writer->Write(dr, dc, cell);
        } else if (cell.IsStore()) {
            char buffer[kFixedTextRoom];
            m_writer->Write(dr, dc, cell, ResultStoredText(held, buffer));
        } else {
            // SetCellValue's text: up to its first NUL, trimmed.
            std::string text = m_src->GetCellValue(r, c).c_str();
            FillTrimRight(text);
            m_writer->Write(dr, dc, cell, std::move(text));
        }
    }

    const CTable* m_src;
    CTable* m_dest;
    CTable::NewCellWriter* m_writer = nullptr;
    bool m_bCopies = false;
    bool m_byColumns = false;
    int m_destLines = 0;
    int m_destAcross = 0;
    int m_first = 0;
    int m_last = -1;
    int m_acrossFirst = 0;
    int m_acrossLast = -1;
    bool m_inPlace = false;
    mutable bool m_acrossMarked = false;
    ResultLineMarks* m_marks = nullptr;
    const CCell* m_srcCells = nullptr;
    CCell* m_destCells = nullptr;
    std::size_t m_srcCols = 0;
    std::size_t m_destCols = 0;
    // The slot of each cell of the rectangle in m_pLayout, line by line.
    const RegionCellLayout* m_pLayout = nullptr;
    std::vector<int> m_slots;
    std::size_t m_nAcross = 0;
};

}  // namespace

void ReportResult::CopyCellRegion(const CTable* src, CRect rect, RegionValue* value, CTable* dest, int destLine,
                                  int appended, int fillType)
{
    ResultRegionCopy(src, rect, dest, fillType).Write(value, destLine, appended);
}

void RegionValue::FillTable(CTable* result, int* line)
{
    if (!result || !line || !m_pRegion || !m_pRegion->GetDesignTable())
        return;
    // A group covers its region's band of the design.
    const CTable* const design = m_pRegion->GetDesignTable();
    const CRect band = m_pRegion->GetRegionRect();
    const int fillType = m_pRegion->GetFillType();
    const bool byColumns = fillType == 1;
    const std::map<int, FloatRegion*> starts = ResultChildStarts(*this, m_pRegion);
    const int appended = GetAppendedRowsOrCols();
    if (starts.empty() && appended == 0) {
        // Nothing nested and nothing stretched: the key block and the rest
        // of each line are copied alike, as the whole band (a list's row).
        ReportResult::CopyCellRegion(design, band, this, result, *line, 0, fillType);
        *line += m_pRegion->GetExtent();
        return;
    }
    const CRect keyBlock = ResultKeyBlock(design, band, fillType);
    ReportResult::CopyCellRegion(design, keyBlock, this, result, *line, appended, fillType);
    const int first = byColumns ? band.left : band.top;
    const int last = byColumns ? band.right : band.bottom;
    for (int i = first; i <= last; ++i) {
        auto found = starts.find(i);
        if (found == starts.end()) {
            const CRect rest = byColumns ? CRect(i, keyBlock.bottom + 1, i, band.bottom)
                                         : CRect(keyBlock.right + 1, i, band.right, i);
            ReportResult::CopyCellRegion(design, rest, this, result, *line, 0, fillType);
            ++*line;
            continue;
        }
        FloatRegion* child = found->second;
        const CRect rect = child->GetRegionRect();
        const CRect between = byColumns ? CRect(i, keyBlock.bottom + 1, rect.right, rect.top - 1)
                                        : CRect(keyBlock.right + 1, i, rect.left - 1, rect.bottom);
        ReportResult::CopyCellRegion(design, between, this, result, *line, GetRegionAppendedRowsOrCols(child),
                                     fillType);
        for (const auto& [key, group] : *GetChildGroups(child))
            group->FillTable(result, line);
        i = std::max(i, byColumns ? rect.right : rect.bottom);
    }
}

void RegionValueTree::FillTable(CTable* result, int* line)
{
    if (!result || !line || !m_pRegion)
        return;
    if (m_values->IsEmpty()) {
        ReportResult::CopyCellRegion(m_pRegion->GetDesignTable(), m_pRegion->GetRegionRect(), nullptr, result, *line,
                                     0, m_pRegion->GetFillType());
        *line += m_pRegion->GetExtent();
        return;
    }
    const CTable* design = m_pRegion->GetDesignTable();
    if (design && !m_pRegion->HasChildGroups()) {
        // No group holds nested groups: each writes its band as it is, one
        // after the other (a list's rows), through one copy.
        const ResultRegionCopy copy(design, m_pRegion->GetRegionRect(), result, m_pRegion->GetFillType(),
                                    &m_pRegion->GetCellLayout());
        const int extent = m_pRegion->GetExtent();
        for (const auto& [key, group] : *m_values) {
            copy.Write(group, *line, 0);
            *line += extent;
        }
        return;
    }
    for (const auto& [key, group] : *m_values)
        group->FillTable(result, line);
}
