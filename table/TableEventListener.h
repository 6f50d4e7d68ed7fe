#pragma once

// Hears the changes of a table, synchronously and on the thread that made
// them, inside the change. The table keeps listeners as plain pointers in the
// order they were added and never frees them. A listener must not add or
// remove listeners of the same table, nor destroy the table, from inside a
// callback. The event pointer is valid only during the call.

#include "table/GrivaneExport.h"
#include "table/TableEvent.h"

namespace ZelkorTable {

class GRIVANE_API TableEventListener {
public:
    virtual ~TableEventListener() = default;

    virtual void OnEventDeleteRow(EventDeleteRow* event) = 0;
    virtual void OnEventInsertRow(EventInsertRow* event) = 0;
    virtual void OnEventDeleteCol(EventDeleteCol* event) = 0;
    virtual void OnEventInsertCol(EventInsertCol* event) = 0;
    virtual void OnEventMiscTableDesign(EventMiscTableDesign* event) = 0;
    virtual void OnEventCellValueChanged(EventCellValueChanged* event) = 0;
    virtual void OnEventDelFloatRow(EventDelFloatRow* event) = 0;

protected:
    TableEventListener() = default;
    TableEventListener(const TableEventListener&) = default;
    TableEventListener& operator=(const TableEventListener&) = default;
};

} // namespace ZelkorTable
