#pragma once

// The task document's listener on every table of the task: a change of a
// table's design marks the document modified; a changed cell value or a
// deleted float row gives the task's script the first word through its
// fixed functions ("oncellvaluechanged" of the table object for a fixed
// row, "floatrow_oncellvaluechanged" and "floatrow_ondelrow" of the global
// object with the float-row object of "getfloatrow"), and when the script
// did not handle it the table is calculated again, unless it is a float
// table with more data rows than the document's float-row limit.

#include <string>

#include "table/TableEventListener.h"

class CQuorbinDoc;
class CTable;

class DocumentTableEventListener : public ZelkorTable::TableEventListener {
public:
    void SetDocument(CQuorbinDoc* document) { m_pDocument = document; }
    CQuorbinDoc* GetDocument() const { return m_pDocument; }

    void OnEventDeleteRow(ZelkorTable::EventDeleteRow* event) override;
    void OnEventInsertRow(ZelkorTable::EventInsertRow* event) override;
    void OnEventDeleteCol(ZelkorTable::EventDeleteCol* event) override;
    void OnEventInsertCol(ZelkorTable::EventInsertCol* event) override;
    void OnEventMiscTableDesign(ZelkorTable::EventMiscTableDesign* event) override;
    void OnEventCellValueChanged(ZelkorTable::EventCellValueChanged* event) override;
    void OnEventDelFloatRow(ZelkorTable::EventDelFloatRow* event) override;

    // A float table whose data area has more rows than the limit is not
    // calculated automatically.
    static bool IsAboveFloatLimit(CTable* table, int limit);

private:
    // Steps 6 and 7 of an unhandled change: the table's formulas.
    void Recalculate(CTable* table);
    void MarkModified();

    CQuorbinDoc* m_pDocument = nullptr;
};
