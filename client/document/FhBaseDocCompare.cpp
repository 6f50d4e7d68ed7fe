// Record comparison audit formulas: "compare(t01[c] = t02[c] + t03[d] where
// t01[a] <> x and t04[field] <> y) // comment". For every record of a float
// table the record with the same code is found in each table of the right
// side; the expression is computed left to right, without precedence, and a
// record whose value differs becomes an error naming the cells involved.
//
// The running value is held in double precision: single precision would
// report 16777217 = 16777216 + 1 as a difference. A term without a record of
// that code ends the record's comparison with a message naming that table;
// a missing term would otherwise shift the later operators onto the wrong
// terms.

#include "client/document/FhBaseDoc.h"

#include <cstdlib>
#include <unordered_map>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "script/AuditResult.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace {

std::string CompareTrim(std::string_view text)
{
    return std::string(Text::Trim(text));
}

std::string CompareTrimRight(const std::string& text)
{
    const std::size_t end = text.find_last_not_of(" \t\r\n\v\f");
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// "a" is 1, "z" 26, "aa" 27; 0 for anything but letters, or a label past
// any table's width.
int CompareColumnNumber(const std::string& label)
{
    if (label.empty())
        return 0;
    long long value = 0;
    for (char c : Text::AsciiUpper(label)) {
        if (c < 'A' || c > 'Z')
            return 0;
        value = value * 26 + (c - 'A' + 1);
        if (value > 1000000)
            return 0;
    }
    return static_cast<int>(value);
}

struct CompareTerm {
    std::string tableID;
    std::string column;
};

// The records of a float table: the display rows from the row the table
// gives for the display row one past its end, to its last row.
struct CompareRecords {
    CTable* table = nullptr;
    int first = 0;
    int end = 0;
    // Code -> the first record that is no total line, built on first use.
    std::unordered_map<std::string, int> byCode;
    bool indexed = false;

    explicit CompareRecords(CTable* t) : table(t)
    {
        end = table->GetRowCount();
        int floatIndex = 0;
        table->FloatRowToPhyRow(end, first, floatIndex);
        if (first < 0)
            first = 0;
    }
    bool Empty() const { return first >= end; }
    std::string Code(int row) const { return table->GetCellValue(row, 0); }
    bool IsTotal(int row) const
    {
        const std::string code = Code(row);
        const auto endsWith = [&code](const char* tail, std::size_t n) {
            return code.size() >= n && code.compare(code.size() - n, n, tail) == 0;
        };
        if (endsWith("0000", 4))
            return true;
        if (!endsWith("00", 2) || row + 1 >= end)
            return false;
        return Code(row + 1).substr(0, 4) == code.substr(0, 4);
    }
    // The row of the first record with the code that is no total line; -1.
    int Find(const std::string& code)
    {
        if (!indexed) {
            for (int row = first; row < end; ++row)
                if (!IsTotal(row))
                    byCode.emplace(Code(row), row);
            indexed = true;
        }
        const auto found = byCode.find(code);
        return found == byCode.end() ? -1 : found->second;
    }
};

// The cell's text; a numeric cell's value with "%4f".
std::string CompareValue(CTable* table, int row, int col)
{
    const std::string text = table->GetCellValue(row, col);
    const CCell* cell = table->GetCellPtr(row, col);
    if (cell && cell->IsNumeric())
        return FormatFixed(std::atof(text.c_str()), 6, 4);
    return text;
}

bool CompareIsNumeric(CTable* table, int row, int col)
{
    const CCell* cell = table->GetCellPtr(row, col);
    return cell && cell->IsNumeric();
}

}  // namespace

bool CFhBaseDoc::ParseTableColumnRef(const std::string& text, const std::string& open, char close,
                                     std::string& tableID, std::string& column, std::string& error)
{
    const std::size_t start = text.find(open);
    if (start == std::string::npos) {
        error = ":公式中表与单元格之间必须用“[”";
        return false;
    }
    const std::size_t stop = text.rfind(close);
    if (stop == std::string::npos || stop < start + open.size()) {
        error = ":公式中缺少“]”";
        return false;
    }
    tableID = CompareTrim(std::string_view(text).substr(0, start));
    column = CompareTrim(std::string_view(text).substr(start + open.size(), stop - start - open.size()));
    if (!column.empty() && column.back() == '1')
        column.pop_back();
    return true;
}

CAuditResult* CFhBaseDoc::EvaluateCompareFormula(std::string formula, std::string comment, std::string keyword)
{
    const std::string& C = comment;
    if (C.empty())
        return MakeErrorResult(formula + " :公式中缺少 //// 注视部分！");
    const std::size_t at = formula.find(keyword);
    if (keyword.empty() || at == std::string::npos)
        return MakeErrorResult(C + " :公式中关键字错误！");
    std::string body = CompareTrimRight(formula.substr(at + keyword.size()));
    if (body.empty() || body.back() != ')')
        return MakeErrorResult(C + " :公式中缺少右扩号“）”");
    body.pop_back();

    // The table of an ID: the last one of that ID, used through the first
    // table of its name.
    auto locate = [this](const std::string& id) -> CTable* {
        CTable* last = nullptr;
        for (CTable* table : m_tables)
            if (Text::EqualsNoCase(table->GetTableID(), id))
                last = table;
        return last ? FindTableByName(last->GetTableName()) : nullptr;
    };
    std::string error;

    bool hasWhere = false;
    CompareTerm where;
    std::string whereValue;
    const std::size_t whereAt = body.find(" where ");
    if (whereAt != std::string::npos) {
        hasWhere = true;
        const std::string condition = body.substr(whereAt + 7);
        body = body.substr(0, whereAt);
        const std::size_t ne = condition.find("<>");
        if (ne == std::string::npos)
            return MakeErrorResult(C + ":公式中 where 条件表达式错误");
        if (!ParseTableColumnRef(condition.substr(0, ne), "[", ']', where.tableID, where.column, error))
            return MakeErrorResult(C + error);
        const std::string rest = condition.substr(ne + 2);
        const std::size_t andAt = rest.find("and");
        if (andAt == std::string::npos) {
            whereValue = CompareTrim(rest);
        } else {
            whereValue = CompareTrim(std::string_view(rest).substr(0, andAt));
            const std::string guard = CompareTrim(std::string_view(rest).substr(andAt + 3));
            const std::size_t guardNe = guard.find("<>");
            const std::string guardValue =
                guardNe == std::string::npos ? std::string() : CompareTrim(std::string_view(guard).substr(guardNe + 2));
            CompareTerm guardRef;
            if (!ParseTableColumnRef(guard.substr(0, guardNe), "[", ']', guardRef.tableID, guardRef.column, error))
                return MakeErrorResult(C + error);
            CTable* guardTable = locate(guardRef.tableID);
            if (!guardTable)
                return MakeErrorResult(C + ":公式中 where 条件表达式and后表不存在");
            // A field no cell carries: the guard does not hold.
            const std::string field = Text::AsciiUpper(guardRef.column);
            const int rows = guardTable->GetRowCount();
            bool found = false;
            for (int r = 0; r < rows && !found && !field.empty(); ++r) {
                for (int c = 0; c < guardTable->GetColumnCount(); ++c) {
                    const CCell* cell = guardTable->GetCellPtr(r, c);
                    if (cell && cell->GetName() == field) {
                        found = true;
                        if (guardTable->GetCellValue(r, c) == guardValue)
                            return nullptr;
                        break;
                    }
                }
            }
        }
    }

    const std::size_t eq = body.find('=');
    if (eq == std::string::npos)
        return MakeErrorResult(C + ":公式中缺少“=”比较符");
    const std::string leftText = body.substr(0, eq);
    const std::string right = body.substr(eq + 1);
    std::vector<CompareTerm> terms;
    std::vector<char> operators;
    std::size_t from = 0;
    auto addTerm = [&](const std::string& text) {
        CompareTerm term;
        if (!ParseTableColumnRef(text, "[", ']', term.tableID, term.column, error))
            return false;
        terms.push_back(term);
        return true;
    };
    for (std::size_t i = 0; i < right.size(); ++i) {
        const char c = right[i];
        if (c != '+' && c != '-' && c != '*' && c != '/')
            continue;
        operators.push_back(c);
        if (!addTerm(right.substr(from, i - from)))
            return MakeErrorResult(C + error);
        from = i + 1;
    }
    if (from < right.size() && !addTerm(right.substr(from)))
        return MakeErrorResult(C + error);
    CompareTerm left;
    if (!ParseTableColumnRef(leftText, "[", ']', left.tableID, left.column, error))
        return MakeErrorResult(C + error);

    CTable* leftTable = locate(left.tableID);
    if (!leftTable)
        return MakeErrorResult(C + ":需要比较的表不存在");
    const std::string leftName = leftTable->GetTableName();
    CompareRecords leftRecords(leftTable);
    if (leftRecords.Empty())
        return MakeErrorResult(C + ":需要比较的 " + leftName + " 表记录为空");
    if (hasWhere && where.tableID != left.tableID)
        return MakeErrorResult(C + ":需要比较的 " + leftName + " 与条件中的表名不同");
    auto columnOf = [](CTable* table, const std::string& label) {
        const int number = CompareColumnNumber(label);
        return number >= 1 && number <= table->GetColumnCount() ? number : 0;
    };
    auto noColumn = [&C](CTable* table, const std::string& label) {
        return MakeErrorResult(C + "：公式中" + table->GetTableName() + "表" + Text::AsciiUpper(label) + "列不存在");
    };
    const int leftCol = columnOf(leftTable, left.column);
    if (!leftCol)
        return noColumn(leftTable, left.column);
    int whereCol = 0;
    if (hasWhere && !(whereCol = columnOf(leftTable, where.column)))
        return noColumn(leftTable, where.column);

    // The tables of the terms, with their record index, found once.
    std::vector<std::unique_ptr<CompareRecords>> termRecords(terms.size());
    std::vector<int> termCols(terms.size(), 0);
    auto result = std::make_unique<CAuditResult>();
    bool numericMet = false;
    // The records a row's terms found, in term order: the message and the
    // cells of a row that does not compare are made of them, so the rows
    // that do compare make neither.
    struct TermHit {
        CTable* table;
        int col;    // from 1
        int found;  // the row
        int first;  // the table's first record row
    };
    std::vector<TermHit> hits;
    std::vector<std::string> values;
    for (int row = leftRecords.first; row < leftRecords.end; ++row) {
        const int record = row - leftRecords.first + 1;
        if (leftRecords.IsTotal(row))
            continue;
        if (hasWhere && leftTable->GetCellValue(row, whereCol - 1) == whereValue)
            continue;
        const std::string leftValue = CompareValue(leftTable, row, leftCol - 1);
        const std::string code = leftRecords.Code(row);
        hits.clear();
        values.clear();
        CTable* missingIn = nullptr;
        for (std::size_t k = 0; k < terms.size(); ++k) {
            if (!termRecords[k]) {
                CTable* table = locate(terms[k].tableID);
                if (!table)
                    return MakeErrorResult(C + ":需要比较的表不存在");
                termRecords[k] = std::make_unique<CompareRecords>(table);
                if (termRecords[k]->Empty())
                    return MakeErrorResult(C + ":需要比较的 " + table->GetTableName() + " 表记录为空");
                if (!(termCols[k] = columnOf(table, terms[k].column)))
                    return noColumn(table, terms[k].column);
            }
            CompareRecords& records = *termRecords[k];
            CTable* table = records.table;
            const int found = records.Find(code);
            if (found < 0) {
                missingIn = table;
                break;
            }
            values.push_back(CompareValue(table, found, termCols[k] - 1));
            numericMet = numericMet || CompareIsNumeric(table, found, termCols[k] - 1);
            hits.push_back({table, termCols[k], found, records.first});
        }
        if (!missingIn) {
            std::string running = values.empty() ? std::string() : values.front();
            if (numericMet && values.size() > 1) {
                double value = std::atof(running.c_str());
                for (std::size_t k = 1; k < values.size() && k - 1 < operators.size(); ++k) {
                    const double term = std::atof(values[k].c_str());
                    switch (operators[k - 1]) {
                    case '+': value += term; break;
                    case '-': value -= term; break;
                    case '*': value *= term; break;
                    default: value /= term; break;
                    }
                }
                running = FormatFixed(value, 6, 4);
            }
            if (running == leftValue)
                continue;
        }
        auto info = std::make_unique<CAuditResult::AuditInfo>(
            C + Format(":%s 第%d列第%d行 与", leftName.c_str(), leftCol, record));
        info->AddCell(leftTable, leftCol - 1, row);
        for (const TermHit& hit : hits) {
            info->m_strMsg +=
                Format("%s 第%d列第%d行 ", hit.table->GetTableName().c_str(), hit.col, hit.found - hit.first + 1);
            info->AddCell(hit.table, hit.col - 1, hit.found);
        }
        if (missingIn)
            info->m_strMsg += Format("%s ", missingIn->GetTableName().c_str()) + " 没有对应的记录";
        else
            info->m_strMsg += "数据比较错误";
        result->error(info.release());
    }
    if (result->getErrors().empty())
        return nullptr;
    return result.release();
}
