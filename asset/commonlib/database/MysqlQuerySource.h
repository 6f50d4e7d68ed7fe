#pragma once

// A cursor over a query that a card table's settings give: `Sql` and
// `SqlCount` (both without WHERE), the designer's `Condition`, `SqlDelete`
// and `SqlUpdate` for the shown record, `UniqueKey` ("table.column", also
// the field name of the key cell), and the field names `IsDelete` and
// `Editable` of cells that must be empty for the record to be deletable or
// modifiable. Every stored cell shows the field of its name.
//
// It never holds more than one page of QUERYCOUNT records: the record query
// always runs with a LIMIT for the current page and the count comes from
// `SqlCount`. Every value filled into a statement (the parameters of Init,
// the cell values of Delete and Update) is escaped by the connection; the
// statements carry their own quotes. Database errors of the page query, the
// count, Delete and Update reach the caller.

#include <map>
#include <memory>
#include <string>

#include "asset/commonlib/database/QueryDataSource.h"
#include "table/Properties.h"

class CTable;

namespace mysqlpp {
class Connection;
class StoreQueryResult;
}  // namespace mysqlpp

class TESSILON_API MysqlQuerySource : public QueryDataSource {
public:
    static constexpr unsigned QUERYCOUNT = 100;

    // Neither the connection nor the table is owned. The extra condition is
    // joined to the table's `Condition`; the tail clause (an ORDER BY or the
    // like) follows the WHERE clause of the record query.
    MysqlQuerySource(mysqlpp::Connection* connection, CTable* table, const char* condition, const char* tail);
    MysqlQuerySource(const MysqlQuerySource& other);
    MysqlQuerySource& operator=(const MysqlQuerySource& other);
    ~MysqlQuerySource() override;

    void MoveNext() override;
    void MovePrev() override;
    void MoveLast() override;
    void MoveFirst() override;
    bool MoveTo(int index) override;
    // The first record whose key cell shows the key, ASCII case ignored.
    bool MoveTo(const char* key) override;
    bool Delete() override;
    bool Modify() override;
    bool Update() override;
    bool IsEof() override;
    bool IsBof() override;
    bool IsModify() override;
    bool IsDelete() override;
    bool IsEditable() override;
    int GetCount() override;
    unsigned GetIndex() override;
    // The value of the key cell, empty without one.
    std::string GetKey() override;

    // Reads the first page and counts; false, and still uninitialised, when
    // there is no record. True at once after a successful call.
    virtual bool Init(const Properties& parameters);

    // The state of the shown record (`zt` of the equipment tables, `xz` of
    // any other key table); reports database errors itself and gives "".
    std::string GetEquipZT(const char* key);

protected:
    // Fills the table from the current record.
    virtual void Load();
    // Runs the page query for the page starting at `start`.
    virtual void Load(int start);
    virtual void Refresh();
    virtual int CalcCount();

private:
    std::string Setting(const char* key) const;
    std::string WhereClause() const;
    std::string Fill(const std::string& sql, IProperties* parameters) const;
    bool RunRecordStatement(const char* key);
    bool FindFieldCell(const std::string& field, int& row, int& col) const;
    // Whether the record may be changed by the flag cell a setting names: no
    // setting allows it, a missing cell forbids it, else the cell must be empty.
    bool FlagCellAllows(const char* setting, bool checkState);

    CTable* m_pTable;
    std::string m_strCondition;
    std::string m_strTail;
    std::unique_ptr<mysqlpp::StoreQueryResult> m_pPage;
    mysqlpp::Connection* m_pConnection;
    bool m_bInit = false;
    bool m_bEditable = false;
    Properties m_parameters;
    unsigned m_nIndex = 0;
    int m_nPageStart = 0;
    int m_nCount = 0;
    // The page's field indexes by upper-cased name, made when it is read.
    std::map<std::string, std::size_t> m_fields;
};
