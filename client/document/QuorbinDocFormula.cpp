// Command 40655 "公式管理": the formula browser over the task's formulas.
//
// Compiling the scripts clears the tables, so the command runs inside the
// unit data guard: edits of the current unit are saved (or dropped) when the
// user says so first, and the unit is loaded again afterwards. When the
// browser changed formulas, the formulas are compiled again and the unit is
// calculated with them once its data are back.

#include "client/document/QuorbinDoc.h"

#include "client/document/UnitDataGuard.h"
#include "table/Table.h"

int (*CQuorbinDoc::s_pFormulaBrowser)(CQuorbinDoc& document, int node) = nullptr;

void CQuorbinDoc::OnFormulaManager()
{
    if (!s_pFormulaBrowser)
        return;
    int changed = 0;
    {
        CUnitDataGuard guard(this);
        if (!guard.IsAllowed())
            return;
        for (CTable* table : m_tables)
            table->CreateRefTable();
        const int node = GetTableIndex(m_pCurTable);
        InitScripts(0);
        changed = s_pFormulaBrowser(*this, node);
        if (changed) {
            for (CTable* table : m_tables)
                table->ClearCellFormulaAttrs();
            InitScripts(1);
        }
    }
    if (changed && !m_strCurUnitKey.empty()) {
        CalculateAll();
        UpdateAllViews(nullptr, 3);
    }
}
