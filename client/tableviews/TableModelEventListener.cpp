/*
 * Handles a cell change outside design mode for tables whose model is a DBFFloatTableLKXModel: the
 * model maps the changed row to a template row and a position, and a change in that template row's
 * code column makes it run PurgeLKX.
 */
#include "client/tableviews/TableModelEventListener.h"

#include "report/model/DBFFloatTableLKXModel.h"
#include "table/Table.h"
#include "table/TableEvent.h"

namespace Quarne {

void CTableModelEventListener::OnEventCellValueChanged(ZelkorTable::EventCellValueChanged* event)
{
    CTable* table = event->GetTable();
    if (table->IsDesignMode())
        return;
    auto* model = dynamic_cast<DBFFloatTableLKXModel*>(table->GetTableModel());
    if (model == nullptr)
        return;
    const CPoint cell = event->GetCellPosition();
    int templateRow = 0, position = 0;
    model->FloatRowToPhyRow(cell.y, templateRow, position);
    // The template row itself is no data row.
    if (position > 0 && cell.x == model->GetLKXCol(templateRow))
        model->PurgeLKX(templateRow);
}

}  // namespace Quarne
