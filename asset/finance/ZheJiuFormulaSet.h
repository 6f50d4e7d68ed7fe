#pragma once

// The depreciation formulas of one asset catalogue, one per method code,
// read from `calc_zj` and compiled on the engine that runs them. A formula
// is compiled inside "with(<table id>){ ... }", so that it names the cells
// of the depreciation table by their bare names.
//
// The compiled scripts belong to the set and die through the engine
// (DestroyScript): the engine must outlive them. Codes whose stored formula
// did not compile are remembered, so that the monthly run can tell an asset
// whose formula is broken from one whose method has no formula at all.

#include <map>
#include <set>
#include <string>

#include "asset/finance/FinanceExport.h"

class CompiledScript;
class CScriptEngine;
class CTable;

namespace mysqlpp {
class Connection;
}

class FINANCE_API CZheJiuFormulaSet {
public:
    CZheJiuFormulaSet();
    ~CZheJiuFormulaSet();
    CZheJiuFormulaSet(const CZheJiuFormulaSet&) = delete;
    CZheJiuFormulaSet& operator=(const CZheJiuFormulaSet&) = delete;

    // Clears, keeps the four (none owned) and reads the catalogue's formulas.
    void Load(CTable* table, CScriptEngine* engine, int catalogue, mysqlpp::Connection* connection);
    // Reads and compiles; a database error is shown and what was read stays.
    void ReadFormulas();
    // The formula of the method code the table's "FDZJFS" cell shows, or null.
    CompiledScript* GetRowScript() const;
    // The method code the table's "FDZJFS" cell shows ("" without the cell).
    std::string GetRowMethod() const;
    // Whether the code has a stored formula that did not compile.
    bool IsBroken(const std::string& method) const { return m_broken.count(method) != 0; }
    void Clear();

    // The text a formula is compiled as.
    static std::string WrapFormula(const std::string& tableID, const std::string& formula);

private:
    std::map<std::string, CompiledScript*> m_scripts;
    std::set<std::string> m_broken;
    CTable* m_pTable = nullptr;
    CScriptEngine* m_pEngine = nullptr;
    int m_nCatalogue = 0;
    mysqlpp::Connection* m_pConnection = nullptr;
};
