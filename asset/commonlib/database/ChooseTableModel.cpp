/*
 * Turns a query's records into the float rows of a form, and the user's ticks into a set of keys
 * for a later statement. Load builds and runs the query, then sizes m_vecTicks to the result; that
 * vector's length is the record count which row mapping, reading and ticking rely on. m_vecTicks
 * holds the visible marks and m_setIDs the keys behind them, so the ticking methods change both
 * together. Once its table and connection checks are reached, Load has already dropped the ticks
 * and typed values, so keys must be saved or fetched before reloading.
 */
#include "asset/commonlib/database/ChooseTableModel.h"

#include <strings.h>

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/database/ICloseAccountDate.h"
#include "asset/commonlib/grid/ProduceFormula.h"
#include "platform/types/Variant.h"
#include "platform/ui/MessageSink.h"
#include "table/Properties.h"
#include "table/Table.h"

namespace {

// Only the three mysql++ kinds show their own text; a null pointer or another exception gets the
// general message.
void ShowChooserError(const std::exception* error)
{
    if (error && (dynamic_cast<const mysqlpp::BadQuery*>(error) || dynamic_cast<const mysqlpp::BadConversion*>(error) ||
                  dynamic_cast<const mysqlpp::BadFieldName*>(error)))
        MessageBox(error->what(), {}, MB_OK | MB_ICONERROR);
    else
        MessageBox("未知错误.", {}, MB_OK | MB_ICONERROR);
}

}  // namespace

ChooseTableModel::ChooseTableModel(mysqlpp::Connection* connection, ICloseAccountDate* dates, IUnit* units,
                                   ZelkorTable::DictionFactory* dictions, IProperties* parameters,
                                   const std::string& keyField, const std::string& conditionForm)
    : m_pResult(std::make_unique<mysqlpp::StoreQueryResult>()), m_strConditionForm(conditionForm),
      m_strKeyField(keyField), m_pConnection(connection), m_pParameters(parameters), m_pDates(dates),
      m_pUnits(units), m_pDictions(dictions)
{
}

ChooseTableModel::~ChooseTableModel() = default;

int ChooseTableModel::GetRecordCount() const
{
    return static_cast<int>(m_vecTicks.size());
}

// Works on a local bag, so adding the dates leaves the caller's parameters unchanged. Null `ids`
// selects the filling without a key list, as Load needs.
std::string ChooseTableModel::FillParams(const std::string& sql, const std::string* ids) const
{
    Properties bag;
    if (m_pParameters)
        m_pParameters->CopyTo(&bag);
    if (m_pDates) {
        bag.SetString("startdate", m_pDates->GetStartDate().c_str());
        bag.SetString("enddate", m_pDates->GetEndDate().c_str());
    }
    return ids ? Tessilon::FillStatementWithKeys(m_pConnection, sql, &bag, *ids)
               : Tessilon::FillStatement(m_pConnection, sql, &bag);
}

bool ChooseTableModel::Load(const char* condition)
{
    // Cleared ahead of the early returns, so a Load that stops early reports no records, even
    // though m_pResult may still hold the previous ones.
    m_vecTicks.clear();
    m_setIDs.clear();
    m_mapColValues.clear();
    // Field indexes belong to one result; another statement may place its fields differently.
    m_mapFieldOfCol.clear();
    if (!m_pTable || !m_pConnection)
        return false;
    const Properties* settings = m_pTable->GetProperties();
    std::string sql = settings->GetString("Sql", "");
    if (sql.empty())
        return false;
    const std::string designed = settings->GetString("Condition", "");
    const std::string given = condition ? condition : "";
    std::string where;
    // D "a=1 or b=2" with C "c=3" gives "(a=1 or b=2) and (c=3)". Since " where " is appended to
    // `Sql`, that text must end where a where clause can follow.
    if (!designed.empty() && !given.empty())
        where = "(" + designed + ") and (" + given + ")";
    else if (!designed.empty())
        where = "(" + designed + ")";
    else if (!given.empty())
        where = "(" + given + ")";
    if (!where.empty())
        sql += " where " + where;
    try {
        // Filled after joining, so parameters inside either condition are replaced too. The text
        // is stored before the run and therefore also describes a statement that failed.
        m_strLastSql = FillParams(sql, nullptr);
        mysqlpp::Query query = m_pConnection->query();
        // Makes a failed store throw; otherwise it would return an empty result that looks like a
        // query without records.
        query.enable_exceptions();
        query << m_strLastSql;
        *m_pResult = query.store();
    } catch (const std::exception& error) {
        *m_pResult = mysqlpp::StoreQueryResult();
        m_nRowCount = m_pTable->GetInnerRowCount();
        ShowChooserError(&error);
        return false;
    }
    const std::size_t records = m_pResult->num_rows();
    // With 10 inner rows and 3 records the form has 13 rows; IsFloatRow takes a total equal to the
    // inner count as having no records.
    m_nRowCount = m_pTable->GetInnerRowCount() + static_cast<int>(records);
    m_vecTicks.assign(records, "0");
    return true;
}

void ChooseTableModel::Clear()
{
    // Unlike a failed query, which keeps the inner rows, this leaves no rows and no template row.
    // The old result stays in memory but is out of reach, because the record count is now 0.
    m_nRowCount = 0;
    m_nFloatTemplRow = -1;
    m_vecTicks.clear();
    m_setIDs.clear();
    m_mapColValues.clear();
    m_mapFieldOfCol.clear();
}

// Only the tick column can be edited, and the base class may still refuse it.
bool ChooseTableModel::IsCellEditable(int row, int col) const
{
    return col == 0 && TableModelBase::IsCellEditable(row, col);
}

bool ChooseTableModel::IsFloatRow(int row) const
{
    if (!m_pTable || m_nFloatTemplRow < 0 || m_nRowCount == m_pTable->GetInnerRowCount())
        return false;
    // Records sit directly below the template row: with the template at 4 and 3 records, rows 5, 6
    // and 7 are float rows.
    const int offset = row - m_nFloatTemplRow;
    return offset >= 1 && offset <= GetRecordCount();
}

int ChooseTableModel::OriPhyRowToFloatRow(int phyRow) const
{
    if (m_nFloatTemplRow < 0 || phyRow <= m_nFloatTemplRow)
        return phyRow;
    // Rows below the template move down by the record count: with the template at 4 and 3 records,
    // row 5 becomes 8.
    return phyRow + GetRecordCount();
}

int ChooseTableModel::RecordOfRow(int row) const
{
    if (!IsFloatRow(row))
        return -1;
    return row - m_nFloatTemplRow - 1;
}

bool ChooseTableModel::FindFldName(const mysqlpp::StoreQueryResult& result, const char* field)
{
    if (!field)
        return false;
    try {
        for (std::size_t i = 0; i < result.num_fields(); ++i)
            if (strcasecmp(result.field_name(static_cast<int>(i)).c_str(), field) == 0)
                return true;
    } catch (const std::exception& error) {
        ShowChooserError(&error);
    }
    return false;
}

// The cache is keyed by column alone, so the first row asked decides for the whole load. Misses
// are stored as -1 to spare repeated searches. m_pTable must be set; GetCellValue checks it first.
int ChooseTableModel::FieldOfColumn(int row, int col) const
{
    if (auto found = m_mapFieldOfCol.find(col); found != m_mapFieldOfCol.end())
        return found->second;
    int index = -1;
    const std::string name = m_pTable->GetCellDBFieldName(row, col);
    if (!name.empty()) {
        for (std::size_t i = 0; i < m_pResult->num_fields(); ++i)
            if (strcasecmp(m_pResult->field_name(static_cast<int>(i)).c_str(), name.c_str()) == 0) {
                index = static_cast<int>(i);
                break;
            }
    }
    m_mapFieldOfCol.emplace(col, index);
    return index;
}

std::string ChooseTableModel::GetCellValue(int row, int col) const
{
    if (!m_pTable)
        return {};
    int phyRow = 0;
    int floatIndex = 0;
    FloatRowToPhyRow(row, phyRow, floatIndex);
    if (floatIndex == 0)
        return TableModelBase::GetCellValue(row, col);
    // The float index counts from 1, with 0 meaning a row outside the records, which the base
    // class has answered above.
    const int record = floatIndex - 1;
    if (record < 0 || record >= GetRecordCount())
        return {};
    if (col == 0)
        return m_vecTicks[static_cast<std::size_t>(record)];
    const int field = FieldOfColumn(row, col);
    if (field >= 0) {
        const mysqlpp::String& value = (*m_pResult)[static_cast<std::size_t>(record)][static_cast<std::size_t>(field)];
        return value.is_null() ? std::string() : std::string(value.data(), value.length());
    }
    // Typed values serve only columns without a field in the result. The vector reaches just to
    // the highest record written, hence the size check.
    auto values = m_mapColValues.find(col);
    if (values != m_mapColValues.end() && static_cast<std::size_t>(record) < values->second.size())
        return values->second[static_cast<std::size_t>(record)];
    return {};
}

std::string ChooseTableModel::KeyOf(int record) const
{
    return GetFieldValue((*m_pResult)[static_cast<std::size_t>(record)], m_strKeyField.c_str());
}

// The record must lie within 0 to GetRecordCount() - 1; nothing is checked here. Ticking twice is
// harmless, as the keys form a set.
void ChooseTableModel::Tick(int record, bool on)
{
    m_vecTicks[static_cast<std::size_t>(record)] = on ? "1" : "0";
    if (on)
        m_setIDs.insert(KeyOf(record));
    else
        m_setIDs.erase(KeyOf(record));
}

int ChooseTableModel::SetCellValue(int row, int col, Variant& value)
{
    int phyRow = 0;
    int floatIndex = 0;
    FloatRowToPhyRow(row, phyRow, floatIndex);
    // Writes outside the records are ignored, yet return the row like a successful one.
    if (floatIndex < 1 || floatIndex > GetRecordCount())
        return row;
    const std::size_t record = static_cast<std::size_t>(floatIndex - 1);
    std::string text = value.ToString();
    if (col != 0) {
        std::vector<std::string>& values = m_mapColValues[col];
        // Writing record 4 first makes five entries, the first four empty.
        if (values.size() <= record)
            values.resize(record + 1);
        values[record] = std::move(text);
        return row;
    }
    // An emptied tick cell counts as unticked; any text other than "0" counts as ticked, which
    // SelectRedir assumes too.
    if (text.empty())
        text = "0";
    try {
        m_vecTicks[record] = text;
        if (text == "0")
            m_setIDs.erase(KeyOf(static_cast<int>(record)));
        else
            m_setIDs.insert(KeyOf(static_cast<int>(record)));
    } catch (const std::exception& error) {
        ShowChooserError(&error);
        return 0;
    }
    return row;
}

void ChooseTableModel::Select()
{
    if (!m_pTable)
        return;
    // Both ends of the selection are included; rows that are not records are skipped.
    for (int row = m_pTable->m_SelectedRange.top; row <= m_pTable->m_SelectedRange.bottom; ++row)
        if (const int record = RecordOfRow(row); record >= 0)
            Tick(record, true);
}

void ChooseTableModel::UnSelect()
{
    if (!m_pTable)
        return;
    for (int row = m_pTable->m_SelectedRange.top; row <= m_pTable->m_SelectedRange.bottom; ++row)
        if (const int record = RecordOfRow(row); record >= 0)
            Tick(record, false);
}

void ChooseTableModel::SelectAll()
{
    for (int record = 0; record < GetRecordCount(); ++record)
        Tick(record, true);
}

void ChooseTableModel::SelectNo()
{
    for (std::string& tick : m_vecTicks)
        tick = "0";
    m_setIDs.clear();
}

void ChooseTableModel::SelectRedir()
{
    // Marks "1", "0", "0" become "0", "1", "1", with the key set following each change.
    for (int record = 0; record < GetRecordCount(); ++record)
        Tick(record, m_vecTicks[static_cast<std::size_t>(record)] == "0");
}

void ChooseTableModel::GetSelectedIDs(std::set<std::string>& ids) const
{
    ids = m_setIDs;
}

// Counts distinct keys, so two ticked records with the same key count once.
int ChooseTableModel::GetSelCount() const
{
    return static_cast<int>(m_setIDs.size());
}

bool ChooseTableModel::RunConditionBuilder(std::string& condition)
{
    Tessilon::CProduceFormula builder(true, nullptr);
    builder.SetTableDBName(m_strConditionForm);
    builder.SetConnection(m_pConnection);
    builder.SetUnitManager(m_pUnits);
    builder.SetDictionaryFactory(m_pDictions);
    if (builder.DoModal() != IDOK)
        return false;
    condition = builder.m_strFormula;
    return true;
}

void ChooseTableModel::Filter()
{
    if (m_strConditionForm.empty())
        return;
    std::string condition;
    // Cancelling keeps the present records and ticks. The new condition replaces an earlier
    // filter, while Load adds the designer's condition again.
    if (RunConditionBuilder(condition))
        Load(condition.c_str());
}

bool ChooseTableModel::Save(const char*)
{
    if (!m_pTable || !m_pConnection)
        return true;
    const std::string sql = m_pTable->GetProperties()->GetString("SqlSave", "");
    // Without ticks the statement is not run, so it never receives an empty key list.
    if (sql.empty() || m_setIDs.empty())
        return true;
    try {
        const std::string ids = Tessilon::SqlKeyList(m_pConnection, m_setIDs);
        const std::string filled = FillParams(sql, &ids);
        m_strLastSql = filled;
        mysqlpp::Query query = m_pConnection->query();
        query.enable_exceptions();
        query << filled;
        query.exec();
    } catch (const std::exception& error) {
        ShowChooserError(&error);
        return false;
    }
    // The ticks survive a save, so calling again runs the statement with the same keys.
    return true;
}
