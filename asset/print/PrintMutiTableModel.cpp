/*
 * Fills a card design whose rows each draw on their own detail table, all for one asset number.
 * SetTable collects the named cells of the float and hidden rows, Load queries one table per
 * collected row, and the results are laid out in two vectors: m_vecSpans holds the displayed rows
 * per design row, m_vecRecordMap the record number per displayed row. Row mapping and cell texts
 * read only these, so both must be rebuilt together.
 */
#include "asset/print/PrintMutiTableModel.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "asset/print/PrintModelSql.h"
#include "table/Cell.h"
#include "table/DesignRows.h"
#include "table/Table.h"

namespace Pelandro {

namespace {

// Matched by position: the k-th field list visited in Load reads the k-th table. Reordering these
// names, or naming cells in a further float or hidden row of a design, shifts which table a row
// reads.
const char* const kDetailTables[] = {"equip_fj",   "jldj_equip",  "WXRQ_equip",    "equip_zj",
                                     "equip_jkxx", "equip_fzjpw", "purchase_dxsb"};

}  // namespace

CPrintMutiTableModel::CPrintMutiTableModel() = default;
CPrintMutiTableModel::~CPrintMutiTableModel() = default;

// The table stays bound. With the spans gone, the row count and the row mapping fall back to the
// design's rows one to one.
void CPrintMutiTableModel::Clear()
{
    m_vecRecordMap.clear();
    m_vecSpans.clear();
    m_fieldLists.clear();
    m_results.clear();
}

void CPrintMutiTableModel::SetTable(CTable* table)
{
    Clear();
    m_vecKinds.clear();
    m_pTable = table;
    if (!table)
        return;
    table->SetShowHiddenRowCol(true);
    // The design's own rows: a bound table would ask this model.
    DesignModeGuard design(*table);
    const int rows = table->GetInnerRowCount();
    // Until a load, each design row is displayed once and has record 0, which means the design's
    // own text.
    m_vecSpans.assign(static_cast<std::size_t>(rows), 1);
    m_vecRecordMap.assign(static_cast<std::size_t>(rows), 0);
    for (int row = 0; row < rows; ++row) {
        const bool floatRow = table->IsFloatTemplRow(row);
        if (!floatRow && !table->IsRowHidden(row))
            continue;
        m_vecKinds.push_back(floatRow);
        FieldList list;
        list.floatRow = floatRow;
        for (int col = 0; col < table->GetColumnCount(); ++col) {
            const CCell* cell = table->GetCellPtr(row, col);
            if (!cell || !cell->IsStore() || !cell->IsEffective() || cell->GetNameRef().empty())
                continue;
            // Columns and names grow in pairs, so a column's position here is also its field's
            // position in the select list; FieldOf relies on that.
            list.columns.push_back(col);
            list.names.push_back(cell->GetName());
        }
        // A row without named cells gets no list and so uses up no detail table.
        if (!list.names.empty())
            m_fieldLists.emplace(row, std::move(list));
    }
}

// Takes the number after the first equals sign, or from the start if there is none: "id = 42" and
// "42" both give 42, and a text without a leading number gives 0. Only this number reaches the
// statements, not the condition's text.
long long CPrintMutiTableModel::AssetNumber(const char* condition)
{
    const char* text = condition ? condition : "";
    if (const char* equals = std::strchr(text, '='))
        text = equals + 1;
    while (*text == ' ' || *text == '\t')
        ++text;
    errno = 0;
    char* end = nullptr;
    const long long number = std::strtoll(text, &end, 10);
    // A number out of range finds nothing at the largest one.
    return end == text ? 0 : number;
}

bool CPrintMutiTableModel::Load(const char* condition)
{
    if (!condition || !*condition || !m_pTable)
        return false;
    m_results.clear();
    if (mysqlpp::Connection* connection = MysqlppConnectionManager::GetInstance()->TryGetConnection()) {
        const std::string number = std::to_string(AssetNumber(condition));
        std::size_t k = 0;
        for (const auto& [row, list] : m_fieldLists) {
            // Field lists beyond the last detail table are not queried, and their rows keep the
            // design's text.
            if (k >= std::size(kDetailTables))
                break;
            std::string sql = "select ";
            for (std::size_t i = 0; i < list.names.size(); ++i)
                sql += (i ? "," : "") + Tessilon::SqlIdentifier(list.names[i]);
            // A float row selects by sbid and may find several records; a hidden row selects by
            // id.
            sql += std::string(" from ") + kDetailTables[k] + " where " + (list.floatRow ? "sbid" : "id") + " = " +
                   number;
            // Counted before the query runs, so a failing query does not shift the tables of the
            // rows after it.
            ++k;
            std::unique_ptr<mysqlpp::StoreQueryResult> result;
            if (ShowingDbErrors([&] {
                    result = std::make_unique<mysqlpp::StoreQueryResult>(Tessilon::SqlStore(connection, sql));
                }))
                m_results[row] = std::move(result);
        }
    }
    // A loaded row's records take its place.
    m_vecRecordMap.clear();
    // If the middle one of three design rows found 3 records, the spans become 1, 3, 1 and the
    // record map 0, 1, 2, 3, 0. A row with no result or an empty one still takes one displayed
    // row, with record 0.
    for (std::size_t d = 0; d < m_vecSpans.size(); ++d) {
        const auto found = m_results.find(static_cast<int>(d));
        const int n = found == m_results.end() ? 0 : static_cast<int>(found->second->num_rows());
        m_vecSpans[d] = n > 0 ? n : 1;
        if (n == 0)
            m_vecRecordMap.push_back(0);
        for (int k = 1; k <= n; ++k)
            m_vecRecordMap.push_back(k);
    }
    // Also true without a connection or after failed queries; the card then shows the design's
    // texts in those rows.
    return true;
}

int CPrintMutiTableModel::GetRowCount() const
{
    if (!m_vecSpans.empty())
        return static_cast<int>(m_vecRecordMap.size());
    return m_pTable ? m_pTable->GetInnerRowCount() : static_cast<int>(m_vecRecordMap.size());
}

void CPrintMutiTableModel::FloatRowToPhyRow(int row, int& phyRow, int& floatIndex) const
{
    if (m_vecSpans.empty()) {
        phyRow = row;
        floatIndex = 0;
        return;
    }
    // Each displayed row shows a row of the design with its own cells, the
    // record filling them: none is a generated row (index 0).
    floatIndex = 0;
    // The running total is the last displayed row of design row d. Spans 1, 3, 1 give totals 0, 3,
    // 4, so displayed row 2 belongs to design row 1; a row past the end falls back to design row
    // 0.
    int total = -1;
    for (std::size_t d = 0; d < m_vecSpans.size(); ++d) {
        total += m_vecSpans[d];
        if (total >= row) {
            phyRow = static_cast<int>(d);
            return;
        }
    }
    phyRow = 0;
}

bool CPrintMutiTableModel::IsFloatRow(int row) const
{
    int phyRow = 0;
    int floatIndex = 0;
    FloatRowToPhyRow(row, phyRow, floatIndex);
    return phyRow >= 0 && static_cast<std::size_t>(phyRow) < m_vecKinds.size() && m_vecKinds[phyRow];
}

// Gives the last displayed row of a design row: with spans 1, 3, 1, design row 1 gives 3. Design
// rows beyond the spans count as one row each.
int CPrintMutiTableModel::OriPhyRowToFloatRow(int phyRow) const
{
    if (phyRow < 0)
        return -1;
    int total = -1;
    for (int d = 0; d <= phyRow; ++d)
        total += static_cast<std::size_t>(d) < m_vecSpans.size() ? m_vecSpans[d] : 1;
    return total;
}

int CPrintMutiTableModel::FieldOf(int designRow, int col) const
{
    const auto found = m_fieldLists.find(designRow);
    if (found == m_fieldLists.end())
        return -1;
    const std::vector<int>& columns = found->second.columns;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] == col)
            return static_cast<int>(i);
    }
    return -1;
}

std::string CPrintMutiTableModel::GetCellValue(int row, int col) const
{
    bool own = false;
    int phyRow = 0;
    int floatIndex = 0;
    const CCell* cell = ShownCell(row, col, own, phyRow, floatIndex);
    if (!cell)
        return {};
    if (own)
        return cell->GetText();
    // Looked up by displayed row, whereas the result and the field below go by design row. Record
    // numbers start at 1, hence the - 1 when the result is read.
    const int record =
        row >= 0 && static_cast<std::size_t>(row) < m_vecRecordMap.size() ? m_vecRecordMap[row] : 0;
    if (record == 0)
        return cell->GetText();
    const auto found = m_results.find(phyRow);
    const int field = FieldOf(phyRow, col);
    // In a row filled by a record, a cell without a field shows nothing rather than its design
    // text.
    if (found == m_results.end() || field < 0)
        return {};
    const mysqlpp::String& value = (*found->second)[static_cast<std::size_t>(record - 1)][static_cast<std::size_t>(field)];
    if (value.is_null())
        return {};
    std::string text(value.data(), value.length());
    // A stored text that spells out NULL prints as empty, like a real SQL null; other spellings
    // such as "Null" are printed.
    return text == "NULL" || text == "null" ? std::string() : text;
}

}  // namespace Pelandro
