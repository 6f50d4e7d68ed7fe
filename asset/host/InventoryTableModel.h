#pragma once

// The records of `equip_pd` as the float rows of "设备盘点": the editable
// model of one MySQL table, which can also take a record that was just
// inserted under a number of the program's choosing.

#include "asset/commonlib/database/EditTableModel.h"

class CInventoryTableModel : public CEditTableModel {
public:
    // Shows the record of the id, stored with empty fields, as the last
    // entry (in place of the blank entry of an empty table); its fields
    // save as an update.
    void AppendRecord(int id);
    // The entries shown.
    int GetEntryCount() const { return static_cast<int>(m_records.size()); }
};
