#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formula/FormulaStatementInfo.h"
#include "formula/MireldaExport.h"
#include "table/Properties.h"

class CTable;
class IProperties;

namespace Mirelda {

class FormulaFunctionFactory;

// The state every syntax node reads and writes while it is resolved, checked
// and generated: the tables, the settings copy, the function table, the mode,
// and what is known of the statement under way.
class MIRELDA_API FormulaContext {
public:
    FormulaContext();
    ~FormulaContext();
    FormulaContext(const FormulaContext&) = delete;
    FormulaContext& operator=(const FormulaContext&) = delete;

    void init(bool audit, const std::vector<CTable*>& tables, CTable* defaultTable,
        FormulaFunctionFactory* factory, const IProperties* settings);

    const std::vector<CTable*>& getTables() const { return m_tables; }
    const Properties& getSettings() const { return m_settings; }
    FormulaFunctionFactory* getFunctionFactory() const { return m_pFactory; }
    bool isAudit() const { return m_bAudit; }
    void setAudit(bool audit) { m_bAudit = audit; }
    CTable* getDefaultTable() const { return m_pDefaultTable; }
    void setDefaultTable(CTable* table) { m_pDefaultTable = table; }

    // The comment of the audit statement under way, null when none.
    const char* getComment() const { return m_pComment; }
    void setComment(const char* comment) { m_pComment = comment; }

    // Set while a condition is resolved: "=" inside compares.
    bool isCondition() const { return m_bCondition; }
    void setCondition(bool on) { m_bCondition = on; }
    // Set while a function's arguments are generated.
    bool isArgumentList() const { return m_bArgumentList; }
    void setArgumentList(bool on) { m_bArgumentList = on; }
    // Set while the arguments of a float aggregate are checked.
    bool isFloatFunction() const { return m_bFloatFunction; }
    void setFloatFunction(bool on) { m_bFloatFunction = on; }

    FormulaStatementInfo& getStatementInfo() { return m_info; }
    void setStatementInfo(const FormulaStatementInfo& info) { m_info = info; }

    // The event flags "onCellValueChanged", "onDelRow" and
    // "onfloatchanged_right_expr_first"; an unknown name reads false.
    bool getEventFlag(const std::string& name) const;
    void setEventFlag(const std::string& name, bool on);

    // Statement information, comment, generation flags and event flags back
    // to their start values.
    void resetStatementState();

    // The table whose identifier equals the name in upper case (ASCII
    // letters), in the order of the table list; null when none.
    CTable* findTable(const std::string& name) const;

    // The logical row and column of a cell label: first the first effective
    // cell, rows then columns, whose name equals the label in upper case,
    // then column letters and a row number that both exist.
    bool findCellByLabel(CTable* table, const std::string& label, int& row, int& col);
    // Forgets what findCellByLabel learnt of the tables' cell names; called
    // when a parse starts, since tables may change between parses.
    void forgetCellNames()
    {
        m_cellNames.clear();
        m_nRegistryFormula = -1;
        m_nNodeNumber = 0;
    }

    // The registry's number of the text under compilation, added to the
    // registry on the first call of a parse.
    int registryFormulaId();
    // Numbers the nodes of one parse that name variables of the generated
    // code (float aggregates, dictionary loads), from 1.
    int nextNodeNumber() { return ++m_nNodeNumber; }

private:
    using CellNames = std::unordered_map<std::string, std::pair<int, int>>;
    const CellNames& cellNamesOf(CTable* table);

    std::vector<CTable*> m_tables;
    Properties m_settings;
    FormulaFunctionFactory* m_pFactory = nullptr;
    bool m_bAudit = false;
    CTable* m_pDefaultTable = nullptr;
    const char* m_pComment = nullptr;
    bool m_bCondition = false;
    bool m_bArgumentList = false;
    bool m_bFloatFunction = false;
    FormulaStatementInfo m_info;
    bool m_bOnCellValueChanged = false;
    bool m_bOnDelRow = false;
    bool m_bRightExprFirst = false;
    int m_nRegistryFormula = -1;
    int m_nNodeNumber = 0;
    // Per table: the physical position of the first effective cell of each name.
    std::unordered_map<CTable*, CellNames> m_cellNames;
};

} // namespace Mirelda
