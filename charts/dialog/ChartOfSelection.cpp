/*
 * Decides whether a table's selection is large enough to chart, and runs the chart dialog over it.
 * The four selection bounds go into the dialog before DoModal, because the first rendering reads
 * them.
 */
#include "charts/dialog/ChartOfSelection.h"

#include "charts/dialog/MakeChartDlg.h"
#include "platform/ui/MessageSink.h"
#include "table/Table.h"

namespace ZelkorChart {

bool CanChartSelection(const CTable* table)
{
    if (!table)
        return false;
    const CRect& sel = table->m_SelectedRange;
    // Equal bounds mean a single cell, since the last column and row are inclusive.
    return sel.left != sel.right || sel.top != sel.bottom;
}

int ShowSelectionChart(CTable* table)
{
    if (!table)
        return IDCANCEL;
    CMakeChartDlg dlg(nullptr);
    dlg.m_pTable = table;
    const CRect& sel = table->m_SelectedRange;
    dlg.m_nFirstCol = sel.left;
    dlg.m_nFirstRow = sel.top;
    dlg.m_nLastCol = sel.right;
    dlg.m_nLastRow = sel.bottom;
    return dlg.DoModal();
}

}  // namespace ZelkorChart
