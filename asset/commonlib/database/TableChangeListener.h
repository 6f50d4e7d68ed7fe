#pragma once

// Marks a table as modified when its design changes (rows or columns
// inserted or deleted, any other design change), so that the form factory
// writes back only the forms that changed; value changes and deleted float
// rows are the models' business and mark nothing.

#include "asset/commonlib/TessilonExport.h"
#include "table/TableEventListener.h"

class TESSILON_API TableChangeListener : public ZelkorTable::TableEventListener {
public:
    TableChangeListener() = default;
    ~TableChangeListener() override;

    void OnEventDeleteRow(ZelkorTable::EventDeleteRow* event) override;
    void OnEventInsertRow(ZelkorTable::EventInsertRow* event) override;
    void OnEventDeleteCol(ZelkorTable::EventDeleteCol* event) override;
    void OnEventInsertCol(ZelkorTable::EventInsertCol* event) override;
    void OnEventMiscTableDesign(ZelkorTable::EventMiscTableDesign* event) override;
    void OnEventCellValueChanged(ZelkorTable::EventCellValueChanged* event) override;
    void OnEventDelFloatRow(ZelkorTable::EventDelFloatRow* event) override;
};
