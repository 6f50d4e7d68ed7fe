#pragma once

// The editable model of a float table of a print table set: the records
// of the table's "InitValue" statement under its "Condition" and the
// caller's (joined as "(C) and (A)", one side alone as "(C)"), shown as
// float rows right after the float template row, one column of texts per editable column; "DBSave"
// is written once per record, filled from that record's cells, into a
// temporary SQL file that the MySQL client runs. Not COMMON::TableModel_Multi:
// the print module's own class.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "asset/commonlib/database/TableModelBase.h"
#include "asset/print/PelandroAssetExport.h"

class IProperties;

namespace mysqlpp {
class Connection;
class StoreQueryResult;
}  // namespace mysqlpp

namespace Pelandro {

class PELANDRO_ASSET_API TableModel_Multi : public TableModelBase {
public:
    // Neither owned; the bag (the caller's parameters) may be null.
    TableModel_Multi(mysqlpp::Connection* connection, IProperties* params);
    ~TableModel_Multi() override;
    TableModel_Multi(const TableModel_Multi&) = delete;
    TableModel_Multi& operator=(const TableModel_Multi&) = delete;

    // False after the database's message; the design rows stay.
    bool Load(const char* condition) override;
    // Runs "DBSave" for every record; false after the client's message.
    bool Save(const char* key) override;
    void Clear() override;
    bool IsCellEditable(int row, int col) const override;
    using TableModelBase::SetCellValue;
    int SetCellValue(int row, int col, Variant& value) override;
    std::string GetCellValue(int row, int col) const override;
    bool IsFloatRow(int row) const override;
    void FloatRowToPhyRow(int row, int& phyRow, int& floatIndex) const override;
    int OriPhyRowToFloatRow(int phyRow) const override;

    int Records() const;
    // The statement the last Load ran.
    const std::string& GetLastSql() const { return m_strLastSql; }

private:
    std::string FieldValue(int record, const std::string& field) const;

    std::map<int, std::vector<std::string>> m_columnValues;
    std::unique_ptr<mysqlpp::StoreQueryResult> m_pResult;
    mysqlpp::Connection* m_pConnection;
    IProperties* m_pParams;
    std::string m_strLastSql;
};

}  // namespace Pelandro
