#pragma once

#include <map>
#include <memory>
#include <string>

#include "formula/MireldaExport.h"

class CTable;

namespace Mirelda {

class CFormulaManager;

// The cell formula registry: for each stored data cell that a compiled
// calculation formula references, the formula text. One instance for the
// process, in memory only, used from one thread. It is neither copyable nor
// movable: it owns its per-table maps and its formula store.
class MIRELDA_API CCellFormulaManager {
public:
    virtual ~CCellFormulaManager();
    CCellFormulaManager(const CCellFormulaManager&) = delete;
    CCellFormulaManager& operator=(const CCellFormulaManager&) = delete;
    CCellFormulaManager(CCellFormulaManager&&) = delete;
    CCellFormulaManager& operator=(CCellFormulaManager&&) = delete;

    static CCellFormulaManager* GetInstance();

    // Whether compilation registers cells; off until enabled.
    void SetEnable(int enable) { m_nEnable = enable; }
    int IsEnable() const { return m_nEnable; }

    // Maps the cell (physical row and column from 0) to the formula text; a
    // cell registered again gets the later text.
    void Add(CTable* table, int row, int col, const char* formula);
    // The number of a formula text in the store (a new text gets the next
    // number), and the cell mapped to a text by that number: what Add does,
    // in two steps, for compilations that register many cells with one text.
    int AddFormulaText(const char* formula);
    void AddCell(CTable* table, int row, int col, int formulaId);
    // The text registered for the cell, or the empty text.
    std::string Lookup(CTable* table, int row, int col) const;
    // Forgets every cell and text; numbers start again from 0.
    void Clear();

    // The source text of the compilation under way.
    static std::string m_strFormula;
    static CCellFormulaManager* m_pCellFormulaManager;

private:
    CCellFormulaManager();
    // The key of a cell: the table's present column count times the row,
    // plus the column. Wide enough for the largest table.
    static long long CellKey(const CTable* table, int row, int col);

    std::map<CTable*, std::unique_ptr<std::map<long long, int>>> m_tables;
    int m_nEnable = 0;
    std::unique_ptr<CFormulaManager> m_pFormulas;
};

} // namespace Mirelda
