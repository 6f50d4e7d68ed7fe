#pragma once

// Tables to and from .xlsx workbooks for the client line: one table or a
// whole set written to one workbook (a sheet per table), and a workbook read
// back into one table per sheet; CopyTable then copies such a table's values
// into a task table of the same shape, inserting float rows where the sheet
// has more detail lines. The work is done by the spreadsheet exchange core
// (common/xlsx); this front-end asks for the files, shows the client's
// progress window and messages and gives the client's units.
//
// An export writes a temporary file beside the target and replaces the
// target only once the workbook is complete: a failed or cancelled export
// leaves the old file as it was.

#include <string>
#include <vector>

#include "report/ReportExport.h"

class CTable;

namespace ZelkorTable {
class StyleManager;
}

namespace Xlsx {
class WorkbookWriter;
struct Sheet;
struct Workbook;
}

namespace Report {

class CProgressDlg;

class REPORT_API CTableBrackmere {
public:
    CTableBrackmere() = default;
    CTableBrackmere(const CTableBrackmere&) = default;
    CTableBrackmere& operator=(const CTableBrackmere&) = default;
    virtual ~CTableBrackmere();

    // Ask for a file and write one sheet, or one sheet per table in order
    // (an empty list asks nothing).
    void SaveOneTableAsExcelFile(CTable* table);
    void SaveMutilTableAsExcelFile(std::vector<CTable*>& tables);
    // Writes the table into a new sheet of the workbook; TRUE when the user
    // cancelled, FALSE when the sheet was written completely.
    int SaveAsExcelFile(CTable* table, Xlsx::WorkbookWriter& workbook, CProgressDlg* progress);
    // Writes nothing: what a table head adds to a sheet is not settled.
    int ExportTableHead(Xlsx::WorkbookWriter& workbook, CTable* table);
    // The A1 address of the cell at the linear index (row x columns +
    // column), its row moved down by rowOffset.
    std::string GetExcelCellName(int index, CTable* table, int rowOffset);
    // Characters of a column width from points (direction set) or points
    // from characters; unchanged with sameUnit.
    void ScaleSingle_Excel(float value, float& out, int sameUnit, int direction);

    // Reads every sheet of the workbook (asks for it when fileName is null
    // or empty) into new tables over the style manager, appended to tables;
    // TRUE when the workbook was read. A sheet cancelled part way is
    // dropped; a sheet that cannot be read ends the import with
    // "读取Excel文件%s失败!\n%s", the tables read before it staying.
    int OpenExcelFile(std::vector<CTable*>& tables, const char* fileName, ZelkorTable::StyleManager* manager);
    // Fills the table from one sheet; TRUE when read completely, FALSE
    // when cancelled.
    int TableFromWorksheet(CTable* table, const Xlsx::Workbook& workbook, const Xlsx::Sheet& sheet,
                           CProgressDlg* progress, int unused);

    // Copies the values of an imported table into the task table; always 1.
    static int CopyTable(CTable* target, CTable* source);

private:
    void SaveTables(std::vector<CTable*>& tables);
};

}  // namespace Report
