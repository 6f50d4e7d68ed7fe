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

// 1: only the depreciation run and the calculation sheet (the other
// entries null); 2: every entry.
#define FINANCE_HOST_VERSION 2

// The monthly depreciation run: 1 once it has started, whatever its
// outcome; 0 without a finance month or when it cannot be prepared.
FINANCE_API int CalcDepreciation(IProperties* properties, int catalogue, mysqlpp::Connection* connection,
                                 ZelkorTable::DictionFactory* dictions, IUnit* units);
// Shows the one calculation sheet of the process (made on the first call,
// with this call's arguments); 1 when it is shown.
FINANCE_API int DepreciationAlgorithm(IProperties* properties, mysqlpp::Connection* connection,
                                      ZelkorTable::DictionFactory* dictions, int catalogue);

// The finance month: set (1 always; a catalogue without a month is offered
// this calendar month, one with more than one row is shown read-only) and
// closed after the read-only dialog and the store's confirmation (1 after
// the dialog, 0 without a month).
FINANCE_API int SetFinanceMonth(IProperties* properties, int catalogue, mysqlpp::Connection* connection);
FINANCE_API int SetFinanceReckoning(IProperties* properties, int catalogue, mysqlpp::Connection* connection);

// Reconciliation of the assets the host's template ("templatename")
// lists, and the revoke of depreciation or reconciliation records through
// the template's own undo (1 when the revoke dialog ended with OK).
FINANCE_API int Settlement(IProperties* properties, int catalogue, mysqlpp::Connection* connection,
                           ZelkorTable::DictionFactory* dictions, IUnit* units);
FINANCE_API int UndoCalcDepreciation(IProperties* properties, int catalogue, mysqlpp::Connection* connection,
                                     ZelkorTable::DictionFactory* dictions, IUnit* units);
FINANCE_API int UndoSettlement(IProperties* properties, int catalogue, mysqlpp::Connection* connection,
                               ZelkorTable::DictionFactory* dictions, IUnit* units);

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
