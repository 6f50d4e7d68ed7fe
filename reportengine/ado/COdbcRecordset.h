#pragma once

// IRecordset over an executed unixODBC statement, forward only. Made on a
// statement whose result is ready, it reads the column names and types and
// fetches the first row. Values are read as UTF-8 text (the driver's own
// conversion: DECIMAL 12.50 reads "12.50"), each row's values once, when the
// first of them is asked for. The record count is SQLRowCount when that is
// positive, else -1. The statement stays the caller's; it must outlive the
// recordset.
//
// ODBC types map to ADO data types: REAL adSingle; FLOAT, DOUBLE adDouble;
// SMALLINT adSmallInt; INTEGER adInteger; TINYINT adTinyInt; BIGINT
// adBigInt; CHAR adChar; WCHAR adWChar; WVARCHAR adVarWChar; VARCHAR
// adVarChar; LONGVARCHAR adLongVarChar; DECIMAL, NUMERIC adNumeric; DATE
// adDBDate; TIME adDBTime; TIMESTAMP adDBTimeStamp; anything else
// adVariant.

#include <sql.h>

#include <optional>
#include <string>
#include <vector>

#include "reportengine/ado/IRecordset.h"

class VOSSITER_API COdbcRecordset : public IRecordset {
public:
    // Throws RecordsetError when the result cannot be described or its first
    // row not fetched.
    explicit COdbcRecordset(SQLHSTMT statement);
    ~COdbcRecordset() override;

    bool IsEOF() override { return m_bEOF; }
    void MoveNext() override;
    long GetRecordCount() override;
    int GetFieldCount() override { return static_cast<int>(m_names.size()); }
    std::string GetFieldName(int index) override;
    int GetFieldType(int index) override;
    Variant GetFieldValue(int index) override;

    // The ADO data type of an ODBC SQL type.
    static int AdoTypeOf(SQLSMALLINT sqlType);

private:
    void Fetch();
    void ReadRow();
    void CheckIndex(int index) const;

    SQLHSTMT m_hStatement;
    std::vector<std::string> m_names;
    std::vector<int> m_types;
    bool m_bEOF = true;
    bool m_bRead = false;
    // The current row's values, or the error of reading each.
    std::vector<Variant> m_values;
    std::vector<std::optional<std::string>> m_errors;
};
