#pragma once

// The events a table fires to its listeners (TableEventListener.h). Each names
// the table and what changed; rows are displayed rows of a bound table, all
// indexes 0-based, except EventDelFloatRow's template row, which is the
// logical (1-based) number of the deleted row's float template row. An event
// lives on the firing table's stack: a listener must not keep a pointer to it.

#include <string>
#include <vector>

#include "platform/types/Geometry.h"
#include "table/GrivaneExport.h"

class CTable;

namespace ZelkorTable {

class GRIVANE_API TableEvent {
public:
    explicit TableEvent(CTable* table) : m_pTable(table) {}
    virtual ~TableEvent() = default;
    TableEvent(const TableEvent&) = default;
    TableEvent& operator=(const TableEvent&) = default;

    CTable* GetTable() const { return m_pTable; }

private:
    CTable* m_pTable;
};

class GRIVANE_API EventDeleteRow : public TableEvent {
public:
    EventDeleteRow(CTable* table, int row) : TableEvent(table), m_nRow(row) {}
    int GetRow() const { return m_nRow; }

private:
    int m_nRow;
};

class GRIVANE_API EventInsertRow : public TableEvent {
public:
    EventInsertRow(CTable* table, int row) : TableEvent(table), m_nRow(row) {}
    int GetRow() const { return m_nRow; }

private:
    int m_nRow;
};

class GRIVANE_API EventDeleteCol : public TableEvent {
public:
    EventDeleteCol(CTable* table, int col) : TableEvent(table), m_nCol(col) {}
    int GetCol() const { return m_nCol; }

private:
    int m_nCol;
};

class GRIVANE_API EventInsertCol : public TableEvent {
public:
    EventInsertCol(CTable* table, int col) : TableEvent(table), m_nCol(col) {}
    int GetCol() const { return m_nCol; }

private:
    int m_nCol;
};

// A change of the design: a row or column attribute, the properties or merges
// of a cell range, or the page setup. Kinds:
//   0 row height            1 column width         2 row empty flag
//   3 column empty flag     4 cell range (cells)   5 page setup or layout
//   6 row hidden            7 column hidden        8 row float-template mark
//   9 row split-page mark  10 column split-page   11 row join-page mark
//  12 column join-page mark
class GRIVANE_API EventMiscTableDesign : public TableEvent {
public:
    EventMiscTableDesign(CTable* table, int kind, int rowOrCol, CRect cells)
        : TableEvent(table), m_nType(kind), m_nRowOrCol(rowOrCol), m_rcCells(cells) {}
    EventMiscTableDesign(CTable* table, int kind)
        : TableEvent(table), m_nType(kind), m_nRowOrCol(0), m_rcCells(0, 0, 0, 0) {}

    int GetType() const { return m_nType; }
    int GetRowOrCol() const { return m_nRowOrCol; }
    CRect GetCellsRect() const { return m_rcCells; }

private:
    int m_nType;
    int m_nRowOrCol;
    CRect m_rcCells;
};

class GRIVANE_API EventCellValueChanged : public TableEvent {
public:
    EventCellValueChanged(CTable* table, CPoint cell, const char* oldValue, const char* newValue)
        : TableEvent(table), m_nCol(cell.x), m_nRow(cell.y),
          m_strOldValue(oldValue ? oldValue : ""), m_strNewValue(newValue ? newValue : "") {}

    // x = column, y = row.
    CPoint GetCellPosition() const { return CPoint(m_nCol, m_nRow); }
    const std::string& GetCellOldValue() const { return m_strOldValue; }
    const std::string& GetCellNewValue() const { return m_strNewValue; }

private:
    int m_nCol;
    int m_nRow;
    std::string m_strOldValue;
    std::string m_strNewValue;
};

class GRIVANE_API EventDelFloatRow : public TableEvent {
public:
    EventDelFloatRow(CTable* table, int floatTemplateRow, int row, const std::vector<std::string>& values)
        : TableEvent(table), m_nFloatTemplateRow(floatTemplateRow), m_nRow(row), m_values(values) {}

    // The logical number of the deleted row's float template row.
    int GetFloatTemplateRow() const { return m_nFloatTemplateRow; }
    int GetRow() const { return m_nRow; }
    // The deleted row's values, column by column.
    const std::vector<std::string>& GetValues() const { return m_values; }

private:
    int m_nFloatTemplateRow;
    int m_nRow;
    std::vector<std::string> m_values;
};

} // namespace ZelkorTable
