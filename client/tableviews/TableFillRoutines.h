#pragma once

// A selective-sum schema written into a table: from a template row, one
// row per schema node in depth-first order, the node's name indented by two
// spaces per level in the template's column, its condition in a hidden
// column beside it. The query design calls it for every cell whose text is
// a schema name in square brackets.

#include <list>

#include "client/document/SelSumSchema.h"

class CTable;

// Always TRUE (1); the template row goes, the hidden column stays.
int ExpandTreeIntoTableRows(CTable* table, int row, int col, CSelSumSchema* schema);

// Writes the node and its descendants from the row on; the row after the
// last one written.
int WriteSchemaNodeRows(CTable* table, int row, int col, const CSelSumSchema::SelSumNode* node,
                        const std::string& indentation);
