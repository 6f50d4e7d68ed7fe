#pragma once

// What a data-entry view does with the audit pane's hints: hint 6 marks
// every cell of the picked message red and names the cell to bring to the
// front; hint 5 unmarks the cells of the message picked before. Only
// references to a cell of one of the open task's tables count: a result can
// outlive its tables, and a freed table must never be reached.

#include <vector>

#include "script/AuditResult.h"

class CTable;
class CTableWnd;

// The hint object of hints 5 and 6 (CCheckMsgView::AuditMessage).
struct CCheckMsgAuditMessage {
    const CAuditResult::AuditInfo* message = nullptr;
    const AuditCellRef* cell = nullptr;  // none for hint 5
};

// True when the reference's table is one of the tables (by identity) and its
// row and column lie inside it.
bool IsOpenAuditCell(const std::vector<CTable*>& tables, const AuditCellRef* ref);

// Applies hint 5 or 6 to the registry. For hint 6 focus gets the reference
// to bring to the front (null when it names no open cell). False for other
// hints or without a message: nothing to repaint.
bool ApplyAuditCellHint(const std::vector<CTable*>& tables, long hint, const void* object,
                        const AuditCellRef** focus = nullptr);

// The same for a grid showing one table: the focus moves to the cell when it
// belongs to the grid's table, and the grid repaints.
bool ApplyAuditCellHint(const std::vector<CTable*>& tables, long hint, const void* object, CTableWnd* grid);
