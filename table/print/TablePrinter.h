#pragma once

// Prints one page of a table: the header block, the header bands and the
// page's cells, placed by the layout's centring or offsets inside the
// printable area, then the page's draw objects, whose "{expression}"
// placeholders the table's script engine evaluates at print time.
//
// The caller pages the table first (CTablePager), sets the print mapping
// (SetPrintMapping with the pager's base zoom) and the printable rectangle
// of the job, then calls PrintPage once per page.

#include <string>

#include "platform/types/Geometry.h"
#include "table/GrivaneExport.h"
#include "table/print/PageSetup.h"
#include "table/print/TablePager.h"

class CDC;
class CTable;
struct CPrintInfo;

namespace ZelkorTable {
class ScriptEngine;
} // namespace ZelkorTable

class GRIVANE_API CTablePrinter {
public:
    CTablePrinter() = default;
    virtual ~CTablePrinter() = default;
    CTablePrinter(const CTablePrinter&) = default;
    CTablePrinter& operator=(const CTablePrinter&) = default;

    void SetTable(CTable* table) { m_pTable = table; }
    CTable* GetTable() const { return m_pTable; }
    CPageSetup& GetPageSetup() { return m_PageSetup; }
    const CPageSetup& GetPageSetup() const { return m_PageSetup; }
    CTablePager& GetPager() { return m_Pager; }
    const CTablePager& GetPager() const { return m_Pager; }
    bool IsPrinting() const { return m_bPrinting != 0; }

    // Page from 1, across first. A table without pages prints nothing.
    void PrintPage(int page, CDC* dc, CPrintInfo* info);
    void PrintDrawObjects(CDC* dc, CPrintInfo* info);

    // The text with its placeholders evaluated by the engine: "{expr}" is
    // replaced by the value's text, or stays as written when the evaluation
    // fails; "m_nChangePage" becomes the page column (from 0), or stays when
    // the column is negative.
    static std::string EvaluateText(const std::string& text, int pageColumn, ZelkorTable::ScriptEngine* engine);

private:
    void Calculate(CDC* dc, CPrintInfo* info);
    void RePositionOrg(CSize tableSize, CSize drawSize, CDC* dc, CPrintInfo* info);

    CTable* m_pTable = nullptr;
    CPageSetup m_PageSetup;
    CTablePager m_Pager;
    int m_bPrinting = 0;
};
