/*
 * Steps through query results record by record and shows the current one in a table. Load(int)
 * fetches a page into m_pPage, and Load() copies the record at m_nIndex from that page into the
 * cells. A move sets m_nIndex, shifts m_nPageStart and refetches if the index left the page, then
 * fills the table. Init comes first, since its count bounds the moves. The table is part of the
 * state: key search, record statements and flag checks read its cells, so they work with what is
 * shown there, edits included.
 */
#include "asset/commonlib/database/MysqlQuerySource.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/AssetSqlText.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace {

bool SameAsciiCase(std::string_view a, std::string_view b)
{
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    // The sizes are compared first because std::equal with three iterators would otherwise read
    // past a shorter b. Characters outside a to z must match exactly.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return upper(x) == upper(y); });
}

// One statement in a transaction: committed when it ran, rolled back when
// the guard is left without committing.
class QuerySourceTransaction {
public:
    explicit QuerySourceTransaction(mysqlpp::Connection* connection) : m_pConnection(connection)
    {
        Tessilon::SqlExec(m_pConnection, "START TRANSACTION");
        // Set only after the statement succeeded: if START TRANSACTION throws, there is nothing to
        // roll back.
        m_bActive = true;
    }
    ~QuerySourceTransaction()
    {
        if (!m_bActive)
            return;
        // The destructor may run while the statement's exception is unwinding; a second exception
        // leaving it would end the program.
        try {
            Tessilon::SqlExec(m_pConnection, "ROLLBACK");
        } catch (...) {
            // The statement's own error is what the caller must hear.
        }
    }
    QuerySourceTransaction(const QuerySourceTransaction&) = delete;
    QuerySourceTransaction& operator=(const QuerySourceTransaction&) = delete;

    void Commit()
    {
        Tessilon::SqlExec(m_pConnection, "COMMIT");
        // If COMMIT throws, the flag stays set and the destructor still tries a ROLLBACK.
        m_bActive = false;
    }

private:
    mysqlpp::Connection* m_pConnection;
    bool m_bActive = false;
};

}  // namespace

MysqlQuerySource::MysqlQuerySource(mysqlpp::Connection* connection, CTable* table, const char* condition,
                                   const char* tail)
    : m_pTable(table), m_strCondition(condition ? condition : ""), m_strTail(tail ? tail : ""),
      m_pConnection(connection)
{
}

// The page is duplicated, but table and connection are shared, so both cursors fill the same table
// while keeping their own positions.
MysqlQuerySource::MysqlQuerySource(const MysqlQuerySource& other)
    : QueryDataSource(other), m_pTable(other.m_pTable), m_strCondition(other.m_strCondition),
      m_strTail(other.m_strTail),
      m_pPage(other.m_pPage ? std::make_unique<mysqlpp::StoreQueryResult>(*other.m_pPage) : nullptr),
      m_pConnection(other.m_pConnection), m_bInit(other.m_bInit), m_bEditable(other.m_bEditable),
      m_parameters(other.m_parameters), m_nIndex(other.m_nIndex), m_nPageStart(other.m_nPageStart),
      m_nCount(other.m_nCount), m_fields(other.m_fields)
{
}

MysqlQuerySource& MysqlQuerySource::operator=(const MysqlQuerySource& other)
{
    if (this != &other) {
        // Copying first means that a throw while the copy is made leaves this cursor untouched.
        // The old page is freed together with the copy.
        MysqlQuerySource copy(other);
        std::swap(m_pTable, copy.m_pTable);
        std::swap(m_strCondition, copy.m_strCondition);
        std::swap(m_strTail, copy.m_strTail);
        std::swap(m_pPage, copy.m_pPage);
        std::swap(m_pConnection, copy.m_pConnection);
        m_bInit = copy.m_bInit;
        m_bEditable = copy.m_bEditable;
        m_parameters = copy.m_parameters;
        m_nIndex = copy.m_nIndex;
        m_nPageStart = copy.m_nPageStart;
        m_nCount = copy.m_nCount;
        m_fields = std::move(copy.m_fields);
    }
    return *this;
}

MysqlQuerySource::~MysqlQuerySource() = default;

std::string MysqlQuerySource::Setting(const char* key) const
{
    return m_pTable->GetProperties()->GetString(key, "");
}

std::string MysqlQuerySource::WhereClause() const
{
    // Each side in parentheses, so that an OR in one never widens the other.
    const std::string designed = Setting("Condition");
    // A Condition of "a=1 or b=2" and an extra "c=3" give " where (a=1 or b=2) and (c=3)".
    if (!designed.empty() && !m_strCondition.empty())
        return " where (" + designed + ") and (" + m_strCondition + ")";
    if (!designed.empty())
        return " where (" + designed + ")";
    if (!m_strCondition.empty())
        return " where (" + m_strCondition + ")";
    return {};
}

std::string MysqlQuerySource::Fill(const std::string& sql, IProperties* parameters) const
{
    return Tessilon::FillStatement(m_pConnection, sql, parameters);
}

void MysqlQuerySource::Load(int start)
{
    std::string sql = Setting("Sql");
    // Without Sql the page and field map stay as they were.
    if (sql.empty())
        return;
    sql += WhereClause();
    if (!m_strTail.empty())
        sql += " " + m_strTail;
    char limit[64];
    // The offset comes first, then the row count: page start 200 gives " limit 200, 100 ".
    std::snprintf(limit, sizeof limit, " limit %d, %d ", start, static_cast<int>(QUERYCOUNT));
    sql += limit;
    // Conditions and tail are already joined in, so the parameters are filled into them as well.
    m_pPage = std::make_unique<mysqlpp::StoreQueryResult>(
        Tessilon::SqlStore(m_pConnection, Fill(sql, &m_parameters)));
    // Field names as the server reports them, found without regard to
    // ASCII case as MySQL treats column names.
    m_fields.clear();
    // emplace keeps the first entry, so if a join returns two columns of the same name, cells show
    // the first.
    for (std::size_t i = 0; i < m_pPage->num_fields(); ++i)
        m_fields.emplace(Text::AsciiUpper(m_pPage->field_name(static_cast<int>(i))), i);
}

void MysqlQuerySource::Refresh()
{
    Load(m_nPageStart);
}

int MysqlQuerySource::CalcCount()
{
    // Uses the same conditions as the page query but not the tail. Without SqlCount the result is
    // 0, and Init then fails even if the page has rows.
    std::string sql = Setting("SqlCount");
    if (sql.empty())
        return 0;
    sql += WhereClause();
    mysqlpp::StoreQueryResult result = Tessilon::SqlStore(m_pConnection, Fill(sql, &m_parameters));
    if (result.num_rows() == 0 || result[0].size() == 0)
        return 0;
    // NULL, a text without digits or a negative number count as no record.
    return std::max(Tessilon::SqlLeadingInt(result[0][0]), 0);
}

bool MysqlQuerySource::Init(const Properties& parameters)
{
    if (m_bInit)
        return true;
    // Stored before the queries, which fill their placeholders from m_parameters.
    m_parameters = parameters;
    Load(m_nPageStart);
    m_nCount = CalcCount();
    if (m_nCount == 0)
        return false;
    Load();
    m_bInit = true;
    return true;
}

void MysqlQuerySource::Load()
{
    // Cleared first, so a record that cannot be shown leaves an empty table instead of the
    // previous record's values.
    m_pTable->ClearDataArea();
    if (!m_pPage || m_pPage->num_rows() == 0)
        return;
    // Position inside the page: index 230 with page start 200 is row 30. The wider signed type
    // keeps an index before the page negative instead of wrapping.
    const long long at = static_cast<long long>(m_nIndex) - m_nPageStart;
    if (at < 0 || at >= static_cast<long long>(m_pPage->num_rows()))
        return;
    const mysqlpp::Row& record = (*m_pPage)[static_cast<std::size_t>(at)];

    const int rows = m_pTable->GetRowCount();
    const int cols = m_pTable->GetColumnCount();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const CCell* cell = m_pTable->GetCellPtr(r, c);
            if (!cell || !cell->IsStore() || !cell->IsEffective())
                continue;
            auto field = m_fields.find(Text::AsciiUpper(cell->GetName()));
            if (field == m_fields.end()) {
                m_pTable->SetCellValue(r, c, cell->IsNumeric() ? "0" : "");
                continue;
            }
            const mysqlpp::String& value = record[field->second];
            // A numeric cell shows 0 for NULL; other cells stay empty from the clearing above.
            if (value.is_null()) {
                if (cell->IsNumeric())
                    m_pTable->SetCellValue(r, c, "0");
                continue;
            }
            std::string text(value.data(), value.length());
            // MySQL's zero date stands for no date and is shown as an empty cell.
            if (cell->IsDate() && text == "0000-00-00")
                text.clear();
            m_pTable->SetCellValue(r, c, text.c_str());
        }
    }
}

void MysqlQuerySource::MoveNext()
{
    if (IsEof())
        return;
    ++m_nIndex;
    // With page start 0, moving on from index 99 gives 100, which is outside the page, so records
    // 100 to 199 are fetched.
    if (m_nIndex >= static_cast<unsigned>(m_nPageStart) + QUERYCOUNT) {
        m_nPageStart += static_cast<int>(QUERYCOUNT);
        Load(m_nPageStart);
    }
    Load();
}

void MysqlQuerySource::MovePrev()
{
    if (IsBof())
        return;
    --m_nIndex;
    if (static_cast<long long>(m_nIndex) < m_nPageStart) {
        // Pages need not start at multiples of 100. From page start 30, going back to index 29
        // would give -70, so the start is held at 0 and the page still contains 29.
        m_nPageStart = std::max(m_nPageStart - static_cast<int>(QUERYCOUNT), 0);
        Load(m_nPageStart);
    }
    Load();
}

void MysqlQuerySource::MoveFirst()
{
    if (IsBof())
        return;
    m_nIndex = 0;
    m_nPageStart = 0;
    Load(m_nPageStart);
    Load();
}

void MysqlQuerySource::MoveLast()
{
    if (IsEof())
        return;
    m_nIndex = static_cast<unsigned>(m_nCount - 1);
    // Fetches a full last page where possible: of 250 records, index 249 is shown from a page
    // starting at 150.
    m_nPageStart = std::max(m_nCount - static_cast<int>(QUERYCOUNT), 0);
    Load(m_nPageStart);
    Load();
}

bool MysqlQuerySource::MoveTo(int index)
{
    if (index < 0 || index >= m_nCount)
        return false;
    CWaitCursor wait;
    m_nIndex = static_cast<unsigned>(index);
    if (index < m_nPageStart || index >= m_nPageStart + static_cast<int>(QUERYCOUNT)) {
        // Centres the new page on the target, so short moves either way need no new query: index
        // 250 gives a page start of 200.
        m_nPageStart = std::max(index - static_cast<int>(QUERYCOUNT / 2), 0);
        Load(m_nPageStart);
    }
    Load();
    return true;
}

bool MysqlQuerySource::FindFieldCell(const std::string& field, int& row, int& col) const
{
    // An empty name, as from a setting that is absent, counts as not found without asking the
    // table.
    return !field.empty() && m_pTable->GetCellByFieldName(field.c_str(), row, col);
}

bool MysqlQuerySource::MoveTo(const char* key)
{
    const std::string unique = Setting("UniqueKey");
    if (unique.empty())
        return false;
    CWaitCursor wait;
    const std::string wanted = key ? key : "";
    // The search walks forward from record 0, filling the table at each step and fetching a page
    // every 100 records, so its cost grows with the key's position.
    MoveFirst();
    int row = 0, col = 0;
    if (!FindFieldCell(unique, row, col))
        return false;
    for (;;) {
        if (SameAsciiCase(m_pTable->GetCellValue(row, col), wanted))
            return true;
        // IsEof is already true on the last record, so it is tested after the comparison. A failed
        // search leaves the cursor on that last record.
        if (IsEof()) {
            Refresh();
            return false;
        }
        MoveNext();
        if (!FindFieldCell(unique, row, col))
            return false;
    }
}

bool MysqlQuerySource::RunRecordStatement(const char* key)
{
    const std::string statement = Setting(key);
    if (statement.empty())
        return false;
    // A copy, so the cell values join the Init parameters for this statement only and do not leak
    // into later page queries.
    Properties values(m_parameters);
    const int rows = m_pTable->GetRowCount();
    const int cols = m_pTable->GetColumnCount();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const CCell* cell = m_pTable->GetCellPtr(r, c);
            if (!cell || !cell->IsStore() || !cell->IsEffective())
                continue;
            values.SetString(Text::AsciiUpper(cell->GetName()), m_pTable->GetCellValue(r, c).c_str());
        }
    }
    {
        QuerySourceTransaction transaction(m_pConnection);
        // If the statement throws, the guard rolls back, and count, index and page are left
        // unchanged.
        Tessilon::SqlExec(m_pConnection, Fill(statement, &values));
        transaction.Commit();
    }
    m_nCount = CalcCount();
    // Deleting the last record shows the one before it; deleting the only
    // one leaves index 0 on an empty result.
    if (m_nIndex > 0 && m_nIndex >= static_cast<unsigned>(m_nCount))
        m_nIndex = m_nCount > 0 ? static_cast<unsigned>(m_nCount - 1) : 0;
    // With 101 records, index 100 and page start 100, a delete leaves 100 records: the index
    // becomes 99 and the page start goes back to 0.
    if (static_cast<long long>(m_nIndex) < m_nPageStart)
        m_nPageStart = std::max(m_nPageStart - static_cast<int>(QUERYCOUNT), 0);
    Refresh();
    return true;
}

bool MysqlQuerySource::Delete()
{
    if (!RunRecordStatement("SqlDelete"))
        return false;
    // RunRecordStatement renews only the page; this shows the record now at the index in the
    // table.
    Load();
    return true;
}

bool MysqlQuerySource::Modify()
{
    // Only marks the edit state. Nothing is written until Update, which clears the mark after its
    // statement ran and leaves it set when SqlUpdate is missing.
    m_bEditable = true;
    return true;
}

bool MysqlQuerySource::Update()
{
    if (!RunRecordStatement("SqlUpdate"))
        return false;
    m_bEditable = false;
    return true;
}

bool MysqlQuerySource::IsEof()
{
    // True on the last record, not past it. Testing the count first keeps m_nCount - 1 from
    // wrapping to a huge unsigned value; before Init the count is 0, so both ends are reported and
    // the step methods do nothing.
    return m_nCount <= 0 || m_nIndex >= static_cast<unsigned>(m_nCount - 1);
}

bool MysqlQuerySource::IsBof()
{
    return m_nCount <= 0 || m_nIndex == 0;
}

bool MysqlQuerySource::IsEditable()
{
    return m_bEditable;
}

int MysqlQuerySource::GetCount()
{
    return m_nCount;
}

unsigned MysqlQuerySource::GetIndex()
{
    return m_nIndex;
}

std::string MysqlQuerySource::GetKey()
{
    int row = 0, col = 0;
    if (!FindFieldCell(Setting("UniqueKey"), row, col))
        return {};
    return m_pTable->GetCellValue(row, col);
}

std::string MysqlQuerySource::GetEquipZT(const char*)
{
    const std::string unique = Setting("UniqueKey");
    if (unique.empty())
        return {};
    // Splits at the first dot: "equip_main.id" selects zt from equip_main where id equals the
    // shown key, while another table name selects xz.
    const std::size_t dot = unique.find('.');
    if (dot == std::string::npos)
        return unique;
    const std::string table = unique.substr(0, dot);
    const std::string column = unique.substr(dot + 1);
    const bool equipment = SameAsciiCase(table, "equip_main") || SameAsciiCase(table, "common_equip_main");
    try {
        const std::string sql = "select " + Tessilon::SqlIdentifier(equipment ? "zt" : "xz") + " from " +
                                Tessilon::SqlIdentifier(table) + " where " + Tessilon::SqlIdentifier(column) +
                                " = " + Tessilon::SqlTextLiteral(m_pConnection, GetKey());
        mysqlpp::StoreQueryResult result = Tessilon::SqlStore(m_pConnection, sql);
        // Only a single matching row gives a state; none or several fall through to the empty
        // text.
        if (result.num_rows() == 1 && result[0].size() > 0)
            return Tessilon::SqlFieldText(result[0][0]);
    } catch (const mysqlpp::BadQuery& error) {
        MessageBox(error.what());
    } catch (const mysqlpp::BadConversion& error) {
        MessageBox(error.what());
    } catch (...) {
        MessageBox("未知错误.");
    }
    return {};
}

bool MysqlQuerySource::FlagCellAllows(const char* setting, bool checkState)
{
    const std::string field = Setting(setting);
    if (field.empty())
        return true;
    int row = 0, col = 0;
    if (!FindFieldCell(field, row, col))
        return false;
    // The state costs a database query on each call, so it is asked only after the setting and its
    // cell were found. State "3" refuses whatever the flag cell holds.
    if (checkState && GetEquipZT(nullptr) == "3")
        return false;
    return m_pTable->GetCellValue(row, col).empty();
}

bool MysqlQuerySource::IsModify() { return FlagCellAllows("Editable", true); }

// Unlike IsModify, looks at the flag cell alone and runs no state query.
bool MysqlQuerySource::IsDelete() { return FlagCellAllows("IsDelete", false); }
