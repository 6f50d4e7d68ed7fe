#pragma once

// The choices of an advanced (cross) analysis and the template they make:
// one row of cell expressions, the horizontal classification indicators
// first, then the vertical ones, then the statistic indicators; a
// classification indicator whose cell has a dictionary of several levels
// stands for one expression per level (its code cut to the level and padded
// with zeros). The report engine turns such a template, tagged with the
// analysis properties, into its cross result.
//
// An indicator key is a table ID, a full stop and a field name ("FM.DWMC").
// A key whose table or cell is gone is left out of the template.

#include <memory>
#include <string>
#include <vector>

#include "table/Properties.h"

class CCell;
class CScriptDataSource;
class CScriptEngine;
class CTable;
class IUnitManager;
namespace ZelkorTable {
class DictionFactory;
}

namespace Quarne {

class CAdvAnalysisQuery {
public:
    std::vector<std::string> m_horiScalars;
    std::vector<std::string> m_vertScalars;
    std::vector<std::string> m_statScalars;
    bool m_bNeedSum = false;   // "needsum": category totals
    bool m_bSumOnTop = false;  // "sumontop"
    bool m_bIndent = false;    // "indent": one indented header column

    // The task tables, not owned.
    void SetTables(std::vector<CTable*> tables) { m_tables = std::move(tables); }
    const std::vector<CTable*>& GetTables() const { return m_tables; }

    // The cell an indicator key or an expanded expression stands on, and its
    // table; null when the table or the field does not exist.
    const CCell* FindSourceCell(const std::string& text, const CTable** table = nullptr) const;
    // The keys with every dictionary of two or more levels expanded into one
    // expression per level; keys without a cell are dropped.
    std::vector<std::string> Expand(const std::vector<std::string>& keys, ZelkorTable::DictionFactory* dictions) const;
    // Lays the table out as the template of the choices (row 0).
    void Layout(CTable& table, ZelkorTable::DictionFactory* dictions) const;
    // The source cell's style, and its dictionary input when it has one.
    void CopySourceFormat(CTable& table, int row, int col, const CCell& source, const CTable& sourceTable) const;

    // The source cell's description, or the key itself when it has none.
    std::string GetCaption(const std::string& key) const;
    // A copy of the first task table's properties with the analysis keys.
    Properties MakeProperties(ZelkorTable::DictionFactory* dictions) const;

    // Fills the template over the units (empty: all of the unit manager's)
    // under the compiled condition; the result table, or null. The task
    // tables' own properties stay as they are.
    std::unique_ptr<CTable> Execute(IUnitManager* units, CScriptDataSource* dataSource, CScriptEngine* engine,
                                    ZelkorTable::DictionFactory* dictions, const std::string& condition,
                                    std::vector<std::string> unitKeys) const;

private:
    std::vector<std::string> ExistingKeys(const std::vector<std::string>& keys) const;

    std::vector<CTable*> m_tables;
};

}  // namespace Quarne
