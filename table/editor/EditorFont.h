#pragma once

// The font an editor shows a cell's text in: the cell's font at the pixel
// height the grid draws it with (the table units on the editor's screen
// at the window's zoom, platform/gdi/TableUnits.h), so that an edited text
// keeps its size. For the editors' .cpp files only.

class CCell;
class CTable;
class QFont;
class QWidget;

namespace ZelkorTable {

QFont ZkCellEditorFont(const CTable& table, const CCell& cell, const QWidget& editor);

} // namespace ZelkorTable
