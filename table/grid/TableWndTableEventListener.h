#pragma once

// The grid window's ear on its table: structural changes move the window's
// top row, left column and frozen panes along and repaint it; a changed
// value repaints its cell.

#include "table/TableEventListener.h"
#include "table/editor/GrivaneUiExport.h"

class CTableWnd;

class GRIVANE_UI_API TableWndTableEventListener : public ZelkorTable::TableEventListener {
public:
    explicit TableWndTableEventListener(CTableWnd* wnd) : m_pWnd(wnd) {}

    void OnEventDeleteRow(ZelkorTable::EventDeleteRow* event) override;
    void OnEventInsertRow(ZelkorTable::EventInsertRow* event) override;
    void OnEventDeleteCol(ZelkorTable::EventDeleteCol* event) override;
    void OnEventInsertCol(ZelkorTable::EventInsertCol* event) override;
    void OnEventMiscTableDesign(ZelkorTable::EventMiscTableDesign* event) override;
    void OnEventCellValueChanged(ZelkorTable::EventCellValueChanged* event) override;
    void OnEventDelFloatRow(ZelkorTable::EventDelFloatRow* event) override;

private:
    CTableWnd* m_pWnd;
};
