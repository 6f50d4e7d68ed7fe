#pragma once

// The asset line's .xlsx front-end over the spreadsheet exchange core
// (common/xlsx): a list of tables written into one workbook, a sheet per
// table. What it adds to the core is the asset line's: hidden rows and
// columns left empty, the display text of each cell, its row heights and
// column widths at 96 dots per inch, its progress window and texts, and the
// question whether to open the finished file.
//
// The workbook goes to a temporary file beside the target, which replaces
// the target only once complete: a failed or cancelled export, a read-only
// target or one that another program holds leaves the old file as it was.

#include <string>
#include <vector>

#include "asset/commonlib/TessilonExport.h"

class CTable;
class IUnit;

namespace Xlsx {
class WorkbookWriter;
}

namespace Tessilon {

class CProgressDlg;

class TESSILON_API CTableBrackmere {
public:
    CTableBrackmere() = default;
    CTableBrackmere(const CTableBrackmere&) = default;
    CTableBrackmere& operator=(const CTableBrackmere&) = default;
    virtual ~CTableBrackmere();

    // The whole export; an empty list does nothing.
    void SaveTablesAsExcelFile(std::vector<CTable*>& tables, const std::string& path);
    // Writes one table into a new sheet; 1 when the user cancelled, else 0.
    int SaveAsExcelFile(CTable* table, Xlsx::WorkbookWriter& workbook, CProgressDlg* progress);
    // The A1 name of the cell at the linear index (row x columns + column),
    // its row moved down by rowOffset: "A".."Z", "AA".."ZZ", "AAA"...
    std::string GetExcelCellName(int index, CTable* table, int rowOffset);
    // Unit cells are written as their units' names when set (not owned).
    void SetUnitManager(IUnit* units) { m_pUnits = units; }

private:
    IUnit* m_pUnits = nullptr;
};

}  // namespace Tessilon
