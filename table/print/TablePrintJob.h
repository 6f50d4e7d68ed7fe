#pragma once

// A table printed as a job of its own: the table's orientation on the
// printer, the printable rectangle inside the print setup's margins (in
// points), the table paged by the setup's page type into that rectangle,
// and the pages printed one after the other.

#include "platform/types/Geometry.h"
#include "table/GrivaneExport.h"

class CDC;
class CTable;
struct CPrintInfo;

// Pages the table for the context; the page count, 0 for a table without a
// print setup. `draw` becomes the printable rectangle.
GRIVANE_API int PageTableForPrint(CTable& table, CDC& dc, CRect& draw);

// Pages the table and prints every page (or the info's page range) on the
// context; the pages printed. The caller starts and ends the document.
GRIVANE_API int PrintTableJob(CTable& table, CDC& dc, CPrintInfo& info);
