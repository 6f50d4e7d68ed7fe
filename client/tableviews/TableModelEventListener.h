#pragma once

// The data-entry view's listener on the tables it binds: when the code
// column of a float row in an LKX table (a float table grouped by a
// classification column) changes, the model regroups that area so that its
// subtotal rows stay in order.

#include "table/TableEventListener.h"

namespace Quarne {

class CTableModelEventListener : public ZelkorTable::TableEventListener {
public:
    void OnEventCellValueChanged(ZelkorTable::EventCellValueChanged* event) override;
};

}  // namespace Quarne
