/*
 * Keeps two maps in step, text to number and number to text, so that adding a known text returns
 * its existing number; null counts as the empty text.
 */
#include "formula/FormulaManager.h"

namespace Mirelda {

int CFormulaManager::GetID(const char* formula) const
{
    auto found = m_ids.find(formula ? formula : "");
    return found == m_ids.end() ? -1 : found->second;
}

std::string CFormulaManager::GetFormula(int id) const
{
    auto found = m_formulas.find(id);
    // An unknown number and a stored empty text give the same answer.
    return found == m_formulas.end() ? std::string() : found->second;
}

int CFormulaManager::AddFormula(const char* formula)
{
    const std::string text = formula ? formula : "";
    auto found = m_ids.find(text);
    if (found != m_ids.end())
        return found->second;
    const int id = ++m_nLastID;
    m_ids.emplace(text, id);
    m_formulas.emplace(id, text);
    return id;
}

void CFormulaManager::Clear()
{
    m_formulas.clear();
    m_ids.clear();
    m_nLastID = -1;
}

} // namespace Mirelda
