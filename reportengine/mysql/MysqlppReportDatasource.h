#pragma once

// A record source over a MySQL query result kept in memory: a stored result
// of mysql++, or a MysqlStoredResult, whose rows are read where the client
// library keeps them (the one to use for fills over many rows). Next makes
// the next row current, forwards only. No row is copied, so the result is
// the caller's and must outlive the source and every engine that reads
// through it.
//
// A fill without a common script may leave the cells whose script is only
// a column's name to the source (GetDirectField, MysqlDirectField.h): it
// reads the current row's value and writes the text the script would give.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <mysql++/result.h>
#include <mysql++/row.h>

#include "reportengine/ReportDataSource.h"
#include "reportengine/mysql/VelquardExport.h"

class MysqlDirectField;
class MysqlStoredResult;

class VELQUARD_API MysqlppReportDatasource : public ReportDataSource {
public:
    explicit MysqlppReportDatasource(mysqlpp::StoreQueryResult* result);
    explicit MysqlppReportDatasource(MysqlStoredResult* result);
    ~MysqlppReportDatasource() override;

    // The number of rows of the result (0 without one).
    int GetRecordCount() override;
    // 1 and the next row current, or 0 past the last row (the last row
    // stays current).
    int Next() override;

    // The mysql++ result, when the source was made over one.
    mysqlpp::StoreQueryResult* GetResultSet() const { return m_pResult; }

    // The result's columns, for the row object.
    std::size_t GetColumnCount() const;
    std::string GetColumnName(std::size_t index) const;
    mysqlpp::mysql_type_info GetColumnType(std::size_t index) const;
    // The current row's value of the column: false before the first row or
    // for a column the result lacks; a NULL gives null true and no bytes.
    bool GetValue(std::size_t index, std::string_view& bytes, bool& null) const;
    // The client library's rows, once a row of them is current (null for a
    // mysql++ result or before the first row): GetValue of the current row
    // is theirs, read without a call here.
    const MysqlStoredResult* GetCurrentStoredRows() const { return m_nNext > 0 ? m_pStored : nullptr; }

    // A field for a cell script that only names a column (its name in lower
    // case, as the fill lower-cases scripts) of a number or text type; null
    // for any other script, which then runs.
    std::unique_ptr<ReportDirectField> GetDirectField(const CTable* design, const std::string& script) override;
    // Told by the row object of every read of a column by a script, so that
    // a field can see that its script reads its column (MysqlDirectField).
    void NoteColumnRead(std::size_t index)
    {
        if (m_pWatchedField)
            SettleWatchedField(index);
    }

private:
    friend class MysqlDirectField;
    static constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);
    // The column a script reads by the name, or kNoColumn.
    std::size_t FindColumnByName(std::string_view name);
    // The watched field gets the column read, or kNoColumn when the fill
    // asked the source for something else first.
    void SettleWatchedField(std::size_t index);
    void EndWatch()
    {
        if (m_pWatchedField)
            SettleWatchedField(kNoColumn);
    }

    mysqlpp::StoreQueryResult* m_pResult = nullptr;
    MysqlStoredResult* m_pStored = nullptr;
    std::size_t m_nNext = 0;
    // The last row Next made current of a stored result: the client library
    // gives no row after the last, so the source keeps it current.
    bool m_bStoredEnded = false;
    // The field whose script runs now for the first time, waiting for the
    // first column read; null when none is.
    MysqlDirectField* m_pWatchedField = nullptr;
    // The columns by their lower-cased names, made for the first field.
    std::map<std::string, std::size_t, std::less<>> m_columnsByName;
    bool m_bColumnsNamed = false;
};
