/*
 * Holds one asset's depreciation record behind the form and writes it out as a filled statement.
 * SetRecord empties the form, stores the fields and works out a missing residual figure; Save then
 * fills the statement from the current values, including what the form has changed since. Clearing
 * also drops the stream, so SetStream has to follow SetRecord for each asset before Save.
 */
#include "asset/finance/TableModel_ZheJiu.h"

#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/finance/FinanceSql.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace {

// Flagged by the form as not for input.
constexpr std::uint32_t kNoInputAttribute = 0x10000;

}  // namespace

TableModel_ZheJiu::TableModel_ZheJiu(const std::string& statement) : m_strStatement(statement) {}

TableModel_ZheJiu::~TableModel_ZheJiu() = default;

// The base class's own result is not passed on, so a caller learns nothing from the true.
bool TableModel_ZheJiu::Load(const char* key)
{
    TableModle_Single::Load(key);
    return true;
}

void TableModel_ZheJiu::Clear()
{
    TableModle_Single::Clear();
    // Detaches the output, so Save refuses until a stream is set again.
    m_pStream = nullptr;
}

bool TableModel_ZheJiu::IsCellEditable(int row, int col) const
{
    if (IsReadOnly() || !m_pTable)
        return false;
    const CCell* cell = m_pTable->GetCellPtr(row, col);
    if (!cell || !cell->IsEffective() || !cell->IsStore() || cell->GetAttribute(kNoInputAttribute))
        return false;
    const std::string field = m_pTable->GetCellDBFieldName(row, col);
    // These fields are refused by name, whatever the form's own flags say.
    for (const char* result : {"LJZJ", "JZ", "YZJE", "YZJL", "DYGZL"})
        if (field == result)
            return false;
    return true;
}

std::string TableModel_ZheJiu::GetValue(const std::string& field) const
{
    std::string value;
    const_cast<TableModel_ZheJiu*>(this)->Values().Lookup(field, value);
    return value;
}

void TableModel_ZheJiu::SetRecord(const std::map<std::string, std::string>& record)
{
    // Has to come first: it clears this model as well, and would wipe fields stored before it.
    if (m_pTable)
        m_pTable->ClearDataArea();
    Load("");
    Properties& values = Values();
    for (const auto& [field, value] : record)
        values.SetString(field, value.c_str());
    CompleteResidual();
}

int TableModel_ZheJiu::DecimalsOf(const char* field) const
{
    int row = 0;
    int col = 0;
    if (m_pTable && m_pTable->GetCellByFieldName(field, row, col))
        if (const CCell* cell = m_pTable->GetCellPtr(row, col))
            return cell->GetDecimal();
    // Used when the form has no cell for the field.
    return 2;
}

// With JE 10000 and CZL 5 the rate is 0.05 and CZ becomes 500; with JE 10000 and CZ 300, CZL
// becomes 3. Nothing changes when both are given, both are missing or the amount is near zero,
// which would otherwise be the divisor.
void TableModel_ZheJiu::CompleteResidual()
{
    const double residual = Finance::LeadingNumber(GetValue("CZ"));
    const double rate = Finance::LeadingNumber(GetValue("CZL")) * 0.01;
    const double amount = Finance::LeadingNumber(GetValue("JE"));
    if (residual < 1e-6 && rate < 1e-6)
        return;
    if (residual > 1e-6 && rate > 1e-7)
        return;
    if (amount < 1e-6)
        return;
    const char* target = residual > 1e-6 ? "CZL" : "CZ";
    const double value = residual > 1e-6 ? residual / amount * 100 : amount * rate;
    char format[16];
    // Builds the number format first: 2 decimals give "%.2f".
    std::snprintf(format, sizeof format, "%%.%df", DecimalsOf(target));
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    Values().SetString(target, text);
}

bool TableModel_ZheJiu::Save(const char* key)
{
    // The key only has to be non-empty; it does not enter the statement.
    if (!m_pStream || !key || !*key)
        return false;
    Properties values = Values();
    *m_pStream << Tessilon::FillStatement(m_pConnection, m_strStatement, &values) << '\n';
    return true;
}
