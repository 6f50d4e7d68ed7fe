/*
 * Shows the records of a select as extra rows below a template row and writes them back with one
 * statement per record. Load builds and runs the select, keeps the whole result and copies the
 * editable columns into m_columnValues; SetCellValue changes those copies, not the result.
 * GetCellValue prefers the copy and falls back on the result, and Save gathers a record's cells
 * through it. These methods share one row rule: record k, counted from 0, lies at row
 * m_nFloatTemplRow + 1 + k.
 */
#include "asset/print/TableModel_Multi.h"

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/database/ChooseTableModel.h"
#include "asset/print/PrintModelSql.h"
#include "asset/print/SqlFileRun.h"
#include "platform/ui/MessageSink.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/Table.h"

namespace Pelandro {

TableModel_Multi::TableModel_Multi(mysqlpp::Connection* connection, IProperties* params)
    : m_pConnection(connection), m_pParams(params)
{
}

// Defined here because the header only forward-declares StoreQueryResult, and unique_ptr needs the
// complete type to delete it.
TableModel_Multi::~TableModel_Multi() = default;

void TableModel_Multi::Clear()
{
    // The records go; the template row is the bound table's (SetTable).
    m_nRowCount = 0;
    m_columnValues.clear();
}

int TableModel_Multi::Records() const
{
    return m_pResult ? static_cast<int>(m_pResult->num_rows()) : 0;
}

bool TableModel_Multi::IsCellEditable(int row, int col) const
{
    return TableModelBase::IsCellEditable(row, col);
}

bool TableModel_Multi::Load(const char* condition)
{
    Clear();
    // Released before the early returns, so that a load that is skipped or fails leaves Records()
    // at 0.
    m_pResult.reset();
    m_strLastSql.clear();
    if (!m_pTable)
        return true;
    m_nRowCount = m_pTable->GetInnerRowCount();
    const Properties* settings = m_pTable->GetProperties();
    const std::string init = settings->GetString("InitValue", "");
    const std::string own = settings->GetString("Condition", "");
    const std::string given = condition ? condition : "";
    // Each side in parentheses, so that an OR in one never widens the other.
    std::string where;
    for (const std::string* side : {&own, &given})
        if (!side->empty())
            where += (where.empty() ? "(" : " and (") + *side + ")";
    if (init.empty())
        return true;
    return ShowingDbErrors([&] {
        if (!m_pConnection)
            throw mysqlpp::BadQuery("未知错误.");
        std::string sql = init;
        // Appended to the end of InitValue, so a statement used with a condition must not bring
        // its own where or order part. FillStatement runs afterwards and so sees the conditions
        // too.
        if (!where.empty())
            sql += " where " + where;
        m_strLastSql = FillStatement(m_pConnection, sql, m_pParams);
        auto result = std::make_unique<mysqlpp::StoreQueryResult>(Tessilon::SqlStore(m_pConnection, m_strLastSql));
        const int records = static_cast<int>(result->num_rows());
        for (int col = 0; m_nFloatTemplRow >= 0 && col < m_pTable->GetColumnCount(); ++col) {
            if (!IsCellEditable(m_nFloatTemplRow, col))
                continue;
            const CCell* cell = m_pTable->GetCellPtr(m_nFloatTemplRow, col);
            // Starts with the defaults. NULL, an empty field or a column missing from the result
            // keeps them, so 5, NULL, 7 in a numeric column becomes "5", "0", "7".
            std::vector<std::string> values(static_cast<std::size_t>(records),
                                            cell && cell->IsNumeric() ? "0" : "");
            const std::string field = m_pTable->GetCellDBFieldName(m_nFloatTemplRow, col);
            if (!field.empty() && ChooseTableModel::FindFldName(*result, field.c_str())) {
                for (int k = 0; k < records; ++k) {
                    const mysqlpp::String& value = (*result)[static_cast<std::size_t>(k)][field.c_str()];
                    if (!value.is_null() && value.length() > 0)
                        values[static_cast<std::size_t>(k)].assign(value.data(), value.length());
                }
            }
            m_columnValues[col] = std::move(values);
        }
        // Handed over once the columns are filled: if a step above throws, m_pResult stays null
        // and the row count stays at the design rows.
        m_pResult = std::move(result);
        m_nRowCount += records;
    });
}

bool TableModel_Multi::IsFloatRow(int row) const
{
    if (!m_pTable || m_nRowCount == m_pTable->GetInnerRowCount() || m_nFloatTemplRow < 0)
        return false;
    // With the template at row 1 and 3 records, rows 2 to 4 are float rows; row 1 itself is not.
    return row > m_nFloatTemplRow && row <= m_nFloatTemplRow + Records();
}

void TableModel_Multi::FloatRowToPhyRow(int row, int& phyRow, int& floatIndex) const
{
    RecordRowToPhyRow(row, Records(), phyRow, floatIndex);
}

int TableModel_Multi::OriPhyRowToFloatRow(int phyRow) const
{
    return PhyRowToRecordRow(phyRow, Records());
}

int TableModel_Multi::SetCellValue(int row, int col, Variant& value)
{
    if (!IsFloatRow(row))
        return row;
    const std::size_t record = static_cast<std::size_t>(row - m_nFloatTemplRow - 1);
    std::vector<std::string>& values = m_columnValues[col];
    // A column that Load did not copy gets its entry here and must grow to reach the record before
    // the write.
    if (values.size() <= record)
        values.resize(record + 1);
    values[record] = value.ToString();
    return row;
}

std::string TableModel_Multi::FieldValue(int record, const std::string& field) const
{
    std::string text;
    (void)ShowingDbErrors([&] {
        // Checked by name first, since MySQL++ throws on an unknown field; a column the select
        // does not return reads as empty text.
        if (m_pResult && ChooseTableModel::FindFldName(*m_pResult, field.c_str()))
            text = Tessilon::SqlFieldText((*m_pResult)[static_cast<std::size_t>(record)][field.c_str()]);
    });
    return text;
}

std::string TableModel_Multi::GetCellValue(int row, int col) const
{
    if (!IsFloatRow(row))
        return TableModelBase::GetCellValue(row, col);
    const std::string field = m_pTable->GetCellDBFieldName(row, col);
    if (field.empty())
        return {};
    const int record = row - m_nFloatTemplRow - 1;
    const auto found = m_columnValues.find(col);
    if (found != m_columnValues.end() && static_cast<std::size_t>(record) < found->second.size())
        return found->second[static_cast<std::size_t>(record)];
    return FieldValue(record, field);
}

bool TableModel_Multi::Save(const char*)
{
    const std::string save = m_pTable ? m_pTable->GetProperties()->GetString("DBSave", "") : std::string();
    if (save.empty()) {
        MessageBox("操作已成功", {}, MB_OK | MB_ICONINFORMATION);
        return true;
    }
    std::vector<std::string> statements;
    for (int k = 1; k <= Records(); ++k) {
        // The record's cells first, then the caller's parameters.
        Properties bag;
        // Copied before the cells, so that a cell's field replaces a parameter of the same name.
        // The bag is new for each record, so nothing carries over from the one before.
        if (m_pParams)
            m_pParams->CopyTo(&bag);
        const int row = m_nFloatTemplRow + k;
        for (int col = 0; col < m_pTable->GetColumnCount(); ++col) {
            const std::string field = m_pTable->GetCellDBFieldName(row, col);
            if (!field.empty())
                bag.SetString(field, GetCellValue(row, col).c_str());
        }
        statements.push_back(FillStatement(m_pConnection, save, &bag));
    }
    return RunSqlStatements(statements);
}

}  // namespace Pelandro
