/*
 * Presents either a mysql++ stored result or a MysqlStoredResult as one forward-only record
 * source. Each constructor sets one of the two pointers, and the accessors branch on which is set.
 * m_nNext counts the records handed out, so at 0 there is no current record and otherwise the
 * current one is m_nNext - 1. Column reads by scripts also settle the direct field being watched,
 * if there is one.
 */
#include "reportengine/mysql/MysqlppReportDatasource.h"

#include <climits>

#include "reportengine/mysql/MysqlColumnValue.h"
#include "reportengine/mysql/MysqlDirectField.h"
#include "reportengine/mysql/MysqlStoredResult.h"

MysqlppReportDatasource::MysqlppReportDatasource(mysqlpp::StoreQueryResult* result) : m_pResult(result) {}

MysqlppReportDatasource::MysqlppReportDatasource(MysqlStoredResult* result) : m_pStored(result) {}

MysqlppReportDatasource::~MysqlppReportDatasource() = default;

int MysqlppReportDatasource::GetRecordCount()
{
    std::size_t rows = 0;
    if (m_pResult)
        rows = m_pResult->num_rows();
    else if (m_pStored)
        rows = m_pStored->GetRowCount();
    // A count too large for int is reported as INT_MAX instead of being narrowed.
    return rows > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(rows);
}

int MysqlppReportDatasource::Next()
{
    // The watch ends before the record changes, so that a column read for the next record cannot
    // confirm a field asked about this one.
    EndWatch();
    if (m_pStored) {
        // Only while rows are left: the one past the last is never fetched,
        // so the last row stays current.
        if (m_bStoredEnded || m_nNext >= m_pStored->GetRowCount()) {
            m_bStoredEnded = true;
            return 0;
        }
        if (!m_pStored->FetchNext()) {
            // The failed fetch left m_pStored without a row, so GetValue now returns false even
            // though m_nNext is above 0.
            m_bStoredEnded = true;
            return 0;
        }
        ++m_nNext;
        return 1;
    }
    // With 3 rows, three calls return 1 and raise m_nNext to 3; the fourth returns 0 and leaves
    // it, so row 2 stays current.
    if (!m_pResult || m_nNext >= m_pResult->num_rows())
        return 0;
    ++m_nNext;
    return 1;
}

std::size_t MysqlppReportDatasource::GetColumnCount() const
{
    if (m_pResult)
        return m_pResult->num_fields();
    return m_pStored ? m_pStored->GetFieldCount() : 0;
}

std::string MysqlppReportDatasource::GetColumnName(std::size_t index) const
{
    if (m_pResult)
        return index < m_pResult->num_fields() ? m_pResult->field_name(static_cast<int>(index)) : std::string();
    return m_pStored ? m_pStored->GetFieldName(index) : std::string();
}

mysqlpp::mysql_type_info MysqlppReportDatasource::GetColumnType(std::size_t index) const
{
    if (m_pResult && index < m_pResult->num_fields())
        return m_pResult->field_type(static_cast<int>(index));
    if (m_pStored)
        return m_pStored->GetFieldType(index);
    return mysqlpp::mysql_type_info(MYSQL_TYPE_STRING);
}

bool MysqlppReportDatasource::GetValue(std::size_t index, std::string_view& bytes, bool& null) const
{
    if (m_pStored)
        return m_nNext > 0 && m_pStored->GetValue(index, bytes, null);
    if (!m_pResult || m_nNext == 0)
        return false;
    const mysqlpp::Row& row = (*m_pResult)[m_nNext - 1];
    if (!row || index >= row.size())
        return false;
    const mysqlpp::String& value = row[index];
    null = value.is_null();
    bytes = null ? std::string_view() : std::string_view(value.data(), value.length());
    return true;
}

std::unique_ptr<ReportDirectField> MysqlppReportDatasource::GetDirectField(const CTable*, const std::string& script)
{
    return MysqlDirectField::Make(*this, script);
}

std::size_t MysqlppReportDatasource::FindColumnByName(std::string_view name)
{
    // The flag marks the map as built, so a result without columns is not scanned again on each
    // call. The name must already be in lower case, as the keys are.
    if (!m_bColumnsNamed) {
        m_columnsByName = MysqlColumnsByName(*this);
        m_bColumnsNamed = true;
    }
    const auto found = m_columnsByName.find(name);
    return found == m_columnsByName.end() ? kNoColumn : found->second;
}

void MysqlppReportDatasource::SettleWatchedField(std::size_t index)
{
    // Must be called only while a field is watched, since the pointer is used unchecked. It is
    // cleared first, so only the first column read settles the field.
    MysqlDirectField* field = m_pWatchedField;
    m_pWatchedField = nullptr;
    field->Settle(index);
}
