#pragma once

// Writes a table as a Rich Text Format document: a fixed head with a font
// table (Times New Roman, 宋体 and its vertical form @宋体) and a colour
// table, then one RTF table row per table row with single-line borders on
// every cell, and each cell's text in code page 936.
//
// The caller writes BeginTable, then per row BeginRow, AddCells and EndRow,
// then EndTable. Heights and widths are twips. Each operation exists twice:
// one form appends to the object's own text (GetText), the other writes to
// a stream; both write the same bytes.
//
// Cell texts are UTF-8; their GBK form is written (a byte kept from invalid
// input goes back to that byte). A byte of 0x80 or above starts a double-byte
// character: it and the byte after it are written as "\'" and two lower-case
// hexadecimal digits each. "\", "{" and "}" are written as "\\", "\{" and
// "\}", so that no cell text can end a group or start a control word.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "table/GrivaneExport.h"

class GRIVANE_API CRtfTable {
public:
    CRtfTable() = default;

    void BeginTable();
    void BeginTable(std::ostream& out);
    // The row start with the height, then one cell definition per width,
    // each "\cellx" at the running right edge. Null widths define no cells.
    void BeginRow(unsigned height, const std::vector<unsigned>* widths);
    void BeginRow(std::ostream& out, unsigned height, const std::vector<unsigned>* widths);
    // One cell per text; null texts write none.
    void AddCells(const std::vector<std::string>* texts);
    void AddCells(const std::string* texts, std::size_t count);
    void AddCells(std::ostream& out, const std::vector<std::string>* texts);
    void EndRow();
    void EndRow(std::ostream& out);
    void EndTable();
    void EndTable(std::ostream& out);

    // The text the forms without a stream built so far; TakeText hands it
    // over and leaves the object's text empty. Reserve makes room for a
    // text of that many bytes.
    const std::string& GetText() const { return m_strText; }
    std::string TakeText() { return std::exchange(m_strText, std::string()); }
    void Reserve(std::size_t bytes) { m_strText.reserve(bytes); }

private:
    void WriteBeginRow(std::string& out, unsigned height, const std::vector<unsigned>* widths);
    static void WriteCells(std::string& out, const std::string* texts, std::size_t count);

    int m_nRight = 0;  // running right edge of the current row's cells (twips)
    std::string m_strText;
    // The cell definitions of the last widths given, and their right edge.
    std::vector<unsigned> m_cellDefWidths;
    std::string m_strCellDefs;
    int m_nCellDefsRight = 0;
};
