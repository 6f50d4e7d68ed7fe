#pragma once

// The report table: a rectangular grid of cells with row and column
// descriptors, merged areas, row heights and column widths, a frozen head, a
// focus cell and a selection, and a property bag; with the services a table
// carries: its undo queue, its code dictionaries, its script engines, its
// data model and its listeners.
//
// Indexes are physical and 0-based; logical row and column numbers (labels,
// formulas, field names) are 1-based and count only rows and columns that
// are not empty. A CPoint names a cell as x = column, y = row; a CRect names
// a cell range with inclusive left/right columns and top/bottom rows.
//
// A table is bound when it is not in design mode and holds a model: its row
// count, values and float rows then come from the model, and the row-based
// operations first map a displayed row to its physical row (TableModel.h).
//
// Merged areas: the top-left cell (the owner) is effective and holds the
// area's size; every other cell of the area is covered and holds its offset
// from the owner. Areas never overlap; every operation keeps that so.
//
// Ownership: the table owns its cells, descriptors, property bag and undo
// queue; it holds a counted reference to the book's style manager and plain
// pointers to its model, dictionary factory, script-engine factory and
// listeners, which their creators free.
//
// Index errors of the table's arrays raise std::out_of_range.
//
// The members are implemented by topic: Table.cpp (construction, attributes,
// flags, sizes, undo), TableStructure.cpp (rows, columns and merges),
// TableBinding.cpp (model, values, float rows), TableEvents.cpp (listeners)
// and TableLabels.cpp (labels and logical addressing).

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/types/Geometry.h"
#include "platform/types/Variant.h"
#include "table/Cell.h"
#include "table/GrivaneExport.h"
#include "table/Properties.h"

class AffineTransform;
class CDC;
class CTablePrintSetup;
class CTablePrinter;
class IProperties;
class ZmRCArray;

namespace ZelkorTable {
class AxisOffsets;
class CellRendererFactory;
class CellStyle;
class Command;
class CommandQueue;
class DictionFactory;
class ScriptEngine;
class ScriptEngineFactory;
class StyleManager;
class TableEventListener;
class TableModel;
class TextWidthMemo;
} // namespace ZelkorTable

class GRIVANE_API CTable {
public:
    CTable(ZelkorTable::StyleManager* manager, const char* id, const char* name);
    virtual ~CTable();
    CTable(const CTable&) = delete;
    CTable& operator=(const CTable&) = delete;

    // --- Design operations (each fires its event) ---------------------------

    // Makes this table a copy of the source's design: texts, sizes, frozen
    // area, descriptors, cells (styles moved into this table's manager), mode,
    // dictionary and script factories, read-only flag and properties.
    virtual void Copy(const CTable* source);
    // `col` from 0 to the column count (the count appends); else nothing.
    virtual void InsertCol(long col);
    // `row` from 0 to the row count (the count appends); else nothing.
    virtual void InsertRow(long row);
    // Nothing outside the grid or when the table has a single column.
    virtual void DeleteCol(long col);
    // Nothing outside the grid or when the table has a single row.
    virtual void DeleteRow(long row);
    // A data field dropped on a cell (keys "expression", "label",
    // "dataType", "decimal", "textLen"): a stored effective cell takes the
    // expression and the field's type, decimals and length, any other cell
    // the label; one undo step "Drop". Nothing outside the grid or for a
    // null field. TableClipboard.cpp.
    virtual void OnDrop(int row, int col, IProperties* field);

    // --- Cells and values ---------------------------------------------------

    // The cell at the position (a bound table maps the row first); throws
    // std::out_of_range outside the grid.
    virtual CCell& GetCell(int row, int col);
    // The same, or null outside the grid.
    virtual const CCell* GetCellPtr(int row, int col) const;

    // --- Clipboard (TableClipboard.cpp) --------------------------------------
    // The selection travels in three formats at once: the table's own (a
    // one-table book, "KW_TABLE_V5.0"), RTF and tab-separated text.

    // Places the selection on the clipboard. Refuses (with its message) a
    // selection that cuts through a merged area and a clipboard that cannot
    // be opened or emptied. True when the data reached the clipboard.
    virtual bool EditCopy();
    // EditCopy, then, only when the data reached the clipboard, clears the
    // selection as EditClear does, as one undo step "剪切".
    virtual void EditCut();
    // Pastes the table format, or else the text, at the focus cell as one
    // undo step "粘贴"; what does not fit the table shows the paste message
    // and changes nothing.
    virtual void EditPaste();
    // Sets the owner of every position of the selection that is stored
    // (every one in design mode) to the empty text; one undo step "清除数据".
    virtual void EditClear();

protected:
    // With the clipboard open: 0 when it holds no book the reader accepts,
    // else 1 (pasted, or refused with the message).
    virtual int EditPasteFromInnerFormat();
    // With the clipboard open: 0 when it holds no text, else 1.
    virtual int EditPasteFromTextFormat();

public:
    virtual bool IsCellEditable(int row, int col) const;
    // Returns the row at which the value now stands.
    virtual int SetCellValue(int row, int col, const char* value);
    virtual int SetCellValue(int row, int col, Variant& value);
    virtual std::string GetCellValue(int row, int col) const;
    // The text to draw: the value, or a dictionary cell's item name.
    virtual std::string GetCellDisplayValue(int row, int col) const;
    // Forgets every value and audit mark, clears the undo queue, moves the
    // focus to the first stored cell and clears the data-modified flag.
    virtual void ClearDataArea();

    // --- Sizing --------------------------------------------------------------

    // rows + headRows rows and cols + headCols columns of new cells; the head
    // rows and columns are empty, the others stored. Returns 1.
    int OnNewTable(int rows, int cols, int headRows, int headCols);
    // Two head rows and one head column when withHeads, none otherwise.
    int OnNewTable(int rows, int cols, bool withHeads);

    // A new grid whose cells are made as they are first written, in row
    // order, for a table written whole (a query's result): each cell is
    // made once, while its memory is at hand, instead of being made new and
    // then overwritten. The writer sizes and marks the grid as
    // OnNewTable(rows, cols, headRows, headCols) does, with no cell made
    // yet; until Finish (or the writer's end) the table's cells must be
    // neither read nor changed but through the writer (its line sizes and
    // marks may be). Finish makes the cells not written as OnNewTable makes
    // them, so the table is then as OnNewTable and the same writes of its
    // cells would leave it.
    class GRIVANE_API NewCellWriter {
    public:
        NewCellWriter(CTable& table, int rows, int cols, int headRows, int headCols);
        NewCellWriter(const NewCellWriter&) = delete;
        NewCellWriter& operator=(const NewCellWriter&) = delete;
        ~NewCellWriter();

        // Makes the cell at the position a copy of `source` (as a cell
        // assignment copies it), the other forms holding `text` (moved in,
        // or copied from a view; a literal is moved in as a string) in place
        // of the source's text. Positions passed over in row order are made
        // as OnNewTable makes them. Null, and nothing made, for a position
        // outside the grid or already made.
        CCell* Write(int row, int col, const CCell& source)
        {
            return Reach(row, col) ? &m_table.m_cells.emplace_back(source) : nullptr;
        }
        CCell* Write(int row, int col, const CCell& source, std::string&& text)
        {
            return Reach(row, col) ? &m_table.m_cells.emplace_back(source, std::move(text)) : nullptr;
        }
        CCell* Write(int row, int col, const CCell& source, std::same_as<std::string_view> auto text)
        {
            return Reach(row, col) ? &m_table.m_cells.emplace_back(source, text) : nullptr;
        }
        void Finish();

    private:
        // Whether the cell at the position is the next to make, after making
        // the ones before it. A list's cells come one after the other: the
        // next position is told without a call.
        bool Reach(int row, int col)
        {
            if (!m_bFinished && row >= 0 && col >= 0 && row < m_table.m_nRowCount && col < m_table.m_nColCount
                && static_cast<std::size_t>(row) * static_cast<std::size_t>(m_table.m_nColCount)
                        + static_cast<std::size_t>(col)
                    == m_table.m_cells.size())
                return true;
            return ReachAfter(row, col);
        }
        bool ReachAfter(int row, int col);

        CTable& m_table;
        int m_nHeadRows;
        int m_nHeadCols;
        const ZelkorTable::CellStyle* m_pStyle;
        bool m_bFinished = false;
    };
    // Displayed rows: the model's when bound, else the grid's.
    int GetRowCount() const;
    int GetInnerRowCount() const { return m_nRowCount; }
    int GetColumnCount() const { return m_nColCount; }
    // The store's cells, physical row by row, GetInnerRowCount() rows of
    // GetColumnCount() cells (null when it holds none): what a plain CTable's
    // GetCellPtr finds when unbound, without its call.
    const CCell* GetCellStore() const { return m_cells.empty() ? nullptr : m_cells.data(); }

    // --- Identity and attributes ---------------------------------------------

    const std::string& GetTableID() const { return m_strTableID; }
    void SetTableID(const char* id) { m_strTableID = id ? id : ""; }
    const std::string& GetTableName() const { return m_strTableName; }
    void SetTableName(const char* name) { m_strTableName = name ? name : ""; }
    const std::string& GetTableShortName() const { return m_strShortName; }
    // ID, " :  " and name.
    std::string Merge() const;
    bool GetTableDataModified() const { return m_bDataModified; }
    void SetTableDataModified(bool modified) { m_bDataModified = modified; }
    double GetWndXScale() const { return m_dWndXScale; }
    void SetWndXScale(double scale) { m_dWndXScale = scale; }
    double GetWndYScale() const { return m_dWndYScale; }
    void SetWndYScale(double scale) { m_dWndYScale = scale; }
    bool GetDrag() const { return m_bDrag; }
    void SetDrag(bool drag) { m_bDrag = drag; }
    bool IsShowHiddenRowCol() const { return m_bShowHiddenRowCol; }
    void SetShowHiddenRowCol(bool show) { m_bShowHiddenRowCol = show; }
    // Table attribute bits: 0x1 cover table, 0x2 must fill, 0x8 sum table,
    // 0x800 automatic calculation.
    bool GetAttribute(unsigned long mask) const { return (m_nAttributes & mask) != 0; }
    void SetAttribute(unsigned long mask, bool on);
    bool IsFaceTable() const { return GetAttribute(0x1); }
    bool IsMustFillTable() const { return GetAttribute(0x2); }
    const Properties* GetProperties() const { return &m_properties; }
    // Empties the bag and copies every entry of the given one into it.
    void SetProperties(const IProperties& properties);
    ZelkorTable::StyleManager* GetStyleManager() const { return m_pStyleManager; }
    ZelkorTable::DictionFactory* GetDictionFactory() const { return m_pDictionFactory; }
    void SetDictionFactory(ZelkorTable::DictionFactory* factory) { m_pDictionFactory = factory; }
    // The description of the cell.
    std::string GetScalarName(int row, int col) const;

    // --- Drawing and printing services ----------------------------------------

    // The factory that draws the cells; owned. Setting another frees the old
    // one (unless it is the same object); null is kept and draws nothing.
    ZelkorTable::CellRendererFactory* GetCellRendererFactory() const { return m_pRendererFactory.get(); }
    void SetCellRendererFactory(ZelkorTable::CellRendererFactory* factory);
    // The print layout and the page printer (with its page setup and pager).
    CTablePrintSetup* GetPrintSetup() { return m_pPrintSetup.get(); }
    const CTablePrintSetup* GetPrintSetup() const { return m_pPrintSetup.get(); }
    CTablePrinter* GetTablePrinter() { return m_pPrinter.get(); }
    const CTablePrinter* GetTablePrinter() const { return m_pPrinter.get(); }
    // Runs the printer's page setup on the layout; a confirmed setup fires
    // the design event of kind 5.
    void OnPageSetup();

    // --- Geometry (table units, 1/360 inch; TableGeometry.cpp) -----------------

    // The x of the column's left edge (column clamped into the grid).
    int GetHDisOfCol(int col) const;
    int GetTotalWidth() const;
    // The y of the row's top edge (row clamped), float rows included.
    int GetVDisOfRow(int row) const;
    int GetTotalHeight() const;
    CRect GetRectOnCell(CPoint cell) const;
    // The rectangle of an inclusive cell range.
    CRect GetRectOnCells(CRect range) const;
    // The rectangle of the whole merged area holding the cell.
    CRect GetRectOnBox(CPoint cell) const;
    // The owner of the cell under the point (the last row or column beyond).
    CPoint CellAtPoint(CPoint point) const;
    // The ordered cell range covering the rectangle.
    CRect GetCellsOnRect(CRect& rect) const;
    // The first row (column) whose bottom (right) edge lies below (right of)
    // the coordinate; -1 when none.
    int AtWhichRow(int y) const;
    int AtWhichCol(int x) const;
    // The first row (column) whose bottom (right) edge lies within 14 units
    // of the point; -1 when none.
    int OnWhichRow(CPoint point) const;
    int OnWhichCol(CPoint point) const;
    // 40 more than the widest (highest) text of the column (row); 0 outside.
    int GetFitWidth(int col, CDC* dc) const;
    // The same width, each text measured through the memo.
    int GetFitWidth(int col, CDC* dc, ZelkorTable::TextWidthMemo& memo) const;
    int GetFitHeight(int row, CDC* dc) const;
    // Prints the cells of the range (ordered and cut to the grid) that the
    // context's clip reaches, moved by minus the offset and scaled; returns
    // the printed rectangle of the whole range.
    CRect PrintCells(CSize offset, const AffineTransform* transform, CRect range, CDC* dc) const;

    // --- Screen drawing (TableDrawing.cpp) --------------------------------------
    // Each subtracts the offset from table coordinates.

    // The cells of the range with the renderers of the factory (blank
    // without one), then, unless printing, the page lines as red dashes.
    void DrawGrid(CSize offset, CRect range, CDC* dc) const;
    // The selection's black frame with its fill handle, the selection
    // inverted except the focus cell.
    void DrawFrameOfFocusCell(CSize offset, CDC* dc) const;
    // The row and column headers of the range that the rectangle reaches.
    void DrawRule(CSize offset, CRect range, CRect rect, CDC* dc) const;

    // --- Undo queue ----------------------------------------------------------

    // Runs the command and hands it to the queue, which owns it from then on.
    void Execute(ZelkorTable::Command* command);
    // Sets the properties of the cells as CommandCellsProperty does, with no
    // step on the undo queue: for tables the program lays out itself, whose
    // layout is no edit of the user's.
    void SetCellsProperties(const CRect& cells, const IProperties& keys);
    bool CanUndo() const;
    bool CanRedo() const;
    void Undo();
    void Redo();
    void ClearCommandQueue();

    // --- Merges --------------------------------------------------------------

    // The owner of the cell's area, clamped to the grid.
    CPoint GetMappingBox(CPoint cell) const;
    // The area of the cell (clamped into the grid) as a range.
    CRect CellsOfCell(CPoint cell) const;
    // Every cell of the range and of each merged area that overlaps it; the
    // list is left unchanged for a range reaching outside the grid. A cell
    // may appear more than once.
    void GetInvolvedBoxes(CRect range, std::vector<CPoint>& cells) const;
    // Every cell of each area that starts at a listed cell becomes a plain
    // cell.
    void SplitInvolvedBoxes(const std::vector<CPoint>& cells);
    // Splits what touches the area, then merges it into one area owned by its
    // top-left cell. Nothing for an area outside the grid.
    void CreateMergedArea(CRect area);

    // --- Row and column flags ------------------------------------------------

    // False beyond the last row or column.
    bool IsEmptyRow(int row) const;
    bool IsEmptyCol(int col) const;
    // Toggle the empty state; the cells gain or lose the store bit. Nothing
    // beyond the descriptors. The second argument is not read.
    void SetEmptyRow(int row, int unused = 0);
    void SetEmptyCol(int col);
    bool IsRowHidden(int row) const;
    void SetRowHidden(int row, bool hidden);
    bool IsColHidden(int col) const;
    void SetColHidden(int col, bool hidden);
    bool IsRowSplitPage(int row) const;
    void SetRowSplitPage(int row, bool on);
    bool IsColSplitPage(int col) const;
    void SetColSplitPage(int col, bool on);
    bool IsRowJoinPage(int row) const;
    void SetRowJoinPage(int row, bool on);
    bool IsColJoinPage(int col) const;
    void SetColJoinPage(int col, bool on);
    void SetFloatTemplateRow(int row, bool on);
    // Clears the formula marks (run bits 0x4 and 0x8) of every cell.
    void ClearCellFormulaAttrs();

    // Sizes in table units (1/360 inch). A hidden row or column reports 0
    // unless `raw` is nonzero or hidden rows and columns are shown.
    int GetRowHeight(int row, int raw) const;
    void SetRowHeight(int row, int height);
    int GetColWidth(int col, int raw) const;
    void SetColWidth(int col, int width);

    // --- Frozen head, focus and selection ------------------------------------

    void SetFreezePane(CRect area) { m_FreezeArea = area; }
    // The frozen columns and rows (inclusive); all -1 when none was set.
    CRect GetFreezePane() const { return m_FreezeArea; }
    void EnableFreezeCell(bool on) { m_bHeadFreezed = on; }
    bool IsHeadFreezed() const { return m_bHeadFreezed; }
    // (left + 1, top + 1) of the frozen area while frozen, else (0, 0).
    CPoint GetFreezedCell() const;
    void FreezeTableHead();
    // Orders the selection and brings it into the grid.
    void ValidSelectedArea();
    // The first effective stored cell, column by column; (0, 0) when none.
    CPoint GetFirstStoreCell() const;

    // --- Binding (design mode, model, read-only) -----------------------------

    void SetDesignMode(bool design) { m_bDesignMode = design; }
    bool IsDesignMode() const { return m_bDesignMode; }
    // Keeps the pointer (not owned); a model receives the read-only flag.
    void SetTableModel(ZelkorTable::TableModel* model);
    ZelkorTable::TableModel* GetTableModel() const { return m_pModel; }
    // The own flag, or a model that refuses changes.
    bool IsReadOnly() const;
    void SetReadOnly(bool readOnly);
    // The model's row property (also in design mode); empty without a model.
    std::string GetRowProperty(int row, const char* name) const;

    // --- Float rows ----------------------------------------------------------

    bool IsFloatRow(int row) const;
    void FloatRowToPhyRow(int row, int& phyRow, int& floatIndex) const;
    int OriPhyRowToFloatRow(int phyRow) const;
    bool IsFloatTemplRow(int row) const;
    // A row that shows one of the model's records of a float area (its
    // float index above 0), which repeats the fields of the area's template.
    bool IsRecordFloatRow(int row) const;
    bool IsFloatTable() const;
    bool IsLastFloatRow(int row) const;
    // Undoable; fires the insert-row event. The first new row, or -1.
    int InsertFloatRow(int row, int count, int after);
    // Undoable, one row at a time; fires a delete-float-row event for each.
    // The last result that was not -1, or -1.
    int DeleteFloatRow(int row, int count);

    // --- Scripts -------------------------------------------------------------

    void SetScriptEngineFactory(ZelkorTable::ScriptEngineFactory* factory) { m_pScriptEngineFactory = factory; }
    ZelkorTable::ScriptEngineFactory* GetScriptEngineFactory() const { return m_pScriptEngineFactory; }
    ZelkorTable::ScriptEngine* GetDefaultScriptEngine() const;

    // --- Listeners and events ------------------------------------------------

    // Registers at most once; adding again moves the listener to the end.
    void AddEventListener(ZelkorTable::TableEventListener* listener);
    void RemoveEventListener(ZelkorTable::TableEventListener* listener);
    void ClearEventListener() { m_listeners.clear(); }
    void FireEventDeleteRow(int row);
    void FireEventInsertRow(int row);
    void FireEventDeleteCol(int col);
    void FireEventInsertCol(int col);
    void FireEventMiscTableDesign(int kind, int rowOrCol, CRect cells);
    void FireEventMiscTableDesign(int kind);
    void FireEventCellValueChanged(CPoint cell, const char* oldValue, const char* newValue);
    void FireEventDeleteFloatRow(int templateRow, int row, const std::vector<std::string>& values);

    // --- Labels and logical addressing ---------------------------------------

    void CreateRefTable();
    int GetMaxDataRow() const;
    int GetMaxDataCol() const;
    // 1-based physical position of logical number n; -1 when there is none.
    int LogicRowToPhyRow(int n) const;
    int LogicColToPhyCol(int n) const;
    // Logical number of the row (column) at 1-based position n; 0 for an
    // empty one. A bound table maps the displayed row n - 1 first.
    int PhyRowToLogicRow(int n) const;
    int PhyColToLogicCol(int n) const;

    static std::string ConvertColToColLabel(int n);
    // -1 for an empty text or one holding anything but letters.
    static int ConvertColLabelToCol(const char* label);
    static std::string ConvertRowColToLabel(int row, int col);
    // Letters and digits ("B12"), letters alone (a column), or "#" and digits
    // (a row). Row and column are -1 where a part is missing, and both are -1
    // when the text is no label.
    static bool ConvertLabelToRowCol(const char* label, int* row, int* col);
    // `message` always receives the rule text.
    static bool IsValidTableID(const std::string& id, std::string& message);

    std::string GetCellLabel(int row, int col) const;
    // Empty for a cell that is not effective and stored; otherwise its name,
    // else its label, else "FLD<row>_<column>" (1-based physical), upper-case.
    std::string GetCellDBFieldName(int row, int col) const;
    bool GetCellByFieldName(const char* name, int& row, int& col) const;
    CRect GetDataAreaRect() const;
    void GetDataAreaRect(CRect& area) const { area = GetDataAreaRect(); }
    bool GetFormulaLogicRowArea(int n, CRect& area) const;

    // --- State shared with the grid windows ----------------------------------

    // The row and column descriptors, for callers that read their orders and
    // areas or mark a row as a float template directly.
    ZmRCArray& GetRowArray() { return *m_pRows; }
    const ZmRCArray& GetRowArray() const { return *m_pRows; }
    ZmRCArray& GetColArray() { return *m_pCols; }
    const ZmRCArray& GetColArray() const { return *m_pCols; }

    // The current cell (kept on the owner of its merged area).
    CPoint m_FocusCell{0, 0};
    // The selected range.
    CRect m_SelectedRange{0, 0, 0, 0};
    // First column and row of the scrolling area.
    CPoint m_ScrollOrigin{0, 0};
    // Columns and rows held fixed while the rest scrolls; -1 each when none.
    CRect m_FreezeArea{-1, -1, -1, -1};
    // The header bands left of and above the cells, in table units.
    int m_nRowHeaderWidth = 120;
    int m_nColHeaderHeight = 85;

protected:
    bool IsBound() const { return !m_bDesignMode && m_pModel != nullptr; }
    // The physical row of a displayed row (the row itself when unbound).
    int MapRow(int row) const;
    // The cell of the store, physical position; throws outside the grid.
    CCell& PhyCell(int row, int col);
    const CCell& PhyCell(int row, int col) const;
    ZmRCArray& RowArray() const { return *m_pRows; }
    ZmRCArray& ColArray() const { return *m_pCols; }

private:
    CCell NewCell() const;
    // Sizes and marks a new grid as OnNewTable does (the counts made at
    // least 0), without making its cells; the style of its new cells.
    const ZelkorTable::CellStyle* MakeNewGrid(int& rows, int& cols, int& headRows, int& headCols);
    // Makes new cells, as OnNewTable makes them, up to the first `count`.
    void AppendNewCells(std::size_t count, int headRows, int headCols, const ZelkorTable::CellStyle* style);
    // The page-line steps of the row and column operations.
    void ShiftPageLinesForInsertRow(int row);
    void ShiftPageLinesForDeleteRow(int row);
    void ShiftPageLinesForInsertCol(int col);
    void ShiftPageLinesForDeleteCol(int col);
    bool ColTakesRoom(int col) const;
    bool RowTakesRoom(int row) const;
    void SetArea(CPoint owner, CSize size);
    void ClampSelectionToRows();
    // The selection ordered, or false when it reaches outside the grid.
    bool ClipboardRange(CRect& range) const;
    void ClearRange(const CRect& range, const char* name);
    // The paste target at the focus cell; false (after the paste message)
    // when it does not fit the table.
    bool PasteTarget(long long rows, long long cols, CRect& target) const;
    // The running offsets of the rows (null for a bound table, whose rows
    // come from its model) and of the columns (TableGeometry.cpp); the sizes'
    // setters and the structural edits drop them.
    const ZelkorTable::AxisOffsets* RowOffsets() const;
    const ZelkorTable::AxisOffsets& ColOffsets() const;
    void InvalidateGeometryCache();

    std::string m_strTableID;
    std::string m_strTableName;
    bool m_bDataModified = false;
    std::string m_strSpare;
    ZelkorTable::DictionFactory* m_pDictionFactory = nullptr;
    ZelkorTable::ScriptEngineFactory* m_pScriptEngineFactory = nullptr;
    std::unique_ptr<ZelkorTable::CommandQueue> m_pCommandQueue;
    std::vector<ZelkorTable::TableEventListener*> m_listeners;
    bool m_bDesignMode = false;
    bool m_bReadOnly = false;
    double m_dWndXScale = 1.0;
    double m_dWndYScale = 1.0;
    std::uint32_t m_nAttributes = 0;
    bool m_bShowHiddenRowCol = true;
    Properties m_properties;
    int m_nRowCount = 0;
    int m_nColCount = 0;
    std::vector<CCell> m_cells;
    bool m_bHeadFreezed = false;
    std::vector<std::uint32_t> m_colWidths;
    std::vector<std::uint32_t> m_rowHeights;
    ZelkorTable::TableModel* m_pModel = nullptr;
    ZelkorTable::StyleManager* m_pStyleManager;
    bool m_bDrag = false;
    std::string m_strShortName;
    std::unique_ptr<ZmRCArray> m_pRows;
    std::unique_ptr<ZmRCArray> m_pCols;
    std::unique_ptr<ZelkorTable::CellRendererFactory> m_pRendererFactory;
    std::unique_ptr<CTablePrintSetup> m_pPrintSetup;
    std::unique_ptr<CTablePrinter> m_pPrinter;
    std::unique_ptr<ZelkorTable::AxisOffsets> m_pRowOffsets;
    std::unique_ptr<ZelkorTable::AxisOffsets> m_pColOffsets;
    // Whether a row is a float template, for the row descriptors' revision
    // it was found for (every edit command asks).
    mutable std::uint64_t m_nFloatRevision = 0;
    mutable bool m_bFloatTable = false;
};
