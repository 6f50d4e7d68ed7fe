#pragma once

// The model of a chooser form: the records of the form's `Sql` (with the
// designer's `Condition` and the caller's condition) one per float row,
// column 0 a tick mark ("0" or "1"), every other stored cell the field its
// cell names. Ticking collects the key field's values; `Save` runs
// `SqlSave` with them as "id", and `Filter` reloads through the condition
// builder.
//
// Statements are filled with the escaping form of ReportUtil::ReplaceParam:
// every value of the caller's parameters and "startdate"/"enddate" enters
// escaped by the connection; "id" is made of keys escaped one by one and
// enters as it is. Conditions are joined as " where (D) and (C)", so an OR
// on one side never widens the other.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "asset/commonlib/TessilonExport.h"
#include "asset/commonlib/database/TableModelBase.h"

class ICloseAccountDate;
class IProperties;
class IUnit;

namespace mysqlpp {
class Connection;
class StoreQueryResult;
}  // namespace mysqlpp
namespace ZelkorTable {
class DictionFactory;
}

class TESSILON_API ChooseTableModel : public TableModelBase {
public:
    // Nothing given is owned; every pointer but the connection may be null.
    ChooseTableModel(mysqlpp::Connection* connection, ICloseAccountDate* dates, IUnit* units,
                     ZelkorTable::DictionFactory* dictions, IProperties* parameters, const std::string& keyField,
                     const std::string& conditionForm);
    ~ChooseTableModel() override;
    ChooseTableModel(const ChooseTableModel&) = delete;
    ChooseTableModel& operator=(const ChooseTableModel&) = delete;

    // 1 when the query ran; 0 without `Sql` or after a database error
    // (shown).
    bool Load(const char* condition) override;
    // Runs `SqlSave` with the chosen keys; true when it ran or had nothing
    // to run, false after a database error (shown).
    bool Save(const char* ignored) override;
    void Clear() override;
    bool IsCellEditable(int row, int col) const override;
    using TableModelBase::SetCellValue;
    int SetCellValue(int row, int col, Variant& value) override;
    std::string GetCellValue(int row, int col) const override;
    bool IsFloatRow(int row) const override;
    int OriPhyRowToFloatRow(int phyRow) const override;

    virtual void Select();
    virtual void UnSelect();
    virtual void SelectAll();
    virtual void SelectNo();
    virtual void SelectRedir();
    virtual void Filter();
    virtual void GetSelectedIDs(std::set<std::string>& ids) const;
    virtual int GetSelCount() const;

    // True when the result has the field, letter case aside.
    static bool FindFldName(const mysqlpp::StoreQueryResult& result, const char* field);

    // The statement the last Load ran (after its parameters were filled).
    const std::string& GetLastSql() const { return m_strLastSql; }
    int GetRecordCount() const;

protected:
    // The condition builder's OK: its condition, or false when cancelled.
    virtual bool RunConditionBuilder(std::string& condition);

private:
    int RecordOfRow(int row) const;
    std::string KeyOf(int record) const;
    void Tick(int record, bool on);
    std::string FillParams(const std::string& sql, const std::string* ids) const;
    // The result's field index of the column's cell, -1 when none.
    int FieldOfColumn(int row, int col) const;

    std::map<int, std::vector<std::string>> m_mapColValues;
    std::unique_ptr<mysqlpp::StoreQueryResult> m_pResult;
    std::vector<std::string> m_vecTicks;
    std::string m_strConditionForm;
    std::string m_strKeyField;
    std::set<std::string> m_setIDs;
    mysqlpp::Connection* m_pConnection;
    IProperties* m_pParameters;
    ICloseAccountDate* m_pDates;
    IUnit* m_pUnits;
    ZelkorTable::DictionFactory* m_pDictions;
    std::string m_strLastSql;
    mutable std::map<int, int> m_mapFieldOfCol;  // column → field index, per load
};
