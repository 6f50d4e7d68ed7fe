#pragma once

// The base of the asset line's models that feed a table from MySQL. It has
// no records and shows the table's own cells; what every derived model
// shares is the row arithmetic: records are presented as float rows right
// after the table's float template row, so model row r maps to
//   r                         while no record is presented or r is at or
//                             before the template row;
//   (template row, r - tmpl)  for a float row;
//   r - float rows            for a row after the float rows.
// Derived models set m_nRowCount in their Load (inner rows plus records)
// and override IsFloatRow.

#include <string>

#include "asset/commonlib/TessilonExport.h"
#include "table/TableModel.h"

class CTable;

namespace mysqlpp {
class Row;
}

class TESSILON_API TableModelBase : public ZelkorTable::TableModel {
public:
    TableModelBase();
    ~TableModelBase() override;
    TableModelBase(const TableModelBase&) = default;
    TableModelBase& operator=(const TableModelBase&) = default;

    bool Load(const char* condition) override;
    bool Save(const char* key) override;
    void Clear() override;
    int GetRowCount() const override;
    bool IsCellEditable(int row, int col) const override;
    int SetCellValue(int row, int col, const char* value) override;
    int SetCellValue(int row, int col, Variant& value) override;
    std::string GetCellValue(int row, int col) const override;
    bool IsFloatRow(int row) const override;
    void FloatRowToPhyRow(int row, int& phyRow, int& floatIndex) const override;
    int OriPhyRowToFloatRow(int phyRow) const override;
    int InsertFloatRow(int row, int count, int after) override;
    int DeleteFloatRow(int row, int count) override;
    // Ignores its argument: the base knows one template row.
    int GetFloatRowCount(int phyRow) const override;
    bool IsReadOnly() const override;
    void SetReadOnly(bool readOnly) override;
    void ResetProperties(const IProperties* properties) override;
    std::string GetRowProperty(int row, const char* key) const override;

    // Binds the table (not owned): drops the records (Clear), presents the
    // table's own rows and finds its first float template row.
    void SetTable(CTable* table);

    // The named field as text, empty for NULL; a name the row lacks throws
    // mysqlpp::BadFieldName.
    static std::string GetFieldValue(const mysqlpp::Row& row, const char* field);

    // The row arithmetic of every model whose records stand as float rows
    // right after the design's template row `templ` (none when templ < 0):
    // a displayed row to its design row and record (1 … records; 0 for a
    // design row), and a design row to the row it is displayed at.
    static void RecordRowToDesignRow(int row, int templ, int records, int& phyRow, int& floatIndex);
    static int DesignRowToRecordRow(int phyRow, int templ, int records);

protected:
    // The row arithmetic of a model whose records are the float rows right
    // after the template row, given its record count.
    bool IsRecordRow(int row, int records) const;
    void RecordRowToPhyRow(int row, int records, int& phyRow, int& floatIndex) const;
    int PhyRowToRecordRow(int phyRow, int records) const;

    CTable* m_pTable = nullptr;
    int m_nRowCount = 1;
    int m_nFloatTemplRow = -1;
    bool m_bReadOnly = false;
};
