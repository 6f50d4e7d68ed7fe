/*
 * Keeps the state shared while formulas are resolved, checked and generated, and looks up tables
 * and cells in it. init sets what holds across parses, forgetCellNames drops what was learnt
 * during one parse, and resetStatementState clears what belongs to one statement. The index of
 * cell names and the registry number are filled on first demand and then reused within the parse.
 */
#include "formula/FormulaContext.h"

#include "formula/CellFormulaManager.h"

#include "platform/text/Text.h"
#include "table/Cell.h"
#include "table/IProperties.h"
#include "table/Table.h"

namespace Mirelda {

FormulaContext::FormulaContext() = default;
FormulaContext::~FormulaContext() = default;

void FormulaContext::init(bool audit, const std::vector<CTable*>& tables, CTable* defaultTable,
    FormulaFunctionFactory* factory, const IProperties* settings)
{
    m_bAudit = audit;
    m_tables = tables;
    m_pDefaultTable = defaultTable;
    // Starts from fresh properties so that nothing of an earlier init survives, even when settings
    // is null.
    m_settings = Properties();
    if (settings)
        settings->CopyTo(&m_settings);
    m_pFactory = factory;
    m_cellNames.clear();
    resetStatementState();
}

bool FormulaContext::getEventFlag(const std::string& name) const
{
    if (name == "onCellValueChanged")
        return m_bOnCellValueChanged;
    if (name == "onDelRow")
        return m_bOnDelRow;
    if (name == "onfloatchanged_right_expr_first")
        return m_bRightExprFirst;
    return false;
}

// The names are the same strings as the constants in FloatCode, so both have to change together;
// an unknown name is ignored.
void FormulaContext::setEventFlag(const std::string& name, bool on)
{
    if (name == "onCellValueChanged")
        m_bOnCellValueChanged = on;
    else if (name == "onDelRow")
        m_bOnDelRow = on;
    else if (name == "onfloatchanged_right_expr_first")
        m_bRightExprFirst = on;
}

// Leaves the mode, default table, cell names and node counter alone. The counter has to run on, so
// that numbers stay distinct across the statements of a parse.
void FormulaContext::resetStatementState()
{
    m_info.reset();
    m_pComment = nullptr;
    m_bCondition = m_bArgumentList = m_bFloatFunction = false;
    m_bOnCellValueChanged = m_bOnDelRow = m_bRightExprFirst = false;
}

int FormulaContext::registryFormulaId()
{
    if (m_nRegistryFormula < 0) {
        m_nRegistryFormula =
            CCellFormulaManager::GetInstance()->AddFormulaText(CCellFormulaManager::m_strFormula.c_str());
    }
    return m_nRegistryFormula;
}

CTable* FormulaContext::findTable(const std::string& name) const
{
    const std::string id = Text::AsciiUpper(name);
    for (CTable* table : m_tables) {
        if (table && table->GetTableID() == id)
            return table;
    }
    return nullptr;
}

const FormulaContext::CellNames& FormulaContext::cellNamesOf(CTable* table)
{
    // Also hits for a table without named cells: its empty map was stored by the first walk, so it
    // is not walked again.
    auto found = m_cellNames.find(table);
    if (found != m_cellNames.end())
        return found->second;
    // One walk over the table per parse, in the order the lookup defines
    // (rows, then columns, empty ones skipped); the first cell of a name wins.
    CellNames& names = m_cellNames[table];
    const int rows = table->GetRowCount();
    const int cols = table->GetColumnCount();
    for (int r = 0; r < rows; ++r) {
        if (table->IsEmptyRow(r))
            continue;
        for (int c = 0; c < cols; ++c) {
            if (table->IsEmptyCol(c))
                continue;
            const CCell* cell = table->GetCellPtr(r, c);
            if (!cell || !cell->IsEffective())
                continue;
            std::string name = cell->GetName();
            if (!name.empty())
                names.emplace(std::move(name), std::make_pair(r, c));
        }
    }
    return names;
}

bool FormulaContext::findCellByLabel(CTable* table, const std::string& label, int& row, int& col)
{
    if (!table)
        return false;
    const std::string wanted = Text::AsciiUpper(label);
    const CellNames& names = cellNamesOf(table);
    auto named = names.find(wanted);
    if (named != names.end()) {
        // The index holds zero-based physical positions while the conversion counts from 1: a
        // stored row 2 is passed as 3. A cell name wins over an address of the same spelling.
        row = table->PhyRowToLogicRow(named->second.first + 1);
        col = table->PhyColToLogicCol(named->second.second + 1);
        return true;
    }
    int r = -1, c = -1;
    if (!CTable::ConvertLabelToRowCol(wanted.c_str(), &r, &c) || r <= 0 || c <= 0)
        return false;
    // row and col are written only after both checks, so a failed lookup leaves them as they were.
    if (table->LogicRowToPhyRow(r) == -1 || table->LogicColToPhyCol(c) == -1)
        return false;
    row = r;
    col = c;
    return true;
}

} // namespace Mirelda
