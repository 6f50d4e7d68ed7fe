#pragma once

// Edits one MySQL table as the float rows of a form: the table's first
// column is the integer `ID`, its others follow the form's columns (form
// column c shows table column c + 1). Model row 0 is the heading, row 1 the
// float template, rows 2 to N + 1 the N entries, later rows the form's inner
// rows from 2 on. Edits stay in the entries until Save; deleted rows leave
// the database at once. Every statement goes through the process's
// connection (MysqlppConnectionManager).
//
// Each loaded entry keeps its own ID and the field texts of its row, so
// blank rows inserted before it never shift what it shows or writes.

#include <memory>
#include <string>
#include <vector>

#include "asset/commonlib/TessilonExport.h"
#include "table/TableModel.h"

class CTable;
class Config;

namespace mysqlpp {
class Connection;
class StoreQueryResult;
}  // namespace mysqlpp

class TESSILON_API CEditTableModel : public ZelkorTable::TableModel {
public:
    CEditTableModel();
    ~CEditTableModel() override;
    CEditTableModel(const CEditTableModel&) = delete;
    CEditTableModel& operator=(const CEditTableModel&) = delete;

    // The table is not owned; the settings are kept but not used.
    virtual void Init(CTable* table, const char* tableName, Config* settings);

    // Reads the table's columns and records; the condition is a clause the
    // program gives (WHERE, ORDER BY). False, with no entries, when either
    // query fails. An empty table gets one blank entry.
    bool Load(const char* condition) override;
    // Writes the changed entries; false when a database error stopped the
    // saving (shown once), so the caller keeps its modified flag.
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
    int GetFloatRowCount(int phyRow) const override;
    bool IsReadOnly() const override;
    void SetReadOnly(bool readOnly) override;
    void ResetProperties(const IProperties* properties) override;
    std::string GetRowProperty(int row, const char* key) const override;

protected:
    struct Entry {
        int id = -1;  // -1 until the record is in the database
        std::vector<std::string> loaded;  // the record's fields after the ID, as read
        std::unique_ptr<std::vector<std::string>> values;  // null while unchanged
    };

    // Runs the record query into the rows result; null on a database error,
    // which is not reported.
    mysqlpp::StoreQueryResult* GetResults();
    bool UpdateDatabase();
    void DeleteRecordes(int id);
    void FreeFloatRows();

    std::vector<std::unique_ptr<Entry>> m_records;
    CTable* m_pTable = nullptr;
    int m_nFieldCount = 0;
    Config* m_pConfig = nullptr;
    std::string m_strTableName;
    std::unique_ptr<mysqlpp::StoreQueryResult> m_pRows;
    std::unique_ptr<mysqlpp::StoreQueryResult> m_pColumns;
    std::string m_strCondition;

private:
    int EntryIndex(int row) const;
    std::string RecordQuery() const;
};

// Hides the float template rows of a table bound to its records: the user
// edits the records, not the empty design row they are made from (the
// grid would show it as a yellow row "~n" above the data). Call it after
// the model is set and loaded; the table must not show hidden rows.
TESSILON_API void HideFloatTemplateRows(CTable* table);
