/*
 * Builds a CTable from a book's table elements. Table checks the dimensions, creates the grid and
 * owns it until its end passes it to the root. Row and column handlers look up their line by Index
 * and remember it while open; Cell combines that line with its own Index to reach a CCell, and
 * Data passes collected text to the cell or to another text target. Each level checks the one
 * above it, so a refused table or line leaves its children nothing to write to. Cells look up
 * styles by ID, so the styles must be read before the tables.
 */
#include "table/xml/SAXBookTable.h"

#include <algorithm>

#include "platform/text/Format.h"
#include "table/Cell.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"
#include "table/xml/BookValues.h"
#include "table/xml/SAXZelkorBook.h"

namespace nsSAXZelkorBook {

ITextTarget::~ITextTarget() = default;

// --- Table -----------------------------------------------------------------------

Table::~Table() { delete m_pTable; }

int Table::onStartElement(IProperties& attributes)
{
    // A table still held here never reached its onEndElement, so it is freed before the pointer is
    // reused.
    delete m_pTable;
    m_pTable = nullptr;
    auto* root = dynamic_cast<ZelkorBook*>(getParentHandler());
    if (!root)
        return 0;
    const int rows = BookValues::Int(attributes, "RowCount", 0);
    const int cols = BookValues::Int(attributes, "ColCount", 0);
    const std::string id = BookValues::Text(attributes, "TableID");
    if (rows < 0 || rows > kMaxBookRows) {
        refuse(Format("表%s: 元素Table的属性RowCount超出范围", id.c_str()));
        return 0;
    }
    // The product is formed in 64 bits, as two counts that each pass their own limit could still
    // overflow an int when multiplied.
    if (cols < 0 || cols > kMaxBookCols || static_cast<long long>(rows) * cols > kMaxBookCells) {
        refuse(Format("表%s: 元素Table的属性ColCount超出范围", id.c_str()));
        return 0;
    }
    // The root is asked last, after the table's own limits hold, and before any memory is taken
    // for the grid.
    if (!root->TakeCells(static_cast<long long>(rows) * cols)) {
        refuse(Format("表%s: 元素Table的属性RowCount超出范围", id.c_str()));
        return 0;
    }
    m_pTable = new CTable(root->GetStyleManager(), id.c_str(), BookValues::Text(attributes, "TableName").c_str());
    // The grid gets its full size at once; the row, column and cell handlers only address lines
    // that exist and add none.
    m_pTable->OnNewTable(rows, cols, 0, 0);
    m_pTable->CreateRefTable();
    double scale = BookValues::Real(attributes, "ZoomScale", 1.0);
    // Written as a negated range so that NaN also falls back to 1.0. A scale of 100 is kept, 0 and
    // 250 become 1.0.
    if (!(scale > 0.0 && scale <= 100.0))
        scale = 1.0;
    m_pTable->SetWndXScale(scale);
    m_pTable->SetWndYScale(scale);
    return 1;
}

int Table::onEndElement()
{
    // PushTable takes the table over. Clearing the pointer afterwards keeps the destructor and the
    // next start from deleting a table that now belongs to the root.
    if (auto* root = dynamic_cast<ZelkorBook*>(getParentHandler()); root && m_pTable)
        root->PushTable(m_pTable);
    else
        delete m_pTable;
    m_pTable = nullptr;
    return 1;
}

void Table::setParameters(IProperties& parameters)
{
    if (!m_pTable)
        return;
    m_pTable->SetProperties(parameters);
    // The three attributes are written either way, so a missing parameter switches its attribute
    // off.
    m_pTable->SetAttribute(0x2, parameters.GetBool("NeedFill", false));
    m_pTable->SetAttribute(0x8, parameters.GetBool("SumTable", false));
    m_pTable->SetAttribute(0x800, parameters.GetBool("AutoCalc", false));
}

// --- Row and Col -------------------------------------------------------------------

int RowCol::onStartElement(IProperties& attributes)
{
    // Reset before any check, so that a refused line shows index -1 and no table, which Cell tests
    // before it writes.
    m_nIndex = -1;
    m_pTable = nullptr;
    auto* parent = dynamic_cast<Table*>(getParentHandler());
    CTable* table = parent ? parent->GetTable() : nullptr;
    if (!table)
        return 0;
    const bool row = IsRow();
    const int count = row ? table->GetInnerRowCount() : table->GetColumnCount();
    int index = -1;
    // Index is required: a missing one reads as -1 and is refused. With 5 lines, 0 to 4 are
    // accepted.
    if (!BookValues::ParseInt(BookValues::Text(attributes, "Index", "-1"), index) || index < 0 || index >= count)
        return 0;
    m_nIndex = index;
    m_pTable = table;

    ZmRC& rc = row ? table->GetRowArray().ElementAt(index) : table->GetColArray().ElementAt(index);
    rc.SetAttribute(ZmRC::RC_FLAG1, BookValues::Flag(attributes, "Flag1", false));
    rc.SetAttribute(ZmRC::RC_FLAG2, BookValues::Flag(attributes, "Flag2", false));
    rc.SetAttribute(ZmRC::RC_FLAG3, BookValues::Flag(attributes, "Flag3", false));
    rc.SetAttribute(ZmRC::RC_FLAG4, BookValues::Flag(attributes, "Flag4", false));
    // A negative size becomes 0 and one above kMaxBookLineSize is cut to it. Rows read Height and
    // columns Width.
    const int size = std::clamp(BookValues::Int(attributes, row ? "Height" : "Width", 0), 0, kMaxBookLineSize);
    const bool empty = BookValues::Flag(attributes, "Empty", false);
    const bool hidden = BookValues::Flag(attributes, "Hidden", false);
    const bool split = BookValues::Flag(attributes, "SplitPage", false);
    const bool join = BookValues::Flag(attributes, "JoinPage", false);
    if (row) {
        table->SetRowHeight(index, size);
        // Empty is only ever switched on, and only for a line not yet empty; the hidden, split and
        // join states below are written in both directions.
        if (empty && !table->IsEmptyRow(index))
            table->SetEmptyRow(index);
        table->SetRowHidden(index, hidden);
        table->SetRowSplitPage(index, split);
        table->SetRowJoinPage(index, join);
    } else {
        table->SetColWidth(index, size);
        if (empty && !table->IsEmptyCol(index))
            table->SetEmptyCol(index);
        table->SetColHidden(index, hidden);
        table->SetColSplitPage(index, split);
        table->SetColJoinPage(index, join);
    }
    return 1;
}

int RowCol::onEndElement()
{
    m_nIndex = -1;
    m_pTable = nullptr;
    return 1;
}

void RowCol::setParameters(IProperties& parameters)
{
    // Columns share this handler but have no such setting, so their parameters are ignored.
    if (m_pTable && m_nIndex >= 0 && IsRow())
        m_pTable->SetFloatTemplateRow(m_nIndex, parameters.GetBool("IsFloatTemplateRow", false));
}

// --- Cell --------------------------------------------------------------------------

int Cell::onStartElement(IProperties& attributes)
{
    m_pTable = nullptr;
    m_nRow = m_nCol = -1;
    auto* line = dynamic_cast<RowCol*>(getParentHandler());
    auto* tableHandler = dynamic_cast<Table*>(getParentHandler("Table"));
    CTable* table = tableHandler ? tableHandler->GetTable() : nullptr;
    // The line must belong to the very table found by name. A refused line has a null table and
    // fails here too.
    if (!line || !table || line->GetTable() != table || line->GetIndex() < 0)
        return 0;
    const int row = line->GetIndex();
    int col = -1;
    if (!BookValues::ParseInt(BookValues::Text(attributes, "Index", "-1"), col) || row >= table->GetInnerRowCount() ||
        col < 0 || col >= table->GetColumnCount())
        return 0;
    m_pTable = table;
    m_nRow = row;
    m_nCol = col;

    CCell& cell = table->GetCell(row, col);
    cell.SetName(BookValues::Text(attributes, "Name"));
    cell.SetDescription(BookValues::Text(attributes, "Description"));
    cell.SetDictName(BookValues::Text(attributes, "DictName"));
    cell.SetAttribute(CCell::ATTR_CONVERT, BookValues::Flag(attributes, "IsConvertPrecision", false));
    cell.SetAttribute(CCell::ATTR_SUM, BookValues::Flag(attributes, "IsSum", false));
    cell.SetAttribute(CCell::ATTR_STORE, BookValues::Flag(attributes, "IsStoreDB", false));
    cell.SetAttribute(CCell::ATTR_READONLY, BookValues::Flag(attributes, "ReadOnly", false));
    // The 16 stored bits go into the upper half of the attribute word: Flags 3 sets 0x30000. They
    // are only added, so 0 changes nothing.
    const std::uint32_t flags = static_cast<std::uint32_t>(BookValues::Int(attributes, "Flags", 0)) & 0xFFFF;
    if (flags)
        cell.SetAttribute(flags << 16, true);
    cell.SetDisplayType(BookValues::Int(attributes, "DictDisplayMode", 1));

    ZelkorTable::StyleManager* styles = table->GetStyleManager();
    const ZelkorTable::CellStyle* style = styles->Find(BookValues::StyleID(BookValues::Text(attributes, "StyleID")));
    // An unknown StyleID gives the cell a plain new style, so SetStyle is not called with the null
    // that Find returned.
    if (!style)
        style = styles->NewStyle(nullptr, -1);
    cell.SetStyle(style);

    const int across = BookValues::Int(attributes, "MergeAcross", 1);
    const int down = BookValues::Int(attributes, "MergeDown", 1);
    if (across > 1 || down > 1) {
        // Spans count the cell itself and the rectangle includes its last line: column 2 with
        // MergeAcross 3 ends at column 4, or at 3 if the table has 4 columns. A span below 1
        // counts as 1. The sum is formed in 64 bits because a huge span would overflow an int.
        const long long right = std::min<long long>(static_cast<long long>(col) + std::max(across, 1) - 1,
                                                    table->GetColumnCount() - 1);
        const long long bottom = std::min<long long>(static_cast<long long>(row) + std::max(down, 1) - 1,
                                                     table->GetInnerRowCount() - 1);
        // After the cut at the table's edge a single cell may be left, which needs no merged area.
        if (right > col || bottom > row)
            table->CreateMergedArea(CRect(col, row, static_cast<int>(right), static_cast<int>(bottom)));
    }
    return 1;
}

int Cell::onEndElement()
{
    m_pTable = nullptr;
    m_nRow = m_nCol = -1;
    return 1;
}

CCell* Cell::GetCell() const
{
    // The cell is looked up anew on each call from the indexes checked in onStartElement; once the
    // element has ended the result is null.
    return m_pTable ? &m_pTable->GetCell(m_nRow, m_nCol) : nullptr;
}

void Cell::setParameters(IProperties& parameters)
{
    CCell* cell = GetCell();
    if (!cell)
        return;
    const bool key = parameters.GetBool("KeyCell", false);
    cell->SetAttribute(CCell::ATTR_KEY, key);
    // The order is written for key cells only. A missing KeyOrder reads as -1 and is stored as
    // 65535.
    if (key)
        cell->SetKeyOrder(static_cast<std::uint16_t>(BookValues::Int(parameters, "KeyOrder", -1)));
}

// --- Data --------------------------------------------------------------------------

int Data::onStartElement(IProperties&)
{
    m_text.Reset();
    return 1;
}

int Data::onEndElement()
{
    // A Cell parent is tried first. If that cell was refused the text is dropped, and the other
    // branch is not tried.
    if (auto* cell = dynamic_cast<Cell*>(getParentHandler())) {
        if (CCell* c = cell->GetCell())
            c->SetText(m_text.TakeText());
    } else if (auto* target = dynamic_cast<ITextTarget*>(getParentHandler())) {
        target->setText(m_text.Text());
    }
    m_text.Reset();
    return 1;
}

// --- FreezePane ----------------------------------------------------------------------

int FreezePane::onStartElement(IProperties& attributes)
{
    auto* parent = dynamic_cast<Table*>(getParentHandler());
    CTable* table = parent ? parent->GetTable() : nullptr;
    if (!table)
        return 0;
    const int col = BookValues::Int(attributes, "Col", 0);
    const int row = BookValues::Int(attributes, "Row", 0);
    // Zero for both means that nothing is frozen.
    if (col == 0 && row == 0)
        return 0;
    const int toCol = BookValues::Int(attributes, "toCol", 1);
    const int toRow = BookValues::Int(attributes, "toRow", 1);
    const int cols = table->GetColumnCount();
    const int rows = table->GetInnerRowCount();
    // A frozen area outside the grid would lead the views astray.
    if (col < 0 || col > cols || row < 0 || row > rows || toCol < 0 || toCol >= cols || toRow < 0 || toRow >= rows)
        return 0;
    // The book counts from 1 and the grid from 0, hence the subtraction. toCol and toRow, taken
    // unreduced, name the first cell beyond the frozen area: Col 1, Row 1, toCol 2, toRow 3 freeze
    // columns 0 to 1 and rows 0 to 2, and scrolling and focus start at column 2, row 3.
    table->SetFreezePane(CRect(col - 1, row - 1, toCol - 1, toRow - 1));
    table->m_ScrollOrigin = CPoint(toCol, toRow);
    table->m_FocusCell = CPoint(toCol, toRow);
    table->EnableFreezeCell(true);
    return 0;
}

}  // namespace nsSAXZelkorBook
