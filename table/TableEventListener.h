#pragma once

// Hears the changes of a table, synchronously and on the thread that made
// them, inside the change. The table keeps listeners as plain pointers in the
// order they were added and never frees them. A listener must not add or
// remove listeners of the same table, nor destroy the table, from inside a
// callback. The event pointer is valid only during the call.
//
// Every operation does nothing by default, so that a listener overrides only
// the events it cares about.

#include "table/GrivaneExport.h"
#include "table/TableEvent.h"

namespace ZelkorTable {

class GRIVANE_API TableEventListener {
public:
    virtual ~TableEventListener() = default;

    virtual void OnEventDeleteRow(EventDeleteRow* /*event*/) {}
    virtual void OnEventInsertRow(EventInsertRow* /*event*/) {}
    virtual void OnEventDeleteCol(EventDeleteCol* /*event*/) {}
    virtual void OnEventInsertCol(EventInsertCol* /*event*/) {}
    virtual void OnEventMiscTableDesign(EventMiscTableDesign* /*event*/) {}
    virtual void OnEventCellValueChanged(EventCellValueChanged* /*event*/) {}
    virtual void OnEventDelFloatRow(EventDelFloatRow* /*event*/) {}

protected:
    TableEventListener() = default;
    TableEventListener(const TableEventListener&) = default;
    TableEventListener& operator=(const TableEventListener&) = default;
};

} // namespace ZelkorTable
