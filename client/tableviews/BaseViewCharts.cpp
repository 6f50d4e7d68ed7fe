// The chart commands of the table views: 40387 "作图" needs a selection of
// more than one cell, 40320 any table of the view; both open the chart
// dialog over the current table and its selection.

#include "charts/dialog/ChartOfSelection.h"
#include "client/tableviews/BaseView.h"
#include "platform/ui/qt/CommandRouter.h"
#include "table/Table.h"

namespace Quarne {

void CBaseView::AddChartCommands()
{
    auto chart = [this] {
        if (m_pCurrentTable != nullptr && !IsEmptyTable(m_pCurrentTable))
            (void)ZelkorChart::ShowSelectionChart(m_pCurrentTable);
    };
    AddCommand(40387, chart);
    AddUpdate(40387, [this](CommandState& s) {
        s.Enable(m_pCurrentTable != nullptr && !IsEmptyTable(m_pCurrentTable) &&
                 ZelkorChart::CanChartSelection(m_pCurrentTable));
    });
    AddCommand(40320, chart);
    AddUpdate(40320, [this](CommandState& s) { s.Enable(m_pCurrentTable != nullptr && !IsEmptyTable(m_pCurrentTable)); });
}

}  // namespace Quarne
