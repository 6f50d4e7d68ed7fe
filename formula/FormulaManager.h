#pragma once

#include <map>
#include <string>

#include "formula/MireldaExport.h"

namespace Mirelda {

// Each distinct formula text once, by number from 0.
class MIRELDA_API CFormulaManager {
public:
    CFormulaManager() = default;
    virtual ~CFormulaManager() = default;

    // The text's number, or -1.
    virtual int GetID(const char* formula) const;
    // The text of a number, or the empty text.
    virtual std::string GetFormula(int id) const;
    // The text's number; a new text gets the next number.
    virtual int AddFormula(const char* formula);
    // Forgets every text; numbers start again from 0.
    virtual void Clear();

private:
    std::map<int, std::string> m_formulas;
    std::map<std::string, int> m_ids;
    int m_nLastID = -1;
};

} // namespace Mirelda
