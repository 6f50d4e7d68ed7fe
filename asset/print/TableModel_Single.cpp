/*
 * Holds one record as named texts and lets the bound cells read and edit it by field name. Load
 * lays down numeric defaults, then the read-only names, then the first row of the select over the
 * defaults, so a later step that fails or finds nothing leaves the earlier ones standing. The
 * cells and Save share m_values, so two cells bound to one field show the same text.
 */
#include "asset/print/TableModel_Single.h"

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/print/PrintModelSql.h"
#include "asset/print/SqlFileRun.h"
#include "platform/text/Text.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace Pelandro {

TableModel_Single::TableModel_Single(mysqlpp::Connection* connection, IProperties* params)
    : m_pConnection(connection), m_pParams(params)
{
}

TableModel_Single::~TableModel_Single() = default;

void TableModel_Single::Clear()
{
    m_values = Properties();
    m_readOnly.clear();
    m_strKey.clear();
}

bool TableModel_Single::Load(const char* key)
{
    Clear();
    if (!m_pTable)
        return true;
    m_nRowCount = m_pTable->GetInnerRowCount();
    for (int row = 0; row < m_nRowCount; ++row) {
        for (int col = 0; col < m_pTable->GetColumnCount(); ++col) {
            const CCell* cell = m_pTable->GetCellPtr(row, col);
            if (cell && cell->IsStore() && cell->IsEffective() && cell->IsNumeric())
                m_values.SetString(m_pTable->GetCellDBFieldName(row, col), "0");
        }
    }
    // Kept for GetKey; the select below is filled from m_pParams and does not use it.
    m_strKey = key ? key : "";
    const Properties* settings = m_pTable->GetProperties();
    std::string names = settings->GetString("readonly", "");
    std::size_t start = 0;
    // The list " sbid, ,yz" gives SBID and YZ: names are trimmed and empty ones dropped. The test
    // is <= because a trailing comma puts start at names.size(), where substr still yields an
    // empty text.
    while (start <= names.size()) {
        const std::size_t comma = names.find(',', start);
        const std::string name(Text::Trim(
            names.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (!name.empty())
            m_readOnly.insert(Text::AsciiUpper(name));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    const std::string init = settings->GetString("InitValue", "");
    if (init.empty())
        return true;
    return ShowingDbErrors([&] {
        if (!m_pConnection)
            throw mysqlpp::BadQuery("未知错误.");
        const mysqlpp::StoreQueryResult result =
            Tessilon::SqlStore(m_pConnection, FillStatement(m_pConnection, init, m_pParams));
        if (result.num_rows() == 0)
            return;
        // Stores columns that no cell shows as well, so DBSave can refer to them. Rows after the
        // first are ignored.
        for (std::size_t i = 0; i < result.num_fields(); ++i) {
            const std::string name = Text::AsciiUpper(result.field_name(static_cast<int>(i)));
            m_values.SetString(name, Tessilon::SqlFieldText(result[0][i]).c_str());
        }
    });
}

bool TableModel_Single::IsCellEditable(int row, int col) const
{
    if (!TableModelBase::IsCellEditable(row, col))
        return false;
    // The set holds upper-case names and compares exactly, so the table must give its field name
    // in upper case to match.
    return m_readOnly.count(m_pTable->GetCellDBFieldName(row, col)) == 0;
}

int TableModel_Single::SetCellValue(int row, int col, Variant& value)
{
    const std::string field = m_pTable ? m_pTable->GetCellDBFieldName(row, col) : std::string();
    if (field.empty())
        return row;
    std::string text(Text::Trim(value.ToString()));
    const CCell* cell = m_pTable->GetCellPtr(row, col);
    // Clearing a numeric cell, or typing only blanks, stores "0", the same default that Load gives
    // it.
    if (text.empty() && cell && cell->IsNumeric())
        text = "0";
    m_values.SetString(field, text.c_str());
    return row;
}

std::string TableModel_Single::GetCellValue(int row, int col) const
{
    const std::string field = m_pTable ? m_pTable->GetCellDBFieldName(row, col) : std::string();
    if (field.empty())
        return TableModelBase::GetCellValue(row, col);
    return m_values.GetString(field, "");
}

void TableModel_Single::FloatRowToPhyRow(int row, int& phyRow, int& floatIndex) const
{
    phyRow = row;
    floatIndex = 0;
}

bool TableModel_Single::Save(const char*)
{
    const std::string save = m_pTable ? m_pTable->GetProperties()->GetString("DBSave", "") : std::string();
    if (save.empty())
        return true;
    Properties bag;
    if (m_pParams)
        m_pParams->CopyTo(&bag);
    // Copied after the caller's parameters, so that the record's value counts where both have the
    // name.
    m_values.CopyTo(&bag);
    return RunSqlStatements({FillStatement(m_pConnection, save, &bag)});
}

}  // namespace Pelandro
