/*
 * Replaces one template row of a table by a row for each node of a schema. ExpandTreeIntoTableRows
 * first inserts enough copies of the template, then has WriteSchemaNodeRows put names and
 * conditions over the copied values, and deletes the template last. The row number returned for
 * one root is where the next root starts.
 */
#include "client/tableviews/TableFillRoutines.h"

#include <vector>

#include "reportengine/ReportEngine.h"
#include "table/Cell.h"
#include "table/Table.h"

// Inserts no rows itself: the caller must have made room for the node and all its descendants.
// Column col + 1 receives the condition.
int WriteSchemaNodeRows(CTable* table, int row, int col, const CSelSumSchema::SelSumNode* node,
                        const std::string& indentation)
{
    // Depth first with an explicit stack, so a deep schema is no risk.
    std::vector<std::pair<const CSelSumSchema::SelSumNode*, std::string>> pending{{node, indentation}};
    while (!pending.empty()) {
        auto [next, indent] = pending.back();
        pending.pop_back();
        (void)table->SetCellValue(row, col, (indent + next->name).c_str());
        (void)table->SetCellValue(row, col + 1, next->logicExpr.c_str());
        ++row;
        // Children are pushed last to first so that the first is popped next: for A with children
        // B and C, the rows read A, B, C, and B's own children come before C.
        for (auto it = next->children.rbegin(); it != next->children.rend(); ++it)
            pending.emplace_back(*it, indent + "  ");
    }
    return row;
}

int ExpandTreeIntoTableRows(CTable* table, int row, int col, CSelSumSchema* schema)
{
    if (!table || !schema || row < 0 || row >= table->GetRowCount() || col < 0 || col >= table->GetColumnCount())
        return 1;
    ReportEngine::SetCellFill(&table->GetCell(row, col), 0);
    table->SetEmptyCol(col);
    table->InsertCol(col + 1);
    table->SetColHidden(col + 1, true);
    const int nodes = CountSchemaNodes(schema->GetNodes());
    // Each copy goes in directly below the template, which therefore stays at row. With the
    // template at row 4 and three nodes, rows 5 to 7 are made and filled, and deleting row 4 moves
    // them to 4 to 6.
    for (int n = 0; n < nodes; ++n) {
        table->InsertRow(row + 1);
        ReportEngine::SetCellFill(&table->GetCell(row + 1, col + 1), 2);
        for (int c = col; c < table->GetColumnCount(); ++c) {
            CCell& target = table->GetCell(row + 1, c);
            const CCell& source = table->GetCell(row, c);
            target.SetStyle(source.GetStyle());
            (void)table->SetCellValue(row + 1, c, table->GetCellValue(row, c).c_str());
        }
    }
    int next = row + 1;
    for (const CSelSumSchema::SelSumNode* node : schema->GetNodes())
        next = WriteSchemaNodeRows(table, next, col, node, "");
    table->DeleteRow(row);
    return 1;
}
