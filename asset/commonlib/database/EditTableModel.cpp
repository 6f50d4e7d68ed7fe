/*
 * Shows the records of a database table as extra rows inside a CTable and writes edits back. Load
 * reads the column names and the records; the first column is the ID and the others become text in
 * m_records. SetCellValue changes a record's own copy in values, and UpdateDatabase later inserts
 * or updates just the records that have such a copy. Deleting is different: DeleteFloatRow removes
 * rows from the database at once. Init must come before Load, and Load before editing, because the
 * field count set there sizes the edited copies.
 */
#include "asset/commonlib/database/EditTableModel.h"

#include <algorithm>

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace {

mysqlpp::Connection* EditConnection()
{
    return MysqlppConnectionManager::GetInstance()->GetConnection();
}

// A stored "NULL" (the text or SQL NULL) shows as nothing.
std::string ShownField(const mysqlpp::String& field)
{
    if (field.is_null())
        return {};
    std::string text(field.data(), field.length());
    // Only these two spellings count as nothing; a text such as "Null" is shown as it stands.
    if (text == "NULL" || text == "null")
        return {};
    return text;
}

}  // namespace

CEditTableModel::CEditTableModel() = default;
CEditTableModel::~CEditTableModel() = default;

void CEditTableModel::Init(CTable* table, const char* tableName, Config* settings)
{
    m_pTable = table;
    m_strTableName = tableName ? tableName : "";
    m_pConfig = settings;
    // Stays 0 until Load has seen the columns, so there is no column to save before that.
    m_nFieldCount = 0;
}

std::string CEditTableModel::RecordQuery() const
{
    std::string sql = "Select * from " + Tessilon::SqlIdentifier(m_strTableName);
    // The condition follows the table name word for word, so it must bring its own "where" or
    // "order by".
    if (!m_strCondition.empty())
        sql += " " + m_strCondition + " ";
    return sql;
}

// The old records go first, so a load that fails leaves the model without records. The condition
// is kept because GetResults builds its query from it again after a deletion.
bool CEditTableModel::Load(const char* condition)
{
    FreeFloatRows();
    m_strCondition = condition ? condition : "";
    try {
        m_pColumns = std::make_unique<mysqlpp::StoreQueryResult>(
            Tessilon::SqlStore(EditConnection(), "describe " + Tessilon::SqlIdentifier(m_strTableName)));
    } catch (const mysqlpp::Exception&) {
        return false;
    }
    if (!GetResults())
        return false;
    // The ID is not an editable field: a table of five columns gives four. The lower bound covers
    // a result without fields.
    m_nFieldCount = std::max(static_cast<int>(m_pRows->num_fields()) - 1, 0);
    {
        CWaitCursor wait;
        for (std::size_t r = 0; r < m_pRows->num_rows(); ++r) {
            const mysqlpp::Row& row = (*m_pRows)[r];
            auto entry = std::make_unique<Entry>();
            entry->id = row.size() ? Tessilon::SqlLeadingInt(row[0]) : -1;
            // Starts after the ID, so loaded[0] is the table's second column and belongs to column
            // 0 of the view.
            for (std::size_t f = 1; f < row.size(); ++f)
                entry->loaded.push_back(ShownField(row[f]));
            m_records.push_back(std::move(entry));
        }
    }
    // An empty table still gets one blank record, so that there is a row to type into.
    if (m_records.empty())
        m_records.push_back(std::make_unique<Entry>());
    return true;
}

// Replaces m_pRows only when the query succeeds; after an error the earlier result stays.
// m_records is not touched, so edits in progress survive.
mysqlpp::StoreQueryResult* CEditTableModel::GetResults()
{
    try {
        auto rows = std::make_unique<mysqlpp::StoreQueryResult>(Tessilon::SqlStore(EditConnection(), RecordQuery()));
        m_pRows = std::move(rows);
        return m_pRows.get();
    } catch (const mysqlpp::Exception&) {
        return nullptr;
    }
}

bool CEditTableModel::Save(const char*)
{
    return UpdateDatabase();
}

void CEditTableModel::Clear()
{
    FreeFloatRows();
}

void CEditTableModel::FreeFloatRows()
{
    m_records.clear();
}

int CEditTableModel::GetRowCount() const
{
    return (m_pTable ? m_pTable->GetInnerRowCount() : 0) + static_cast<int>(m_records.size());
}

bool CEditTableModel::IsCellEditable(int row, int) const
{
    return row > 0;
}

// Records start at row 2: three of them take rows 2 to 4.
bool CEditTableModel::IsFloatRow(int row) const
{
    const int n = static_cast<int>(m_records.size());
    return n > 0 && row >= 2 && row <= n + 1;
}

// Turns a shown row into a row of the table's own layout. With three records, rows 0 and 1 stay as
// they are, rows 2 to 4 all become row 1 with float index 1 to 3, and row 5 becomes row 2.
void CEditTableModel::FloatRowToPhyRow(int row, int& phyRow, int& floatIndex) const
{
    const int n = static_cast<int>(m_records.size());
    floatIndex = 0;
    if (n == 0 || row <= 1) {
        phyRow = row;
    } else if (IsFloatRow(row)) {
        phyRow = 1;
        floatIndex = row - 1;
    } else {
        phyRow = row - n;
    }
}

// The way back for the fixed rows: with three records, layout row 2 is shown as row 5.
int CEditTableModel::OriPhyRowToFloatRow(int phyRow) const
{
    const int n = static_cast<int>(m_records.size());
    return phyRow > 1 && n > 0 ? phyRow + n : phyRow;
}

int CEditTableModel::GetFloatRowCount(int) const
{
    return static_cast<int>(m_records.size());
}

// The float index counts from 1, so 0, meaning no record, turns into -1 here.
int CEditTableModel::EntryIndex(int row) const
{
    int phyRow = 0, floatIndex = 0;
    FloatRowToPhyRow(row, phyRow, floatIndex);
    const int index = floatIndex - 1;
    return index >= 0 && index < static_cast<int>(m_records.size()) ? index : -1;
}

std::string CEditTableModel::GetCellValue(int row, int col) const
{
    if (!m_pTable)
        return {};
    const CCell* cell = m_pTable->GetCellPtr(row, col);
    if (!cell)
        return {};
    // A cell that is not for storing shows the text of the layout itself.
    if (!cell->IsStore() || !cell->IsEffective())
        return cell->GetText();
    const int index = EntryIndex(row);
    if (index < 0 || col < 0)
        return {};
    const Entry& entry = *m_records[static_cast<std::size_t>(index)];
    const std::size_t at = static_cast<std::size_t>(col);
    // An edited copy hides the loaded values completely, even where a field was edited to nothing.
    if (entry.values)
        return at < entry.values->size() ? (*entry.values)[at] : std::string();
    if (entry.id > 0 && at < entry.loaded.size())
        return entry.loaded[at];
    return {};
}

int CEditTableModel::SetCellValue(int row, int col, const char* value)
{
    Variant text(std::string(value ? value : ""));
    return SetCellValue(row, col, text);
}

// Returns the row when the cell or the type of the value is refused, and 0 otherwise.
int CEditTableModel::SetCellValue(int row, int col, Variant& value)
{
    if (!m_pTable)
        return row;
    const CCell* cell = m_pTable->GetCellPtr(row, col);
    if (!cell || !cell->IsStore() || !cell->IsEffective())
        return row;
    if (value.GetType() != Variant::Type::String)
        return row;
    std::string text = value.ToString();
    // The width counts GBK bytes, as the database columns do.
    const int width = cell->GetTextWidth();
    // A width of 0 sets no limit. A width of 4 keeps two Chinese characters, each two bytes in
    // GBK.
    if (width > 0)
        text = Text::GbkTruncate(text, static_cast<std::size_t>(width));
    const int index = EntryIndex(row);
    if (index >= 0 && col >= 0) {
        Entry& entry = *m_records[static_cast<std::size_t>(index)];
        // The first edit copies the whole record. UpdateDatabase writes every column from values,
        // so fields left blank here would overwrite stored ones.
        if (!entry.values) {
            entry.values = std::make_unique<std::vector<std::string>>(static_cast<std::size_t>(m_nFieldCount));
            if (entry.id > 0) {
                for (std::size_t i = 0; i < entry.values->size() && i < entry.loaded.size(); ++i)
                    (*entry.values)[i] = entry.loaded[i];
            }
        }
        if (static_cast<std::size_t>(col) < entry.values->size())
            (*entry.values)[static_cast<std::size_t>(col)] = std::move(text);
    }
    return 0;
}

int CEditTableModel::InsertFloatRow(int row, int count, int after)
{
    if (!IsFloatRow(row))
        return -1;
    const int index = EntryIndex(row);
    if (index < 0)
        return row;
    // A nonzero after puts the new records below the given one, otherwise above it. They live in
    // memory only and are not inserted on saving until a cell has been edited.
    const int at = after ? index + 1 : index;
    for (int i = 0; i < count; ++i)
        m_records.insert(m_records.begin() + at, std::make_unique<Entry>());
    return row;
}

int CEditTableModel::DeleteFloatRow(int row, int count)
{
    if (!IsFloatRow(row))
        return -1;
    const int index = EntryIndex(row);
    if (index >= 0) {
        // Keeps the range inside the list: with five records, index 3 and count 4 the end is 5, so
        // two records go. A negative count removes none.
        const int end = std::min(index + std::max(count, 0), static_cast<int>(m_records.size()));
        for (int i = index; i < end; ++i) {
            if (m_records[static_cast<std::size_t>(i)]->id >= 0)
                DeleteRecordes(m_records[static_cast<std::size_t>(i)]->id);
        }
        m_records.erase(m_records.begin() + index, m_records.begin() + end);
    }
    if (m_records.empty())
        m_records.push_back(std::make_unique<Entry>());
    GetResults();
    return row;
}

// An error is shown to the user and not passed on, so the caller goes on with its next record.
void CEditTableModel::DeleteRecordes(int id)
{
    try {
        Tessilon::SqlExec(EditConnection(),
                          "delete from " + Tessilon::SqlIdentifier(m_strTableName) +
                              " where `ID` = " + std::to_string(id));
    } catch (const mysqlpp::BadQuery& error) {
        MessageBox(error.what());
    } catch (const mysqlpp::BadConversion& error) {
        MessageBox(error.what());
    } catch (...) {
        MessageBox("未知错误.");
    }
}

// Sends one statement for each edited record and stops at the first error. Statements sent before
// the error are not taken back here.
bool CEditTableModel::UpdateDatabase()
{
    try {
        mysqlpp::Connection* connection = EditConnection();
        std::vector<std::string> columns;
        if (m_pColumns) {
            // Row 0 describes the ID and is skipped, which makes columns[i] the name that belongs
            // to values[i].
            for (std::size_t j = 1;
                 j < m_pColumns->num_rows() && columns.size() < static_cast<std::size_t>(m_nFieldCount); ++j)
                columns.push_back(Tessilon::SqlIdentifier(Tessilon::SqlFieldText((*m_pColumns)[j][0])));
        }
        for (auto& entry : m_records) {
            if (!entry->values)
                continue;
            const std::vector<std::string>& values = *entry->values;
            const std::size_t count = std::min(columns.size(), values.size());
            if (count == 0)
                continue;
            std::string sql;
            // An ID below 1 marks a record that has no row in the table yet.
            if (entry->id < 1) {
                std::string names, literals;
                for (std::size_t i = 0; i < count; ++i) {
                    names += (i ? "," : "") + columns[i];
                    literals += (i ? "," : "") + Tessilon::SqlTextLiteral(connection, values[i]);
                }
                sql = "insert into " + Tessilon::SqlIdentifier(m_strTableName) + " (" + names + ") values (" +
                    literals + ")";
                mysqlpp::Query query = connection->query();
                query.enable_exceptions();
                query.exec(sql);
                // The new ID must be kept, or the next save would insert the same record a second
                // time, since its edited copy stays in place.
                entry->id = static_cast<int>(query.insert_id());
                entry->loaded = values;
            } else {
                std::string assignments;
                for (std::size_t i = 0; i < count; ++i)
                    assignments +=
                        (i ? ", " : "") + columns[i] + " = " + Tessilon::SqlTextLiteral(connection, values[i]);
                Tessilon::SqlExec(connection,
                                  "update " + Tessilon::SqlIdentifier(m_strTableName) + " set " + assignments +
                                      " where `ID` = " + std::to_string(entry->id));
                entry->loaded = values;
            }
        }
    } catch (const mysqlpp::BadQuery& error) {
        MessageBox(error.what());
        return false;
    } catch (const mysqlpp::BadConversion& error) {
        MessageBox(error.what());
        return false;
    } catch (...) {
        MessageBox("未知错误.");
        return false;
    }
    return true;
}

bool CEditTableModel::IsReadOnly() const
{
    return false;
}

// The request is ignored, and IsReadOnly goes on answering false.
void CEditTableModel::SetReadOnly(bool) {}

void CEditTableModel::ResetProperties(const IProperties*) {}

std::string CEditTableModel::GetRowProperty(int, const char*) const
{
    return {};
}

// Hides the rows that serve as a pattern for the records. Each row is tested, so a table may hold
// several of them.
void HideFloatTemplateRows(CTable* table)
{
    if (!table)
        return;
    for (int row = 0; row < table->GetRowCount(); ++row)
        if (table->IsFloatTemplRow(row))
            table->SetRowHidden(row, true);
}
