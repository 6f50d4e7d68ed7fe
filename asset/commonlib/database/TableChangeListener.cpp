#include "asset/commonlib/database/TableChangeListener.h"

#include "table/Table.h"

TableChangeListener::~TableChangeListener() = default;

namespace {

void MarkModified(ZelkorTable::TableEvent* event)
{
    if (event && event->GetTable())
        event->GetTable()->SetTableDataModified(true);
}

}  // namespace

// The table reports inserted and deleted rows and columns by their own
// events, not as a design change: they change the design all the same.
void TableChangeListener::OnEventDeleteRow(ZelkorTable::EventDeleteRow* event)
{
    MarkModified(event);
}

void TableChangeListener::OnEventInsertRow(ZelkorTable::EventInsertRow* event)
{
    MarkModified(event);
}

void TableChangeListener::OnEventDeleteCol(ZelkorTable::EventDeleteCol* event)
{
    MarkModified(event);
}

void TableChangeListener::OnEventInsertCol(ZelkorTable::EventInsertCol* event)
{
    MarkModified(event);
}

void TableChangeListener::OnEventMiscTableDesign(ZelkorTable::EventMiscTableDesign* event)
{
    MarkModified(event);
}

void TableChangeListener::OnEventCellValueChanged(ZelkorTable::EventCellValueChanged*) {}
void TableChangeListener::OnEventDelFloatRow(ZelkorTable::EventDelFloatRow*) {}
