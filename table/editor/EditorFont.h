#pragma once

// The font an editor shows a cell's text in: the cell's font with its
// height taken from points to pixels at 96 per inch. For the editors' .cpp
// files only.

class CCell;
class QFont;

namespace ZelkorTable {

QFont ZkCellEditorFont(const CCell& cell);

} // namespace ZelkorTable
