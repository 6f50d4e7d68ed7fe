#pragma once

// The editable model of a fixed table of a print table set: one record,
// the first row of the table's "InitValue" statement, kept under the
// upper-cased column names, so every cell bound to a field shows its
// value; numeric cells start at "0"; the fields that "readonly" lists
// (commas between) cannot be edited. "DBSave", filled from the values, is
// run once through a temporary SQL file and the MySQL client. Not
// COMMON::TableModle_Single: the print module's own class.

#include <set>
#include <string>

#include "asset/commonlib/database/TableModelBase.h"
#include "asset/print/PelandroAssetExport.h"
#include "table/Properties.h"

namespace mysqlpp {
class Connection;
}

namespace Pelandro {

class PELANDRO_ASSET_API TableModel_Single : public TableModelBase {
public:
    // Neither owned; the bag (the caller's parameters) may be null.
    TableModel_Single(mysqlpp::Connection* connection, IProperties* params);
    ~TableModel_Single() override;
    TableModel_Single(const TableModel_Single&) = delete;
    TableModel_Single& operator=(const TableModel_Single&) = delete;

    // False after the database's message; the defaults stay.
    bool Load(const char* key) override;
    // Runs "DBSave" once; true without one, false after the client's message.
    bool Save(const char* key) override;
    void Clear() override;
    bool IsCellEditable(int row, int col) const override;
    using TableModelBase::SetCellValue;
    int SetCellValue(int row, int col, Variant& value) override;
    std::string GetCellValue(int row, int col) const override;
    void FloatRowToPhyRow(int row, int& phyRow, int& floatIndex) const override;

    const Properties& GetValues() const { return m_values; }
    const std::string& GetKey() const { return m_strKey; }

private:
    std::string m_strKey;
    Properties m_values;
    mysqlpp::Connection* m_pConnection;
    IProperties* m_pParams;
    std::set<std::string> m_readOnly;
};

}  // namespace Pelandro
