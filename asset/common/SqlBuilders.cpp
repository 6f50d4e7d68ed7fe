/*
 * Collects column lists, value lists and assignments for SQL statements, grouped by database
 * table, from a grid's stored cells or from columns pushed by hand. Each helper keeps a map of
 * entries keyed by upper-cased table name; CreateSQL or CreateSQl empties and refills it, while
 * push_back adds to what is there. Insert and update share the cell walk and differ in the Add
 * they pass to it: one fills two parallel lists, the other one list of assignments. The getters
 * then return the finished text for one table, the pointer forms giving null for a table nothing
 * was added for.
 */
#include "asset/common/SqlBuilders.h"

#include <functional>

#include "asset/common/SqlField.h"
#include "platform/text/Text.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/Table.h"

namespace COMMON {

namespace {

// The cell's field name as the designer wrote it, so that the table part
// keeps its letter case (GetCellDBFieldName upper-cases it); the table
// library's name for a cell without a name of its own.
std::string WrittenFieldName(const CTable& table, int row, int col)
{
    const CCell* cell = table.GetCellPtr(row, col);
    // An empty name makes the callers pass the cell over, as it yields no column part.
    if (!cell || !cell->IsStore() || !cell->IsEffective())
        return {};
    // The name is a copy: the trimmed view must not outlive it.
    const std::string name = cell->GetName();
    const std::string_view own = Text::Trim(name);
    return own.empty() ? table.GetCellDBFieldName(row, col) : std::string(own);
}

const SqlTableEntry* Find(const std::map<std::string, SqlTableEntry>& entries, const char* table)
{
    // Keys are upper-cased here and in Entry, so a table is found in any letter case; null is
    // looked up as the empty name.
    auto found = entries.find(CField::Upper(table ? table : ""));
    return found == entries.end() ? nullptr : &found->second;
}

SqlTableEntry& Entry(std::map<std::string, SqlTableEntry>& entries, const std::string& table)
{
    // Creates the entry on first use. The name keeps the first spelling seen: after "Card" and
    // then "CARD" there is one entry, named "Card".
    SqlTableEntry& entry = entries[CField::Upper(table)];
    if (entry.name.empty())
        entry.name = table;
    return entry;
}

void Append(std::string& list, const std::string& item)
{
    if (!list.empty())
        list += ',';
    list += item;
}

// Every stored effective cell outside float rows, with its parsed field
// and literal; cells whose field has no column part or whose literal is
// empty are passed over.
void ForEachStoredCell(CTable* table, const std::function<void(const CField&, const std::string&)>& take)
{
    if (!table)
        return;
    const Properties* properties = table->GetProperties();
    // Float rows are passed over in any case; the template rows of float areas only when the table
    // sets this property. A table without properties counts as not setting it.
    const bool multiRowFloat = properties && properties->GetBool("MultiRowFloat", false);
    for (int row = 0; row < table->GetRowCount(); ++row) {
        if (table->IsFloatRow(row) || (multiRowFloat && table->IsFloatTemplRow(row)))
            continue;
        for (int col = 0; col < table->GetColumnCount(); ++col) {
            const CCell* cell = table->GetCellPtr(row, col);
            if (!cell || !cell->IsEffective() || !cell->IsStore())
                continue;
            const CField field(WrittenFieldName(*table, row, col).c_str(), '_');
            if (field.FieldName().empty())
                continue;
            const std::string value = table->GetCellValue(row, col);
            // Passing over an empty literal drops its column too. Otherwise Append would add a
            // column with no value beside it, and an insert's two lists would no longer match.
            const std::string literal = CField::SqlValue(value.c_str(), cell->IsNumeric());
            if (!literal.empty())
                take(field, literal);
        }
    }
}

// Where the insert and update helpers file one column and its literal.
using AddCell = std::function<void(const std::string&, const std::string&, const std::string&)>;

// Refills the entries from the table's stored cells.
void FillFromTable(std::map<std::string, SqlTableEntry>& entries, CTable* table, const AddCell& add)
{
    // Cleared before the table is looked at, so a null table leaves the helper empty rather than
    // with its former entries.
    entries.clear();
    ForEachStoredCell(table, [&add](const CField& field, const std::string& literal) {
        add(field.TableNameStr(), field.FieldName(), literal);
    });
}

// A column pushed by hand: an empty value or a column that names no field
// adds nothing.
void AddPushedCell(const char* table, const char* column, const char* value, const AddCell& add)
{
    // The value is filed exactly as given. A cell's value passes through CField::SqlValue first, a
    // pushed one does not, so it has to arrive as a finished SQL literal.
    if (!value || !*value)
        return;
    const CField field(table, column, '_');
    if (field.FieldName().empty())
        return;
    add(table ? table : "", field.FieldName(), value);
}

// The table's column list, null when nothing was added for the table.
const char* ColumnsOf(const std::map<std::string, SqlTableEntry>& entries, const char* table)
{
    const SqlTableEntry* entry = Find(entries, table);
    // The pointer looks into the entry's own string, so adding another column to the table or
    // refilling the helper can invalidate it; the string-returning getters give a copy.
    return entry ? entry->columns.c_str() : nullptr;
}

std::string TextOrEmpty(const char* text)
{
    return text ? text : "";
}

}  // namespace

// --- Select ------------------------------------------------------------------

CSQLSelectHelper& CSQLSelectHelper::operator=(const CSQLSelectHelper& other)
{
    if (this != &other) {
        m_entries = other.m_entries;
        // The cursor is an iterator into this object's old map, whose nodes the assignment may
        // have replaced. nextType therefore returns null until beginType is called again.
        m_bCursor = false;
    }
    return *this;
}

void CSQLSelectHelper::Add(const std::string& table, const std::string& column)
{
    // Nothing filters repeats: a column added twice is listed twice.
    Append(Entry(m_entries, table).columns, CField::SqlName(column));
}

void CSQLSelectHelper::CreateSQL(CTable* table)
{
    m_entries.clear();
    // Clearing the map invalidated the cursor.
    m_bCursor = false;
    if (!table)
        return;
    // Unlike the walk for insert and update, this one runs in design mode over the inner rows and
    // does not pass over float rows, so their columns are selected too. No cell values are read.
    // The mode found here is put back after the loop, and a null table has returned before it is
    // touched.
    const bool design = table->IsDesignMode();
    table->SetDesignMode(true);
    for (int row = 0; row < table->GetInnerRowCount(); ++row)
        for (int col = 0; col < table->GetColumnCount(); ++col) {
            const CCell* cell = table->GetCellPtr(row, col);
            if (!cell || !cell->IsEffective() || !cell->IsStore())
                continue;
            const CField field(WrittenFieldName(*table, row, col).c_str(), '_');
            if (!field.FieldName().empty())
                Add(field.TableNameStr(), field.FieldName());
        }
    table->SetDesignMode(design);
}

void CSQLSelectHelper::push_back(const char* table, const char* column)
{
    const CField field(table, column, '_');
    if (field.FieldName().empty())
        return;
    // Filed under the table argument as given, with only the column part taken from the parsed
    // field.
    Add(table ? table : "", field.FieldName());
}

const char* CSQLSelectHelper::GetFieldsStr(const char* table) const
{
    return ColumnsOf(m_entries, table);
}

std::string CSQLSelectHelper::GetFieldsString(const char* table) const
{
    return TextOrEmpty(GetFieldsStr(table));
}

const char* CSQLSelectHelper::beginType()
{
    // Tables come in ascending order of their upper-cased names, each returned in its first
    // spelling. A caller loops from beginType through nextType until null.
    m_cursor = m_entries.begin();
    m_bCursor = true;
    return m_cursor == m_entries.end() ? nullptr : m_cursor->second.name.c_str();
}

const char* CSQLSelectHelper::nextType()
{
    // At the end the cursor stays put, so further calls keep returning null instead of stepping
    // past the map's end.
    if (!m_bCursor || m_cursor == m_entries.end())
        return nullptr;
    ++m_cursor;
    return m_cursor == m_entries.end() ? nullptr : m_cursor->second.name.c_str();
}

// --- Insert ------------------------------------------------------------------

void CSQLInsertHelper::Add(const std::string& table, const std::string& column, const std::string& value)
{
    SqlTableEntry& entry = Entry(m_entries, table);
    // Both lists grow in the same call, so the nth value belongs to the nth column.
    Append(entry.columns, CField::SqlName(column));
    Append(entry.values, value);
}

void CSQLInsertHelper::CreateSQl(CTable* table)
{
    FillFromTable(m_entries, table, [this](const std::string& t, const std::string& c, const std::string& v) {
        Add(t, c, v);
    });
}

void CSQLInsertHelper::push_back(const char* table, const char* column, const char* value)
{
    AddPushedCell(table, column, value, [this](const std::string& t, const std::string& c, const std::string& v) {
        Add(t, c, v);
    });
}

const char* CSQLInsertHelper::GetFieldsStr(const char* table) const
{
    return ColumnsOf(m_entries, table);
}

std::string CSQLInsertHelper::GetFieldsString(const char* table) const
{
    return TextOrEmpty(GetFieldsStr(table));
}

const char* CSQLInsertHelper::GetValuesStr(const char* table) const
{
    const SqlTableEntry* entry = Find(m_entries, table);
    return entry ? entry->values.c_str() : nullptr;
}

std::string CSQLInsertHelper::GetValuesString(const char* table) const
{
    return TextOrEmpty(GetValuesStr(table));
}

std::string CSQLInsertHelper::GetBatchInsertSQL(const char* table, const char* column, const char* list) const
{
    const CField field(table, column, '_');
    const SqlTableEntry* entry = Find(m_entries, table);
    // Without elements or collected columns there is no row to write, and the empty string tells
    // the caller so.
    if (!list || !*list || !entry || entry->columns.empty())
        return {};
    const std::string_view elements(list);
    // Each element of the list becomes one row that repeats the collected values: values 1,'x'
    // with the list "7,8" give VALUES (1,'x',7),(1,'x',8). The list is split at every comma,
    // quoted or not, so an element cannot contain one.
    std::string sql = "INSERT " + CField::SqlName(entry->name) + " (" + entry->columns + "," +
                      CField::SqlName(field.FieldName()) + ") VALUES ";
    // A list of n characters holds at most n / 2 + 1 non-empty elements, and a row adds two
    // parentheses and up to two commas. For "7,8,9" and values 1,'x' that reserves 3 * (5 + 4) + 5
    // = 32 characters for the 29 of the rows. It only saves reallocations; the string can still
    // grow.
    sql.reserve(sql.size() + (elements.size() / 2 + 1) * (entry->values.size() + 4) + elements.size());
    std::size_t start = 0;
    for (bool first = true;; first = false) {
        const std::size_t comma = elements.find(',', start);
        const std::string_view element =
            elements.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (!first)
            sql += ',';
        sql += '(';
        sql += entry->values;
        sql += ',';
        sql += element;
        sql += ')';
        // The check sits after the append because the last element has no comma behind it.
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return sql;
}

// --- Update ------------------------------------------------------------------

void CSQLUpdateHelper::Add(const std::string& table, const std::string& column, const std::string& value)
{
    // The entry's columns text holds whole "column=value" assignments here and its values text
    // stays unused, so GetStr returns a list ready to follow SET.
    Append(Entry(m_entries, table).columns, CField::SqlName(column) + "=" + value);
}

void CSQLUpdateHelper::CreateSQl(CTable* table)
{
    FillFromTable(m_entries, table, [this](const std::string& t, const std::string& c, const std::string& v) {
        Add(t, c, v);
    });
}

void CSQLUpdateHelper::push_back(const char* table, const char* column, const char* value)
{
    AddPushedCell(table, column, value, [this](const std::string& t, const std::string& c, const std::string& v) {
        Add(t, c, v);
    });
}

const char* CSQLUpdateHelper::GetStr(const char* table) const
{
    return ColumnsOf(m_entries, table);
}

std::string CSQLUpdateHelper::GetString(const char* table) const
{
    return TextOrEmpty(GetStr(table));
}

}  // namespace COMMON
