/*
 * Holds a grid of cells with its row and column descriptors, sizes, print setup and undo queue.
 * MakeNewGrid sets the counts and empties the cells, and AppendNewCells then fills them row by
 * row, in one go from OnNewTable or in steps through NewCellWriter. Cells lie in one vector by
 * physical position; a bound table takes its row count from the model, so displayed rows are
 * mapped to physical ones before heights and marks are read. Styles belong to a counted
 * StyleManager, which must outlive the cells.
 */
#include "table/Table.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "table/AxisOffsets.h"
#include "table/CellRenderer.h"
#include "table/Command.h"
#include "table/CommandCellsProperty.h"
#include "table/CommandQueue.h"
#include "table/StyleManager.h"
#include "table/TableDefaults.h"
#include "table/TableModel.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"
#include "table/print/PageSetup.h"
#include "table/print/TablePrintSetup.h"
#include "table/print/TablePrinter.h"

using namespace ZelkorTable;

// The manager may be null and is shared by counting; the other parts are made here and owned by
// the table. The print setup and the printer are given the table's address, so neither may outlive
// it.
CTable::CTable(StyleManager* manager, const char* id, const char* name)
    : m_strTableID(id ? id : ""),
      m_strTableName(name ? name : ""),
      m_pCommandQueue(std::make_unique<CommandQueue>()),
      m_pStyleManager(manager),
      m_pRows(std::make_unique<ZmRCArray>()),
      m_pCols(std::make_unique<ZmRCArray>()),
      m_pRendererFactory(std::make_unique<DefaultCellRendererFactory>()),
      m_pPrintSetup(std::make_unique<CTablePrintSetup>()),
      m_pPrinter(std::make_unique<CTablePrinter>()),
      m_pRowOffsets(std::make_unique<AxisOffsets>()),
      m_pColOffsets(std::make_unique<AxisOffsets>())
{
    if (m_pStyleManager)
        m_pStyleManager->AddRef();
    m_pPrintSetup->SetOwnerTable(this);
    m_pPrinter->SetTable(this);
}

CTable::~CTable()
{
    m_listeners.clear();
    m_pPrinter.reset();
    // The layout's objects and commands may refer to the table: gone before it.
    m_pPrintSetup.reset();
    m_pRendererFactory.reset();
    // The queue goes first: its commands may still refer to cells and styles.
    m_pCommandQueue.reset();
    // Cells only point to styles. Release may delete the manager and its styles with it, so the
    // cells go first.
    m_cells.clear();
    if (m_pStyleManager)
        m_pStyleManager->Release();
}

CCell CTable::NewCell() const
{
    CCell cell;
    if (m_pStyleManager)
        cell.SetStyle(m_pStyleManager->NewStyle(nullptr, -1));
    return cell;
}

// Checked against the physical counts, not the model's rows. Cells lie row after row: in a grid of
// 5 columns, row 2, column 3 is cell 2 * 5 + 3 = 13.
CCell& CTable::PhyCell(int row, int col)
{
    if (row < 0 || row >= m_nRowCount || col < 0 || col >= m_nColCount)
        throw std::out_of_range("CTable: cell position outside the grid");
    return m_cells[static_cast<std::size_t>(row) * m_nColCount + col];
}

const CCell& CTable::PhyCell(int row, int col) const
{
    return const_cast<CTable*>(this)->PhyCell(row, col);
}

// --- Sizing -------------------------------------------------------------------

const CellStyle* CTable::MakeNewGrid(int& rows, int& cols, int& headRows, int& headCols)
{
    // Written back through the references, because the callers go on to use the head counts as
    // unsigned sizes: a -1 left in headRows would become huge and no row would count as data.
    rows = std::max(rows, 0);
    cols = std::max(cols, 0);
    headRows = std::max(headRows, 0);
    headCols = std::max(headCols, 0);

    m_nRowCount = rows + headRows;
    m_nColCount = cols + headCols;
    m_FreezeArea = CRect(-1, -1, -1, -1);
    m_colWidths.assign(static_cast<std::size_t>(m_nColCount), NEW_COLUMN_WIDTH);
    m_rowHeights.assign(static_cast<std::size_t>(m_nRowCount), NEW_ROW_HEIGHT);
    InvalidateGeometryCache();
    // A new grid: no hidden, float or page mark survives from the old one.
    *m_pRows = ZmRCArray();
    *m_pCols = ZmRCArray();
    m_pRows->Init(m_nRowCount, headRows);
    m_pCols->Init(m_nColCount, headCols);

    m_cells.clear();
    // Room for the whole grid at once, so filling it step by step neither reallocates nor moves
    // cells already made.
    m_cells.reserve(static_cast<std::size_t>(m_nRowCount) * static_cast<std::size_t>(m_nColCount));
    // What NewCell() holds, without copying its empty texts: a result table
    // makes tens of thousands.
    return NewCell().GetStyle();
}

// The count is the size to reach, not the number to add, so a count already reached does nothing.
// The fill goes on from where the cells end: with 5 columns and 13 cells made, it starts at row 2,
// column 3. With 2 head rows and 1 head column, the first stored cell is row 2, column 1.
void CTable::AppendNewCells(std::size_t count, int headRows, int headCols, const CellStyle* style)
{
    // The heads' plain cells and the data area's stored ones, row by row.
    const std::size_t cols = static_cast<std::size_t>(m_nColCount);
    if (cols == 0)
        return;
    const std::size_t dataCol = std::min(static_cast<std::size_t>(headCols), cols);
    std::size_t row = m_cells.size() / cols;
    std::size_t col = m_cells.size() % cols;
    while (m_cells.size() < count) {
        CCell& cell = m_cells.emplace_back();
        cell.m_pStyle = style;
        if (row >= static_cast<std::size_t>(headRows) && col >= dataCol)
            cell.m_nAttributes |= CCell::ATTR_STORE;
        if (++col == cols) {
            col = 0;
            ++row;
        }
    }
}

int CTable::OnNewTable(int rows, int cols, int headRows, int headCols)
{
    const CellStyle* style = MakeNewGrid(rows, cols, headRows, headCols);
    AppendNewCells(static_cast<std::size_t>(m_nRowCount) * static_cast<std::size_t>(m_nColCount), headRows, headCols,
                   style);
    return 1;
}

// MakeNewGrid raises negative counts to 0 in these parameters, so the heads are stored only in the
// body, after it has run.
CTable::NewCellWriter::NewCellWriter(CTable& table, int rows, int cols, int headRows, int headCols)
    : m_table(table), m_pStyle(table.MakeNewGrid(rows, cols, headRows, headCols))
{
    m_nHeadRows = headRows;
    m_nHeadCols = headCols;
}

CTable::NewCellWriter::~NewCellWriter()
{
    Finish();
}

// Fills the gap with plain cells until the asked cell is the next to be made, and returns true;
// that cell itself is not made here. With 5 columns and 3 cells made, row 1, column 2 is index 7,
// so cells 3 to 6 are filled in. The writer only goes forward: a position already made, one
// outside the grid, or a call after Finish gives false.
bool CTable::NewCellWriter::ReachAfter(int row, int col)
{
    if (m_bFinished || row < 0 || col < 0 || row >= m_table.m_nRowCount || col >= m_table.m_nColCount)
        return false;
    const std::size_t index = static_cast<std::size_t>(row) * static_cast<std::size_t>(m_table.m_nColCount) + col;
    if (index < m_table.m_cells.size())
        return false;
    if (index > m_table.m_cells.size())
        m_table.AppendNewCells(index, m_nHeadRows, m_nHeadCols, m_pStyle);
    return true;
}

// Fills whatever the writer did not reach, so the grid is complete even when reading stops early.
// The flag makes the destructor's call do nothing after an explicit one.
void CTable::NewCellWriter::Finish()
{
    if (m_bFinished)
        return;
    m_table.AppendNewCells(static_cast<std::size_t>(m_table.m_nRowCount) * static_cast<std::size_t>(m_table.m_nColCount),
                           m_nHeadRows, m_nHeadCols, m_pStyle);
    m_bFinished = true;
}

int CTable::OnNewTable(int rows, int cols, bool withHeads)
{
    return withHeads ? OnNewTable(rows, cols, 2, 1) : OnNewTable(rows, cols, 0, 0);
}

// A bound table shows the model's rows, whose number can differ from m_nRowCount, so loops over
// PhyCell must use m_nRowCount instead.
int CTable::GetRowCount() const
{
    return IsBound() ? m_pModel->GetRowCount() : m_nRowCount;
}

// --- Identity and attributes ----------------------------------------------------

std::string CTable::Merge() const
{
    return m_strTableID + " :  " + m_strTableName;
}

void CTable::SetAttribute(unsigned long mask, bool on)
{
    if (on)
        m_nAttributes |= static_cast<std::uint32_t>(mask);
    else
        m_nAttributes &= ~static_cast<std::uint32_t>(mask);
}

void CTable::SetProperties(const IProperties& properties)
{
    // RemoveAll would empty the source before it was copied.
    if (&properties == &m_properties)
        return;
    m_properties.RemoveAll();
    properties.CopyTo(&m_properties);
}

std::string CTable::GetScalarName(int row, int col) const
{
    const CCell* cell = GetCellPtr(row, col);
    return cell ? cell->GetDescription() : std::string();
}

// --- Copy -------------------------------------------------------------------------

void CTable::Copy(const CTable* source)
{
    // Copying from itself would overwrite the cells below before they were read.
    if (!source || source == this)
        return;

    // The undo queue, listeners, renderer factory, focus and selection are not copied: the table
    // keeps its own.
    m_strTableID = source->m_strTableID;
    m_strTableName = source->m_strTableName;
    // The physical design is copied: a bound source's displayed rows would
    // not match its descriptors and heights.
    m_nRowCount = source->m_nRowCount;
    m_nColCount = source->m_nColCount;
    m_FreezeArea = source->m_FreezeArea;
    m_ScrollOrigin = source->m_ScrollOrigin;
    m_bHeadFreezed = source->m_bHeadFreezed;
    m_strSpare = source->m_strSpare;
    m_colWidths = source->m_colWidths;
    m_rowHeights = source->m_rowHeights;
    InvalidateGeometryCache();
    m_dWndXScale = source->m_dWndXScale;
    m_dWndYScale = source->m_dWndYScale;
    *m_pRows = *source->m_pRows;
    *m_pCols = *source->m_pCols;

    m_cells.assign(source->m_cells.size(), NewCell());
    // The style of a source cell is owned by the source's manager, which may not be this table's,
    // so cells are not simply assigned.
    for (std::size_t i = 0; i < m_cells.size(); ++i)
        CopyCellWithStyle(m_cells[i], m_pStyleManager, source->m_cells[i], source->m_pStyleManager);

    *m_pPrintSetup = *source->m_pPrintSetup;
    m_pPrinter->GetPageSetup() = source->m_pPrinter->GetPageSetup();

    m_bDesignMode = source->m_bDesignMode;
    m_pDictionFactory = source->m_pDictionFactory;
    m_pScriptEngineFactory = source->m_pScriptEngineFactory;
    SetReadOnly(source->IsReadOnly());
    SetProperties(source->m_properties);
}

// --- Drawing and printing services ---------------------------------------------------

void CTable::SetCellRendererFactory(CellRendererFactory* factory)
{
    // The table owns the factory. Resetting to the same pointer would delete it and leave the
    // table holding a dead one.
    if (factory == m_pRendererFactory.get())
        return;
    m_pRendererFactory.reset(factory);
}

void CTable::OnPageSetup()
{
    if (m_pPrinter->GetPageSetup().DoPageSetup(m_pPrintSetup.get()))
        FireEventMiscTableDesign(5);
}

void CTable::ShiftPageLinesForInsertRow(int row) { m_pPrintSetup->InsertRowForPageLine(row); }
void CTable::ShiftPageLinesForDeleteRow(int row) { m_pPrintSetup->DeleteRowForPageLine(row); }
void CTable::ShiftPageLinesForInsertCol(int col) { m_pPrintSetup->InsertColForPageLine(col); }
void CTable::ShiftPageLinesForDeleteCol(int col) { m_pPrintSetup->DeleteColForPageLine(col); }

// --- Undo queue -------------------------------------------------------------------

void CTable::Execute(Command* command)
{
    if (!command)
        return;
    // Owned from here on, also when the command throws.
    std::unique_ptr<Command> owned(command);
    // Run first and queued after: a command that throws is freed here and never reaches the undo
    // queue.
    owned->Execute();
    m_pCommandQueue->Add(owned.release());
}

void CTable::SetCellsProperties(const CRect& cells, const IProperties& keys)
{
    // Run directly rather than through Execute(Command*), so this call adds nothing to the undo
    // queue.
    ZelkorTable::CommandCellsProperty(this, cells, keys, nullptr).Execute();
}

bool CTable::CanUndo() const
{
    return m_pCommandQueue->CanUndo() != 0;
}

bool CTable::CanRedo() const
{
    return m_pCommandQueue->CanRedo() != 0;
}

void CTable::Undo()
{
    if (CanUndo())
        m_pCommandQueue->Undo();
}

void CTable::Redo()
{
    if (CanRedo())
        m_pCommandQueue->Redo();
}

void CTable::ClearCommandQueue()
{
    m_pCommandQueue->Clear();
}

// --- Row and column flags -------------------------------------------------------------

namespace {

using TableLineMark = std::uint32_t (ZmRC::*)() const;

// A row's mark, read on its physical row; a row that a float row adds
// (float index above 0) has none.
bool TableRowMark(const CTable& table, int row, TableLineMark mark)
{
    int phy = row, floatIndex = 0;
    table.FloatRowToPhyRow(row, phy, floatIndex);
    if (floatIndex > 0)
        return false;
    return (table.GetRowArray().GetAt(phy).*mark)() != 0;
}

// A column's mark; none beyond the descriptors.
bool TableColMark(const ZmRCArray& cols, int col, TableLineMark mark)
{
    if (col < 0 || col >= cols.GetSize())
        return false;
    return (cols.GetAt(col).*mark)() != 0;
}

} // namespace

bool CTable::IsEmptyRow(int row) const
{
    const int phy = MapRow(row);
    if (phy >= RowArray().GetSize())
        return false;
    return RowArray().GetAt(phy).IsEmpty() != 0;
}

bool CTable::IsEmptyCol(int col) const
{
    return TableColMark(ColArray(), col, &ZmRC::IsEmpty);
}

// Takes a physical row and ignores one without a descriptor. A cell stores only where neither its
// row nor its column is empty: after row 4 stops being empty, its cell in an empty column 2 still
// does not store.
void CTable::SetEmptyRow(int row, int)
{
    if (row < 0 || row >= RowArray().GetSize())
        return;
    RowArray().SetEmpty(row);
    const bool empty = RowArray().GetAt(row).IsEmpty() != 0;
    if (row >= m_nRowCount)
        return;
    for (int col = 0; col < m_nColCount; ++col) {
        if (empty)
            PhyCell(row, col).SetAttribute(CCell::ATTR_STORE, false);
        else if (!IsEmptyCol(col))
            PhyCell(row, col).SetAttribute(CCell::ATTR_STORE, true);
    }
}

void CTable::SetEmptyCol(int col)
{
    if (col < 0 || col >= ColArray().GetSize())
        return;
    ColArray().SetEmpty(col);
    const bool empty = ColArray().GetAt(col).IsEmpty() != 0;
    if (col >= m_nColCount)
        return;
    for (int row = 0; row < m_nRowCount; ++row) {
        // The other branch looks at the physical row's descriptor itself, since IsEmptyRow would
        // map the number as a displayed row.
        if (empty)
            PhyCell(row, col).SetAttribute(CCell::ATTR_STORE, false);
        else if (!(row < RowArray().GetSize() && RowArray().GetAt(row).IsEmpty()))
            PhyCell(row, col).SetAttribute(CCell::ATTR_STORE, true);
    }
}

bool CTable::IsRowHidden(int row) const
{
    return TableRowMark(*this, row, &ZmRC::IsHide);
}

// Row marks are kept on the physical row, so a displayed row number is mapped first; columns have
// no such mapping.
void CTable::SetRowHidden(int row, bool hidden)
{
    RowArray().ElementAt(MapRow(row)).SetHide(hidden);
}

bool CTable::IsColHidden(int col) const
{
    return TableColMark(ColArray(), col, &ZmRC::IsHide);
}

void CTable::SetColHidden(int col, bool hidden)
{
    ColArray().ElementAt(col).SetHide(hidden);
}

bool CTable::IsRowSplitPage(int row) const
{
    return TableRowMark(*this, row, &ZmRC::IsSplitPage);
}

void CTable::SetRowSplitPage(int row, bool on)
{
    RowArray().ElementAt(MapRow(row)).SetSplitPage(on);
}

bool CTable::IsColSplitPage(int col) const
{
    return TableColMark(ColArray(), col, &ZmRC::IsSplitPage);
}

void CTable::SetColSplitPage(int col, bool on)
{
    ColArray().ElementAt(col).SetSplitPage(on);
}

bool CTable::IsRowJoinPage(int row) const
{
    return TableRowMark(*this, row, &ZmRC::IsJoinPage);
}

void CTable::SetRowJoinPage(int row, bool on)
{
    RowArray().ElementAt(MapRow(row)).SetJoinPage(on);
}

bool CTable::IsColJoinPage(int col) const
{
    return TableColMark(ColArray(), col, &ZmRC::IsJoinPage);
}

void CTable::SetColJoinPage(int col, bool on)
{
    ColArray().ElementAt(col).SetJoinPage(on);
}

// Unlike the row setters above, this uses the number as it is, without MapRow, so it must be a
// physical row.
void CTable::SetFloatTemplateRow(int row, bool on)
{
    RowArray().ElementAt(row).SetAttribute(ZmRC::RC_FLOAT_TEMPL, on);
}

void CTable::ClearCellFormulaAttrs()
{
    const int rows = GetRowCount();
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < m_nColCount; ++col)
            GetCell(row, col).SetRunAttribute(CCell::RUN_FORMULA | CCell::RUN_FORMULA2, false);
    }
}

// --- Sizes ------------------------------------------------------------------------------

int CTable::GetRowHeight(int row, int raw) const
{
    // A hidden row of height 20 gives 0, but 20 when raw is set or hidden rows are being shown.
    if (!raw && !m_bShowHiddenRowCol && IsRowHidden(row))
        return 0;
    return static_cast<int>(m_rowHeights.at(static_cast<std::size_t>(MapRow(row))));
}

void CTable::SetRowHeight(int row, int height)
{
    m_rowHeights.at(static_cast<std::size_t>(MapRow(row))) = static_cast<std::uint32_t>(height);
    InvalidateGeometryCache();
}

int CTable::GetColWidth(int col, int raw) const
{
    if (col < 0)
        throw std::out_of_range("CTable: column outside the grid");
    if (!raw && !m_bShowHiddenRowCol && IsColHidden(col))
        return 0;
    return static_cast<int>(m_colWidths.at(static_cast<std::size_t>(col)));
}

void CTable::SetColWidth(int col, int width)
{
    if (col < 0)
        throw std::out_of_range("CTable: column outside the grid");
    m_colWidths.at(static_cast<std::size_t>(col)) = static_cast<std::uint32_t>(width);
    InvalidateGeometryCache();
}

// --- Frozen head, focus and selection -----------------------------------------------------

CPoint CTable::GetFreezedCell() const
{
    if (!m_bHeadFreezed)
        return CPoint(0, 0);
    return CPoint(m_FreezeArea.left + 1, m_FreezeArea.top + 1);
}

void CTable::FreezeTableHead()
{
    // Each call switches between the two states. With the origin at column 0, row 0 and the focus
    // at column 2, row 3, freezing takes columns 0 to 1 and rows 0 to 2, and scrolling starts at
    // column 2, row 3; the next call puts the origin back to 0, 0.
    if (m_bHeadFreezed) {
        // The area's corner is the origin from before the freeze, so it is read before the area is
        // reset.
        m_ScrollOrigin = CPoint(std::max(m_FreezeArea.left, 0), std::max(m_FreezeArea.top, 0));
        m_FreezeArea = CRect(-1, -1, -1, -1);
    } else {
        // A focus in the origin's column (or row) still freezes the rows
        // above it (or the columns left of it) alone.
        const bool before = m_FocusCell.x < m_ScrollOrigin.x || m_FocusCell.y < m_ScrollOrigin.y;
        // Leaves before the flag is flipped, so the table is not marked frozen without an area.
        if (before || m_FocusCell == m_ScrollOrigin)
            return;
        m_FreezeArea = CRect(m_ScrollOrigin.x, m_ScrollOrigin.y, m_FocusCell.x - 1, m_FocusCell.y - 1);
        m_ScrollOrigin = m_FocusCell;
    }
    m_bHeadFreezed = !m_bHeadFreezed;
    // The inner max keeps the upper bound at 0 for an empty grid, as std::clamp needs bounds that
    // are not reversed.
    m_ScrollOrigin.x = std::clamp(m_ScrollOrigin.x, 0, std::max(m_nColCount - 1, 0));
    m_ScrollOrigin.y = std::clamp(m_ScrollOrigin.y, 0, std::max(GetRowCount() - 1, 0));
}

void CTable::ValidSelectedArea()
{
    CRect& sel = m_SelectedRange;
    sel.NormalizeRect();
    sel.left = std::max(sel.left, 0);
    sel.top = std::max(sel.top, 0);
    sel.right = std::max(sel.right, 0);
    sel.bottom = std::max(sel.bottom, 0);
    const int lastCol = std::max(m_nColCount - 1, 0);
    const int rows = GetRowCount();
    if (sel.left >= m_nColCount)
        sel.left = lastCol;
    if (sel.right >= m_nColCount)
        sel.right = lastCol;
    if (sel.top >= rows)
        sel.top = 0;
    if (sel.bottom >= rows)
        sel.bottom = std::max(rows - 1, 0);
}

// Goes down each column before the next, so column 1, row 5 is found before column 2, row 0. The
// answer 0, 0 also stands for nothing found, and a caller cannot tell the two apart by it.
CPoint CTable::GetFirstStoreCell() const
{
    const int rows = GetRowCount();
    for (int col = 0; col < m_nColCount; ++col) {
        for (int row = 0; row < rows; ++row) {
            const CCell* cell = GetCellPtr(row, col);
            if (cell && cell->IsEffective() && cell->IsStore())
                return CPoint(col, row);
        }
    }
    return CPoint(0, 0);
}
