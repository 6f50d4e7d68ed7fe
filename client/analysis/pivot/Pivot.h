#pragma once

// The pivots of the data-entry window: for the units chosen, the stored
// values of the selected cells of the current table, one row per unit, read
// straight from the table's keyed DBF table. CDefaultPivot lists fields,
// CLKXPivot sums a float table's records per classification code.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dbf/DbfExport.h"
#include "platform/types/Geometry.h"

class CCell;
class CTable;
class Properties;
DBF_NAMESPACE_BEGIN
class MnDatabase;
DBF_NAMESPACE_END
namespace ZelkorTable {
class DictionFactory;
}

namespace Quarne {

class CPivot {
public:
    CPivot() = default;
    virtual ~CPivot();
    CPivot(const CPivot&) = delete;
    CPivot& operator=(const CPivot&) = delete;

    // True when a result was built.
    virtual bool Build() = 0;
    // The result table, whose ownership passes to the caller; the list holds
    // a null pointer when nothing was built.
    virtual std::vector<std::unique_ptr<CTable>> TakeResult();

    // Inputs, set before Build. The selection is the source's selected
    // rectangle (physical indexes) unless set apart.
    void SetSourceTable(CTable* table);
    void SetSelection(CRect selection) { m_rcSelection = selection; }
    std::map<std::string, std::string>& Units() { return m_units; }
    void SetDictionFactory(ZelkorTable::DictionFactory* factory) { m_pDictionFactory = factory; }
    void SetDataTable(MnDatabase* table) { m_pDataTable = table; }
    // True: the selected columns are the series; false: the selected rows.
    void SetColumnsAsSeries(bool columns) { m_bColumnsAsSeries = columns; }
    bool IsColumnsAsSeries() const { return m_bColumnsAsSeries; }

protected:
    // A new result table on the source's style manager, ID "A".
    std::unique_ptr<CTable> NewResult(int units, int cols, int headRows, int headCols) const;
    // The same with its grid still to make (by OnNewTable or a writer of
    // new cells).
    std::unique_ptr<CTable> NewResultTable() const;
    // The unit rows from `first`: name in column 0, key in column 1.
    void WriteUnitRows(CTable& result, int first) const;
    // Text, length 40, left: the two unit columns below the head.
    static void FormatUnitColumns(CTable& result, int firstRow);
    // The cell property keys of that look.
    static void UnitColumnKeys(Properties& keys);
    // Copies the source cell's style and dictionary onto the result cell.
    void TakeCellLook(CTable& result, int row, int col, int sourceRow, int sourceCol) const;
    static void TakeCellLook(CCell& cell, const CCell& source);
    // The unit key of the data table's current record, blanks cut.
    static std::string RecordUnit(MnDatabase& table);

    CTable* m_pSource = nullptr;
    CRect m_rcSelection{0, 0, 0, 0};
    std::map<std::string, std::string> m_units;
    ZelkorTable::DictionFactory* m_pDictionFactory = nullptr;
    MnDatabase* m_pDataTable = nullptr;
    bool m_bColumnsAsSeries = true;
    std::unique_ptr<CTable> m_pResult;
};

class CDefaultPivot : public CPivot {
public:
    bool Build() override;
    const std::vector<std::string>& GetFieldNames() const { return m_fieldNames; }

private:
    // Finds the field names of the selection in the orientation's order.
    void ScanFields();
    void WriteCaptions(CTable& result) const;
    void WriteValues(CTable& result) const;

    std::vector<std::string> m_fieldNames;
    // Per field: its column (columns as series) or row (rows as series).
    std::vector<int> m_fieldPositions;
    // The row (or column) in which the fields were found.
    int m_nFoundAt = -1;
};

class CLKXPivot : public CPivot {
public:
    bool Build() override;
    const std::map<std::string, std::string>& GetCategories() const { return m_categories; }
    const std::map<std::string, std::string>& GetFields() const { return m_fields; }
    const std::string& GetClassField() const { return m_strClassField; }
    void SetLevels(std::vector<int> levels) { m_levels = std::move(levels); }

    // Whether a record's code belongs to the category: equal codes, or a
    // common prefix as long as the category's level.
    static bool MatchCategory(const std::string& record, const std::string& category, const std::vector<int>& levels);

private:
    bool Analyse();
    void ReadLevels();
    // The sums of the chosen units in their order, categories x fields a
    // unit; false, with the message, without a data table.
    bool SumRecords(std::vector<double>& sums) const;
    // Makes the result's grid with the unit rows' cells below the heads:
    // the unit columns' look and their names and codes (as SetCellValue
    // writes them, unless the cells show their names), each field's source
    // look and the sums' texts (none without sums). The heads are left new.
    void WriteBody(CTable& result, const std::vector<double>* sums) const;

    std::map<std::string, std::string> m_categories;
    std::map<std::string, std::string> m_fields;
    std::string m_strClassField;
    std::vector<int> m_levels;
    int m_nBlockFirst = -1;
};

// Gives the task document's pivot commands (40533, 40542) their dialog
// (PivotCommands.cpp).
void InstallPivotCommands();

}  // namespace Quarne
