#pragma once

// Printing of result tables as one job: each table paged by its own print
// layout for the paper, the pages of the tables one after the other. Page
// numbers of the job run from 1; a table's pages are numbered across first.

#include <vector>

#include "platform/types/Geometry.h"

class CDC;
class CTable;

namespace Quarne {

// The printable rectangle of the paper less the table's margins, in points.
CRect PrintableRect(CTable& table, int paper, int orientation);
// Pages the table for that rectangle; its page count.
int PaginateForPrint(CTable& table, const CRect& draw);
// The index of the table whose pages hold job page `page`, with the page
// within that table; -1 past the last page or for a page below 1.
int TableOfPage(const std::vector<int>& pageCounts, int page, int& tablePage);
// Every page of the tables; the number of pages printed.
int PrintQueryTables(CDC& dc, const std::vector<CTable*>& tables, int paper, int orientation);

}  // namespace Quarne
