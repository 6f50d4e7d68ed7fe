#pragma once

// How the lines of a text file go into a table: DfExTextDlg's choices as
// the import reads them, and the rule for one field of a dictionary cell.

#include <string>

class CCell;
class CTable;

namespace Quarne {

// Kind 5 cuts a line in pieces of at most `width` bytes of the GBK form,
// each the whole characters that fit, as the export cuts them; any other
// kind cuts at the separator, a GBK character code (one byte, or lead byte
// × 256 + trail).
struct TextImportOptions {
    int kind = 0;
    int separator = ',';
    int width = 10;
    // Lines go to columns and fields to rows ("行列倒置"); the whole table
    // rather than the selection ("引入到整张表").
    int transposed = 0;
    int wholeTable = 0;
    // Float tables: the template below which the rows go, and the first
    // line of the file to take (from 1).
    int templateRow = 0;
    int startLine = 1;
};

// A cell with a code dictionary takes only the codes its dictionary knows;
// other cells take any text.
bool TextImportAccepts(CTable& table, const CCell& cell, const std::string& value);

}  // namespace Quarne
