/*
 * Computes the default colour first, even for a cell that then turns red, so the base class's work
 * runs for every cell asked about.
 */
#include "client/document/AuditCellRenderer.h"

#include "client/document/AuditCellRegistry.h"

COLORREF AuditCellRenderer::GetBackgroundColor(const CTable* table, int row, int col, CDC* dc, const CCell* cell,
                                               bool printing)
{
    const COLORREF base = DefaultCellRenderer::GetBackgroundColor(table, row, col, dc, cell, printing);
    if (!printing && AuditCellRegistry::GetInstance().IsCellMarked(table, row, col))
        return RGB(255, 0, 0);
    return base;
}
