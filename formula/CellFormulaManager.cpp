/*
 * Maps table cells to formula texts by way of numbers: a map for each table leads from a cell key
 * to a formula number, and one shared store turns the number back into the text. AddCell fills the
 * maps and Lookup reads them, and both rely on the table keeping its column count in between.
 */
#include "formula/CellFormulaManager.h"

#include "formula/FormulaManager.h"
#include "table/Table.h"

namespace Mirelda {

namespace {

// Creates the registry when the library is loaded and frees it when the
// library is unloaded.
struct CellFormulaManagerOwner {
    std::unique_ptr<CCellFormulaManager> instance;
};

} // namespace

std::string CCellFormulaManager::m_strFormula;
CCellFormulaManager* CCellFormulaManager::m_pCellFormulaManager = nullptr;

// If another static initializer has already called GetInstance, the owner takes over that same
// object, so there is still one instance and one delete.
static CellFormulaManagerOwner s_cellFormulaManagerOwner{
    std::unique_ptr<CCellFormulaManager>(CCellFormulaManager::GetInstance())};

CCellFormulaManager::CCellFormulaManager() : m_pFormulas(std::make_unique<CFormulaManager>()) {}

CCellFormulaManager::~CCellFormulaManager()
{
    if (m_pCellFormulaManager == this)
        m_pCellFormulaManager = nullptr;
}

CCellFormulaManager* CCellFormulaManager::GetInstance()
{
    if (!m_pCellFormulaManager)
        m_pCellFormulaManager = new CCellFormulaManager();
    return m_pCellFormulaManager;
}

long long CCellFormulaManager::CellKey(const CTable* table, int row, int col)
{
    // With 10 columns, row 2 and column 3 give 10 * 2 + 3 = 23. The cast comes before the product
    // so that it is not computed in int.
    return static_cast<long long>(table->GetColumnCount()) * row + col;
}

void CCellFormulaManager::Add(CTable* table, int row, int col, const char* formula)
{
    if (!table)
        return;
    AddCell(table, row, col, m_pFormulas->AddFormula(formula));
}

int CCellFormulaManager::AddFormulaText(const char* formula)
{
    return m_pFormulas->AddFormula(formula);
}

void CCellFormulaManager::AddCell(CTable* table, int row, int col, int formulaId)
{
    if (!table)
        return;
    auto& cells = m_tables[table];
    if (!cells)
        cells = std::make_unique<std::map<long long, int>>();
    (*cells)[CellKey(table, row, col)] = formulaId;
}

std::string CCellFormulaManager::Lookup(CTable* table, int row, int col) const
{
    auto found = m_tables.find(table);
    if (!table || found == m_tables.end())
        return {};
    auto cell = found->second->find(CellKey(table, row, col));
    return cell == found->second->end() ? std::string() : m_pFormulas->GetFormula(cell->second);
}

void CCellFormulaManager::Clear()
{
    // The cells hold numbers from the store, which start again from 0, so both must be emptied
    // together.
    m_tables.clear();
    m_pFormulas->Clear();
}

} // namespace Mirelda
