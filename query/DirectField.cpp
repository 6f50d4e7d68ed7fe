#include "query/DirectField.h"

#include <cstdint>
#include <cstring>
#include <typeinfo>
#include <utility>

#include "report/factory/ScriptDataSource.h"
#include "report/model/DBFTableModel.h"
#include "reportengine/JsReportEngine.h"
#include "reportengine/ReportDataSource.h"
#include "script/ScriptEngine.h"
#include "script/ScriptValue.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/TableModel.h"
#include "table/ZmRCArray.h"

namespace {

// A row or column number as the script writes it to index "cells": a
// decimal without leading zeros (the engine reads "04" as an octal
// literal) of at most nine digits.
bool DirectIndex(std::string_view text, int& value)
{
    if (text.empty() || text.size() > 9 || text.front() == '0')
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

bool DirectIdentifier(std::string_view text)
{
    if (text.empty() || (text.front() >= '0' && text.front() <= '9'))
        return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$'))
            return false;
    return true;
}

std::string DirectLower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The one task table whose lower-case ID is the name.
CTable* DirectTable(const std::vector<CTable*>& tables, std::string_view name)
{
    CTable* found = nullptr;
    for (CTable* table : tables) {
        if (!table || DirectLower(table->GetTableID()) != name)
            continue;
        if (found)
            return nullptr;
        found = table;
    }
    return found;
}

// Whether the global name holds a script object whose property reads as
// the text.
bool DirectBound(CScriptEngine* engine, const std::string& path, const std::string& expected)
{
    CScriptValue value;
    return engine->GetProperty(path.c_str(), &value) && value.IsString() && value.ToString() == expected;
}

// "<table>.cells[<row>][<col>]": the value at the logical row and column, as
// the rows object of the table's script object reads it.
class CellField : public ReportDirectField {
public:
    CellField(CTable* table, int logicRow, int logicCol) : m_pTable(table), m_nRow(logicRow), m_nCol(logicCol) {}

    bool Read(std::string& text) override
    {
        CTable* table = m_pTable;
        int row = 0;
        int col = 0;
        // Out of range: the script reports the error.
        if (!Place(*table, row, col))
            return false;
        // The unit model of a query run gives a stored cell's value without
        // making it the cell's text first (its rows are the table's own).
        if (const DBFTableModel* model = UnitModel(table)) {
            double number = 0;
            switch (model->ReadCellValue(row, col, number, text)) {
            case DBFTableModel::CellRead::Number:
                JsReportEngine::NumberText(number, text);
                return true;
            case DBFTableModel::CellRead::Text:
                return QueryDirect::KeepsText(text);
            case DBFTableModel::CellRead::Unread:
                break;
            }
        }
        if (table->GetTableModel() && !table->IsDesignMode() && table->IsFloatTable())
            row = table->OriPhyRowToFloatRow(row);
        const CCell* cell = table->GetCellPtr(row, col);
        // No data cell there: the script's 0.
        if (!cell || !cell->IsEffective() || !cell->IsStore())
            return false;
        // What the script object reads: a plain table shows its cell's own
        // text, any other its value.
        const bool ownText = CCell::m_nDispContent == 0 && (table->IsDesignMode() || !table->GetTableModel())
            && typeid(*table) == typeid(CTable);
        const bool numeric = cell->IsNumeric();
        if (!numeric) {
            std::string value = ownText ? cell->GetText() : table->GetCellValue(row, col);
            if (!QueryDirect::KeepsText(value))
                return false;
            text = std::move(value);
            return true;
        }
        JsReportEngine::NumberText(
            QueryDirect::CellNumber(ownText ? cell->GetText() : table->GetCellValue(row, col)), text);
        return true;
    }

private:
    // The physical row and column of the logical ones, found again only
    // when the table's row or column descriptors have changed (a revision
    // differs between any two arrays and with every edit of one).
    bool Place(const CTable& table, int& row, int& col)
    {
        const ZmRCArray& rowArray = table.GetRowArray();
        const ZmRCArray& colArray = table.GetColArray();
        if (rowArray.GetRevision() != m_nRowRevision || colArray.GetRevision() != m_nColRevision) {
            const std::vector<int>& rows = rowArray.GetLogicIndexes();
            const std::vector<int>& cols = colArray.GetLogicIndexes();
            const bool inRange =
                static_cast<std::size_t>(m_nRow) <= rows.size() && static_cast<std::size_t>(m_nCol) <= cols.size();
            m_nPhyRow = inRange ? rows[static_cast<std::size_t>(m_nRow) - 1] : -1;
            m_nPhyCol = inRange ? cols[static_cast<std::size_t>(m_nCol) - 1] : -1;
            m_nRowRevision = rowArray.GetRevision();
            m_nColRevision = colArray.GetRevision();
        }
        row = m_nPhyRow;
        col = m_nPhyCol;
        return row >= 0 && col >= 0;
    }

    // The fixed model the table reads its values through, when the script
    // object's read goes to it (CTable::GetCellValue of a bound table).
    static const DBFTableModel* UnitModel(const CTable* table)
    {
        const ZelkorTable::TableModel* model = table->GetTableModel();
        if (!model || table->IsDesignMode() || typeid(*table) != typeid(CTable) || typeid(*model) != typeid(DBFTableModel))
            return nullptr;
        const auto* fixed = static_cast<const DBFTableModel*>(model);
        return fixed->GetTable() == table ? fixed : nullptr;
    }

    CTable* m_pTable;
    int m_nRow;
    int m_nCol;
    // Place's last finding, for the descriptors of these revisions (0: none
    // yet; arrays count theirs from 1).
    std::uint64_t m_nRowRevision = 0;
    std::uint64_t m_nColRevision = 0;
    int m_nPhyRow = -1;
    int m_nPhyCol = -1;
};

// "<cover>.unitid": the unit the data source holds.
class UnitField : public ReportDirectField {
public:
    explicit UnitField(CScriptDataSource* dataSource) : m_pDataSource(dataSource) {}

    bool Read(std::string& text) override
    {
        text = m_pDataSource->GetUnit();
        return QueryDirect::KeepsText(text);
    }

private:
    CScriptDataSource* m_pDataSource;
};

} // namespace

namespace QueryDirect {

std::unique_ptr<ReportDirectField> MakeField(const std::string& script, const std::vector<CTable*>& tables,
    CScriptEngine* engine, CScriptDataSource* dataSource)
{
    if (!engine)
        return nullptr;
    const std::size_t dot = script.find('.');
    if (dot == std::string::npos)
        return nullptr;
    const std::string name = script.substr(0, dot);
    const std::string_view rest = std::string_view(script).substr(dot + 1);
    if (!DirectIdentifier(name))
        return nullptr;
    CTable* table = DirectTable(tables, name);
    if (!table)
        return nullptr;

    if (rest == "unitid") {
        if (!dataSource || !table->IsFaceTable() || !DirectBound(engine, name + ".unitid", dataSource->GetUnit())
            || !DirectBound(engine, name + ".tableid", table->GetTableID()))
            return nullptr;
        return std::make_unique<UnitField>(dataSource);
    }

    constexpr std::string_view kCells = "cells[";
    if (rest.substr(0, kCells.size()) != kCells || rest.back() != ']')
        return nullptr;
    const std::string_view indexes = rest.substr(kCells.size(), rest.size() - kCells.size() - 1);
    const std::size_t between = indexes.find("][");
    int row = 0;
    int col = 0;
    if (between == std::string_view::npos || !DirectIndex(indexes.substr(0, between), row)
        || !DirectIndex(indexes.substr(between + 2), col))
        return nullptr;
    if (!DirectBound(engine, name + ".tableid", table->GetTableID()))
        return nullptr;
    return std::make_unique<CellField>(table, row, col);
}

double CellNumber(std::string_view text)
{
    return CCell::TextToNumber(text);
}

bool KeepsText(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    constexpr std::uint64_t kLow = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            // ASCII eight bytes at a time (no high bit, no zero byte), a
            // rest of four to seven as two words that overlap; the byte
            // alone where a word holds something else.
            const std::size_t left = static_cast<std::size_t>(end - p);
            if (left >= 8) {
                std::uint64_t word = 0;
                std::memcpy(&word, p, sizeof word);
                if ((word & kHigh) == 0 && ((word - kLow) & ~word & kHigh) == 0) {
                    p += sizeof word;
                    continue;
                }
            } else if (left >= 4) {
                std::uint32_t head = 0;
                std::uint32_t tail = 0;
                std::memcpy(&head, p, sizeof head);
                std::memcpy(&tail, end - sizeof tail, sizeof tail);
                constexpr auto kLow4 = static_cast<std::uint32_t>(kLow);
                constexpr auto kHigh4 = static_cast<std::uint32_t>(kHigh);
                if (((head | tail) & kHigh4) == 0 && ((head - kLow4) & ~head & kHigh4) == 0
                    && ((tail - kLow4) & ~tail & kHigh4) == 0) {
                    p = end;
                    continue;
                }
            }
            if (c == 0)
                return false;
            ++p;
            continue;
        }
        // Three bytes, what Chinese text is made of: not overlong (below
        // U+0800) and no surrogate (U+D800 to U+DFFF).
        if (c >= 0xE0 && c <= 0xEF) {
            if (end - p < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80 || (c == 0xE0 && p[1] < 0xA0)
                || (c == 0xED && p[1] >= 0xA0))
                return false;
            p += 3;
            continue;
        }
        int length = 0;
        unsigned int code = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            code = c & 0x1F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            code = c & 0x07;
        } else {
            return false;
        }
        if (end - p < length)
            return false;
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        // Overlong forms and code points past U+10FFFF.
        if (length == 4 && (code < 0x10000 || code > 0x10FFFF))
            return false;
        p += length;
    }
    return true;
}

} // namespace QueryDirect
