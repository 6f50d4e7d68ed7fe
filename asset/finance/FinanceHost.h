#pragma once

// The contract between an asset host and the finance module: the only
// header of the module a host includes. The operations are exported under
// their C++ names (the mangled names carry the argument types); a host that
// opens libFinance.so with dlopen takes them from the table that
// Finance_GetOperations gives, after comparing Finance_HostVersion with the
// version it was built for. FINANCE_HOST_VERSION is raised whenever an
// entry of the table changes; a host refuses a module of another version
// before it makes any call.
//
// Every operation works on one asset catalogue (0 equipment, 1 buildings,
// 2 land, 3 vehicles, 4 general equipment, 5 books, 6 relics, 7 other
// assets) with the host's objects, valid for the call, and returns 1 or 0.

#include <string>

#include "asset/finance/FinanceExport.h"

class ICloseAccountDate;
class IProperties;
class IUnit;

namespace mysqlpp {
class Connection;
}
namespace ZelkorTable {
class DictionFactory;
}

// 1: the depreciation run and the calculation sheet; the other entries
// of the table are null.
#define FINANCE_HOST_VERSION 1

// The monthly depreciation run: 1 once it has started, whatever its
// outcome; 0 without a finance month or when it cannot be prepared.
FINANCE_API int CalcDepreciation(IProperties* properties, int catalogue, mysqlpp::Connection* connection,
                                 ZelkorTable::DictionFactory* dictions, IUnit* units);
// Shows the one calculation sheet of the process (made on the first call,
// with this call's arguments); 1 when it is shown.
FINANCE_API int DepreciationAlgorithm(IProperties* properties, mysqlpp::Connection* connection,
                                      ZelkorTable::DictionFactory* dictions, int catalogue);

using FinanceListOperation = int (*)(IProperties*, int, mysqlpp::Connection*, ZelkorTable::DictionFactory*, IUnit*);
using FinanceMonthOperation = int (*)(IProperties*, int, mysqlpp::Connection*);

struct FinanceOperations {
    FinanceListOperation CalcDepreciation;
    int (*DepreciationAlgorithm)(IProperties*, mysqlpp::Connection*, ZelkorTable::DictionFactory*, int);
    FinanceMonthOperation SetFinanceMonth;
    FinanceMonthOperation SetFinanceReckoning;
    FinanceListOperation Settlement;
    FinanceListOperation UndoCalcDepreciation;
    FinanceListOperation UndoSettlement;
    bool (*IsHaveZJEquip)(ICloseAccountDate* month, std::string table, bool& currentMonth);
    bool (*IsAllowInputNewEquip)(ICloseAccountDate* month, std::string table, std::string date);
    bool (*IsCurMonthEquip)(ICloseAccountDate* month, std::string table, std::string date);
};

#define FINANCE_HOST_VERSION_ENTRY "Finance_HostVersion"
#define FINANCE_GET_OPERATIONS_ENTRY "Finance_GetOperations"
using FinanceHostVersionFn = int (*)();
using FinanceGetOperationsFn = const FinanceOperations* (*)();
