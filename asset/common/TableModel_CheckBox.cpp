#include "asset/common/TableModel_CheckBox.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include <mysql++/mysql++.h>

#include "asset/common/AppManager.h"
#include "asset/common/EquipCoreEngine.h"
#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/grid/ProduceFormula.h"
#include "platform/types/Variant.h"
#include "platform/ui/MessageSink.h"
#include "table/Table.h"

namespace {

// The server's own text for the wrapper's errors, "未知错误." for the rest.
void ShowPickListError(const std::exception* error)
{
    if (error && (dynamic_cast<const mysqlpp::BadQuery*>(error) || dynamic_cast<const mysqlpp::BadConversion*>(error) ||
                  dynamic_cast<const mysqlpp::BadFieldName*>(error)))
        MessageBox(error->what(), {}, MB_OK | MB_ICONERROR);
    else
        MessageBox("未知错误.", {}, MB_OK | MB_ICONERROR);
}

}  // namespace

namespace COMMON {

// The records as the client library stores them, each field's text where
// the library keeps it: a pick list is read cell by cell while it is
// shown, and mysqlpp rows would first copy every field of every record
// into a buffer of its own. The result is the list's own: it outlives the
// connection.
struct TableModel_CheckBox::Records {
    Records(mysqlpp::Connection* connection, const std::string& sql)
    {
        Tessilon::SqlRawRows rows(connection, sql);
        width = rows.Fields();
        // The stored result keeps every row's fields in place: a record is
        // its row and its fields' lengths, a third of what a view per field
        // writes (a list of many records is loaded again and again).
        fields.reserve(rows.Rows());
        lengths.reserve(rows.Rows() * width);
        while (rows.Next()) {
            fields.push_back(rows.Row());
            for (std::size_t field = 0; field < width; ++field)
                lengths.push_back(rows.Data(field) ? static_cast<std::uint32_t>(rows.Length(field)) : 0);
        }
        count = width ? fields.size() : 0;
        result.reset(rows.ReleaseResult());
    }

    const char* Name(std::size_t field) const
    {
        const char* name = ::mysql_fetch_field_direct(result.get(), static_cast<unsigned>(field))->name;
        return name ? name : "";
    }
    // A NULL field is a view without data.
    std::string_view Text(std::size_t record, std::size_t field) const
    {
        const char* data = fields[record][field];
        return data ? std::string_view(data, lengths[record * width + field]) : std::string_view();
    }

    struct FreeResult {
        void operator()(MYSQL_RES* stored) const { ::mysql_free_result(stored); }
    };
    std::unique_ptr<MYSQL_RES, FreeResult> result;
    std::size_t width = 0;  // fields of a record
    std::size_t count = 0;  // records
    // Record by record: the row's fields, which lie in `result`, and their
    // lengths field by field (a field's length is below the server's packet
    // limit of 1 GB).
    std::vector<char* const*> fields;
    std::vector<std::uint32_t> lengths;
};

TableModel_CheckBox::TableModel_CheckBox() : m_strDBTable(CAppManager::GetInstance()->GetString("MainTable")) {}

TableModel_CheckBox::~TableModel_CheckBox() = default;

TableModel_CheckBox::TableModel_CheckBox(const TableModel_CheckBox& other)
    : TableModelBase(other),
      m_pResult(std::move(other.m_pResult)),
      m_vecCheckStates(other.m_vecCheckStates),
      m_strCondition(other.m_strCondition),
      m_setSelectedIDs(other.m_setSelectedIDs),
      m_strDBTable(other.m_strDBTable),
      m_strLastSql(other.m_strLastSql),
      m_bKeyWarned(other.m_bKeyWarned)
{
    other.m_mapFieldIndex.clear();
    other.m_vecColumnField.clear();
}

TableModel_CheckBox& TableModel_CheckBox::operator=(const TableModel_CheckBox& other)
{
    if (this == &other)
        return *this;
    TableModelBase::operator=(other);
    m_pResult = std::move(other.m_pResult);
    other.m_mapFieldIndex.clear();
    other.m_vecColumnField.clear();
    m_mapFieldIndex.clear();
    m_vecColumnField.clear();
    m_vecCheckStates = other.m_vecCheckStates;
    m_strCondition = other.m_strCondition;
    m_setSelectedIDs = other.m_setSelectedIDs;
    m_strDBTable = other.m_strDBTable;
    m_strLastSql = other.m_strLastSql;
    m_bKeyWarned = other.m_bKeyWarned;
    return *this;
}

mysqlpp::Connection* TableModel_CheckBox::Connection() const
{
    return CEquipCoreEngine::GetInstance()->GetConnection();
}

void TableModel_CheckBox::SetDBTable(const char* table)
{
    m_strDBTable = table ? table : "";
}

int TableModel_CheckBox::GetRecordCount() const
{
    return m_pResult ? static_cast<int>(m_pResult->count) : 0;
}

bool TableModel_CheckBox::Load(const char* condition)
{
    m_vecCheckStates.clear();
    m_setSelectedIDs.clear();
    m_strCondition = condition ? condition : "";
    std::string sql = "select * from " + Tessilon::SqlIdentifier(m_strDBTable);
    if (!m_strCondition.empty())
        sql += " where " + m_strCondition;
    m_strLastSql = sql;
    try {
        auto result = std::make_unique<Records>(Connection(), sql);
        m_pResult = std::move(result);
    } catch (const std::exception& error) {
        ShowPickListError(&error);
        return false;
    }
    m_mapFieldIndex.clear();
    m_vecColumnField.clear();
    m_bKeyWarned = false;
    const int records = GetRecordCount();
    m_nRowCount = (m_pTable ? m_pTable->GetInnerRowCount() : 0) + records;
    m_vecCheckStates.assign(static_cast<std::size_t>(records), "0");
    return true;
}

bool TableModel_CheckBox::Save(const char*)
{
    m_setSelectedIDs.clear();
    if (!m_pResult)
        return true;
    // The key is the column "id"; a table without it names its key in the
    // category setting "MainID".
    int key = FieldIndex("id");
    if (key < 0)
        key = FieldIndex(CAppManager::GetInstance()->GetString("MainID"));
    if (key < 0) {
        if (!m_bKeyWarned)
            MessageBox("选择列表没有标识列", {}, MB_OK | MB_ICONERROR);
        m_bKeyWarned = true;
        return true;
    }
    for (std::size_t record = 0; record < m_vecCheckStates.size(); ++record)
        if (m_vecCheckStates[record] == "1")
            m_setSelectedIDs.insert(FieldText(static_cast<int>(record), key));
    return true;
}

void TableModel_CheckBox::Clear()
{
    m_nRowCount = 0;
    m_nFloatTemplRow = -1;
    m_vecCheckStates.clear();
    m_setSelectedIDs.clear();
    // Without a template row the records have no place: they go with it,
    // so no design row is taken for a record.
    m_pResult.reset();
    m_mapFieldIndex.clear();
    m_vecColumnField.clear();
}

bool TableModel_CheckBox::IsCellEditable(int row, int col) const
{
    return col == 0 && TableModelBase::IsCellEditable(row, 0);
}

int TableModel_CheckBox::SetCellValue(int row, int col, Variant& value)
{
    int phyRow = 0;
    int index = 0;
    FloatRowToPhyRow(row, phyRow, index);
    if (col == 0 && index > 0 && static_cast<std::size_t>(index) <= m_vecCheckStates.size())
        m_vecCheckStates[static_cast<std::size_t>(index - 1)] = value.ToString();
    return row;
}

std::string TableModel_CheckBox::GetCellValue(int row, int col) const
{
    // A shown list asks for every cell again and again: the row's record is
    // found here in one step, as FloatRowToPhyRow finds it (a record row is
    // the record's place after the template row, any other row a design
    // row).
    const int index = IsRecordRow(row, GetRecordCount()) ? row - m_nFloatTemplRow : 0;
    if (index == 0)
        return TableModelBase::GetCellValue(row, col);
    if (col == 0)
        return static_cast<std::size_t>(index) <= m_vecCheckStates.size()
                   ? m_vecCheckStates[static_cast<std::size_t>(index - 1)]
                   : std::string();
    if (!m_pTable || index > GetRecordCount())
        return {};
    // A cell naming a field the table lacks stays empty: painting asks for
    // it again and again, so it is no message.
    const int column = ColumnField(row, col);
    return column < 0 ? std::string() : FieldText(index - 1, column);
}

int TableModel_CheckBox::ColumnField(int row, int col) const
{
    // Every record row is a copy of the one template row: a column names
    // one field for all of them, looked up once per load.
    const auto at = static_cast<std::size_t>(col);
    if (col >= 0 && at < m_vecColumnField.size() && m_vecColumnField[at] != kUnknownField)
        return m_vecColumnField[at];
    return LookUpColumnField(row, col);
}

int TableModel_CheckBox::LookUpColumnField(int row, int col) const
{
    if (col < 0)
        return -1;
    const auto at = static_cast<std::size_t>(col);
    if (at >= m_vecColumnField.size())
        m_vecColumnField.resize(at + 1, kUnknownField);
    if (m_vecColumnField[at] == kUnknownField) {
        const std::string field = m_pTable->GetCellDBFieldName(row, col);
        m_vecColumnField[at] = field.empty() ? -1 : FieldIndex(field);
    }
    return m_vecColumnField[at];
}

bool TableModel_CheckBox::IsFloatRow(int row) const
{
    return IsRecordRow(row, GetRecordCount());
}

void TableModel_CheckBox::FloatRowToPhyRow(int row, int& phyRow, int& floatIndex) const
{
    RecordRowToPhyRow(row, GetRecordCount(), phyRow, floatIndex);
}

int TableModel_CheckBox::OriPhyRowToFloatRow(int phyRow) const
{
    return PhyRowToRecordRow(phyRow, GetRecordCount());
}

void TableModel_CheckBox::SetSelectedTicks(const char* state)
{
    if (!m_pTable)
        return;
    for (int row = m_pTable->m_SelectedRange.top; row <= m_pTable->m_SelectedRange.bottom; ++row) {
        int phyRow = 0;
        int index = 0;
        FloatRowToPhyRow(row, phyRow, index);
        if (index > 0 && static_cast<std::size_t>(index) <= m_vecCheckStates.size())
            m_vecCheckStates[static_cast<std::size_t>(index - 1)] = state;
    }
}

void TableModel_CheckBox::Select()
{
    SetSelectedTicks("1");
}

void TableModel_CheckBox::UnSelect()
{
    SetSelectedTicks("0");
}

void TableModel_CheckBox::SelectAll()
{
    for (std::string& state : m_vecCheckStates)
        state = "1";
}

void TableModel_CheckBox::SelectNo()
{
    for (std::string& state : m_vecCheckStates)
        state = "0";
}

void TableModel_CheckBox::SelectRedir()
{
    for (std::string& state : m_vecCheckStates)
        state = state == "0" ? "1" : "0";
}

std::string TableModel_CheckBox::JoinConditions(const std::string& base, const std::string& built)
{
    if (built.empty())
        return base;
    if (base.empty())
        return built;
    return "(" + base + ") and (" + built + ")";
}

bool TableModel_CheckBox::RunConditionBuilder(const std::string& table, std::string& condition)
{
    CEquipCoreEngine* core = CEquipCoreEngine::GetInstance();
    Tessilon::CProduceFormula builder(true, nullptr);
    builder.SetTableDBName(table);
    builder.SetConnection(Connection());
    builder.SetUnitManager(core->GetUnitManager());
    builder.SetDictionaryFactory(core->GetDictFactory());
    if (builder.DoModal() != IDOK)
        return false;
    condition = builder.m_strFormula;
    return true;
}

void TableModel_CheckBox::Filter(const std::string& table)
{
    const std::string form = table.empty() ? CAppManager::GetInstance()->GetString("PRODUCE_FORMULA_MAIN") : table;
    std::string built;
    if (!RunConditionBuilder(form, built))
        return;
    const std::string base = m_strCondition;
    Load(JoinConditions(base, built).c_str());
    m_strCondition = base;
}

void TableModel_CheckBox::GetSelectedIDs(std::set<std::string>& ids) const
{
    ids = m_setSelectedIDs;
}

void TableModel_CheckBox::GetSelectedIDs(std::vector<std::string>& ids, std::vector<std::string>& codes,
                                         std::vector<std::string>& names) const
{
    ids.clear();
    codes.clear();
    names.clear();
    if (!m_pResult || std::find(m_vecCheckStates.begin(), m_vecCheckStates.end(), "1") == m_vecCheckStates.end())
        return;
    CAppManager* settings = CAppManager::GetInstance();
    const std::string keys[] = {settings->GetString("MainID"), settings->GetString("MainBM"),
                                settings->GetString("MainName")};
    const int id = FieldIndex(keys[0]);
    const int code = FieldIndex(keys[1]);
    const int name = FieldIndex(keys[2]);
    for (int k = 0; k < 3; ++k)
        if (const int column = FieldIndex(keys[k]); column < 0) {
            const mysqlpp::BadFieldName error(keys[k].c_str());
            ShowPickListError(&error);
            break;
        }
    for (std::size_t record = 0; record < m_vecCheckStates.size(); ++record) {
        if (m_vecCheckStates[record] != "1")
            continue;
        for (const auto& [column, into] : {std::pair{id, &ids}, std::pair{code, &codes}, std::pair{name, &names}}) {
            if (column < 0)
                return;
            into->push_back(FieldText(static_cast<int>(record), column));
        }
    }
}

int TableModel_CheckBox::FieldIndex(const std::string& name) const
{
    if (!m_pResult || name.empty())
        return -1;
    if (const auto found = m_mapFieldIndex.find(name); found != m_mapFieldIndex.end())
        return found->second;
    int index = -1;
    for (std::size_t field = 0; field < m_pResult->width; ++field)
        if (::strcasecmp(m_pResult->Name(field), name.c_str()) == 0) {
            index = static_cast<int>(field);
            break;
        }
    m_mapFieldIndex.emplace(name, index);
    return index;
}

std::string TableModel_CheckBox::FieldText(int record, int field) const
{
    // A NULL field's view is empty.
    return std::string(m_pResult->Text(static_cast<std::size_t>(record), static_cast<std::size_t>(field)));
}

}  // namespace COMMON
