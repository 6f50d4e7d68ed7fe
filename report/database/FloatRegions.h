#pragma once

// The float regions of a table as the task database stores them: one DBF set
// per float template row of the design, named after the template's logical
// row. Everything that opens, creates, packs, indexes or merges a table's
// sets walks them here, so a set is found by one name everywhere.

#include <string>
#include <vector>

#include "report/ReportExport.h"

class CTable;

struct FloatRegion {
    int phyRow;        // the template row of the design
    int row;           // the row by which the table reaches the template's cells
    std::string name;  // the region's DBF set (CFhDBFDatabase::GetFloatRowDBTableName)
};

// In the design's order; none for a table without a float template row.
// The rows are read alike whether or not a model is bound.
REPORT_API std::vector<FloatRegion> FloatRegions(CTable* table);
