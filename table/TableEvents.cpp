// The listeners of CTable and the firing of its events. Events are built on
// the stack and delivered synchronously, in the order of registration.

#include "table/Table.h"

#include <algorithm>

#include "table/TableEvent.h"
#include "table/TableEventListener.h"

using namespace ZelkorTable;

void CTable::AddEventListener(TableEventListener* listener)
{
    if (!listener)
        return;
    RemoveEventListener(listener);
    m_listeners.push_back(listener);
}

void CTable::RemoveEventListener(TableEventListener* listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

namespace {

// By index: a listener that breaks the rule and changes the list from inside
// a callback must not make the walk read freed memory.
template <class Event>
void Deliver(const std::vector<TableEventListener*>& listeners, void (TableEventListener::*method)(Event*),
             Event& event)
{
    for (std::size_t i = 0; i < listeners.size(); ++i)
        (listeners[i]->*method)(&event);
}

} // namespace

void CTable::FireEventDeleteRow(int row)
{
    EventDeleteRow event(this, row);
    Deliver(m_listeners, &TableEventListener::OnEventDeleteRow, event);
}

void CTable::FireEventInsertRow(int row)
{
    EventInsertRow event(this, row);
    Deliver(m_listeners, &TableEventListener::OnEventInsertRow, event);
}

void CTable::FireEventDeleteCol(int col)
{
    EventDeleteCol event(this, col);
    Deliver(m_listeners, &TableEventListener::OnEventDeleteCol, event);
}

void CTable::FireEventInsertCol(int col)
{
    EventInsertCol event(this, col);
    Deliver(m_listeners, &TableEventListener::OnEventInsertCol, event);
}

void CTable::FireEventMiscTableDesign(int kind, int rowOrCol, CRect cells)
{
    EventMiscTableDesign event(this, kind, rowOrCol, cells);
    Deliver(m_listeners, &TableEventListener::OnEventMiscTableDesign, event);
}

void CTable::FireEventMiscTableDesign(int kind)
{
    EventMiscTableDesign event(this, kind);
    Deliver(m_listeners, &TableEventListener::OnEventMiscTableDesign, event);
}

void CTable::FireEventCellValueChanged(CPoint cell, const char* oldValue, const char* newValue)
{
    EventCellValueChanged event(this, cell, oldValue, newValue);
    Deliver(m_listeners, &TableEventListener::OnEventCellValueChanged, event);
}

void CTable::FireEventDeleteFloatRow(int templateRow, int row, const std::vector<std::string>& values)
{
    EventDelFloatRow event(this, templateRow, row, values);
    Deliver(m_listeners, &TableEventListener::OnEventDelFloatRow, event);
}
