#pragma once

// What the operations of the finance module share.

#include "asset/finance/FinanceExport.h"

class CDlgZhejiuCalc;
class MysqlCloseAccountDate;

namespace mysqlpp {
class Connection;
}

namespace Finance {

// The close-account store's entry 0 initialised for the catalogue; null
// when it is of another class, the catalogue has no month or the month's
// start does not read as a date.
FINANCE_API MysqlCloseAccountDate* FinanceMonth(mysqlpp::Connection* connection, int catalogue);
// The calculation sheet of the process, null before the first
// DepreciationAlgorithm; and its end (the application's quitting calls it).
FINANCE_API CDlgZhejiuCalc* CalcSheet();
FINANCE_API void DestroyCalcSheet();

}  // namespace Finance
