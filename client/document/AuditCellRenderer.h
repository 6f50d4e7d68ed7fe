#pragma once

// The cell renderer of the task's tables: the table library's own painting,
// with a cell the audit registry marks in pure red on the screen; printed,
// the cell keeps its base colour. The task document gives every table of
// its book a factory of its own when it opens the task.

#include "table/CellRenderer.h"

class AuditCellRenderer : public ZelkorTable::DefaultCellRenderer {
protected:
    COLORREF GetBackgroundColor(const CTable* table, int row, int col, CDC* dc, const CCell* cell,
                                bool printing) override;
};

class AuditCellRendererFactory : public ZelkorTable::CellRendererFactory {
public:
    ZelkorTable::CellRenderer* GetCellRenderer(const CTable*, int, int) override { return &m_renderer; }

private:
    AuditCellRenderer m_renderer;
};
