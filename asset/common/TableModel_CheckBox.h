#pragma once

// The asset line's pick list: the records of one MySQL table (the category
// setting "MainTable" unless SetDBTable names another), one float row per
// record right after the table's float template row, column 0 the record's
// tick ("1" ticked, "0" not), every other stored cell the record's field
// that the cell names. Save collects the ticked records' keys; Filter
// narrows the condition of the last Load through the condition builder.
//
// The table name enters the statement as a quoted identifier; the
// condition is a WHERE clause built by the program or the condition
// builder and enters as given.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "asset/common/CorvasseExport.h"
#include "asset/commonlib/database/TableModelBase.h"

namespace mysqlpp {
class Connection;
}  // namespace mysqlpp

namespace COMMON {

class CORVASSE_API TableModel_CheckBox : public TableModelBase {
public:
    TableModel_CheckBox();
    ~TableModel_CheckBox() override;
    // A result set has one owner: a copy takes it over and leaves the
    // source without records.
    TableModel_CheckBox(const TableModel_CheckBox& other);
    TableModel_CheckBox& operator=(const TableModel_CheckBox& other);

    // 1 when the records were read; 0 after a database error (shown), which
    // keeps the earlier records and row count but drops every tick.
    bool Load(const char* condition) override;
    // Collects the ticked records' keys; 1.
    bool Save(const char* ignored) override;
    void Clear() override;
    bool IsCellEditable(int row, int col) const override;
    using TableModelBase::SetCellValue;
    int SetCellValue(int row, int col, Variant& value) override;
    std::string GetCellValue(int row, int col) const override;
    // Final: GetCellValue finds a row's record without these calls.
    bool IsFloatRow(int row) const final;
    void FloatRowToPhyRow(int row, int& phyRow, int& floatIndex) const final;
    int OriPhyRowToFloatRow(int phyRow) const override;

    virtual void Select();
    virtual void UnSelect();
    virtual void SelectAll();
    virtual void SelectNo();
    virtual void SelectRedir();
    // Opens the condition builder over the named table (the category
    // setting "PRODUCE_FORMULA_MAIN" when empty) and reloads with the
    // stored condition narrowed by the built one.
    virtual void Filter(const std::string& table);

    void SetDBTable(const char* table);
    const std::string& GetDBTable() const { return m_strDBTable; }
    const std::string& GetCondition() const { return m_strCondition; }
    // The statement the last Load ran.
    const std::string& GetLastSql() const { return m_strLastSql; }
    int GetRecordCount() const;

    // The keys the last Save collected.
    void GetSelectedIDs(std::set<std::string>& ids) const;
    // The ticked records' "MainID", "MainBM" and "MainName" fields, in
    // record order; on a database error (shown) what was read before it.
    void GetSelectedIDs(std::vector<std::string>& ids, std::vector<std::string>& codes,
                        std::vector<std::string>& names) const;

    // The new condition of a filter: "(base) and (built)", or the one that
    // is not empty.
    static std::string JoinConditions(const std::string& base, const std::string& built);

protected:
    // The connection the records come from (the core engine's).
    virtual mysqlpp::Connection* Connection() const;
    // The condition builder: true with its condition on OK.
    virtual bool RunConditionBuilder(const std::string& table, std::string& condition);
    // The result's field index of the name, -1 when the result lacks it.
    int FieldIndex(const std::string& name) const;
    std::string FieldText(int record, int field) const;

private:
    struct Records;

    // The result's field index of a record cell's column, -1 for none: the
    // one found for the column since the load, else LookUpColumnField's.
    int ColumnField(int row, int col) const;
    [[gnu::noinline]] int LookUpColumnField(int row, int col) const;
    static constexpr int kUnknownField = -2;
    // Sets the tick of every record row in the table's selected range.
    void SetSelectedTicks(const char* state);

    // The last load's records, null before the first load.
    mutable std::unique_ptr<Records> m_pResult;
    std::vector<std::string> m_vecCheckStates;
    std::string m_strCondition;
    std::set<std::string> m_setSelectedIDs;
    std::string m_strDBTable;
    std::string m_strLastSql;
    bool m_bKeyWarned = false;
    mutable std::map<std::string, int> m_mapFieldIndex;  // per load
    mutable std::vector<int> m_vecColumnField;           // per load: column to field, or kUnknownField
};

}  // namespace COMMON
