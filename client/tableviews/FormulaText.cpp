#include "client/tableviews/FormulaText.h"

#include <map>
#include <unordered_map>

#include "platform/text/Text.h"
#include "report/formulaset/NewTaskScript.h"
#include "table/Table.h"

namespace Quarne {

const char* const kCrossFormulaSection = "表间公式";

namespace {

const std::string kTableMark = "//" + std::string(15, '=');
const std::string kKindMark = "//" + std::string(10, '-');
constexpr const char* kFormulaEnd = "\r\n";
constexpr const char* kScopeEnd = "\n\n";

// The formulas of one scope, in list order.
struct ScopeFormulas {
    std::vector<const STFORMULA*> calc;
    std::vector<const STFORMULA*> audit;
};

void AppendFormulaLines(std::string& out, const std::vector<const STFORMULA*>& formulas)
{
    for (const STFORMULA* formula : formulas) {
        out += formula->formula;
        out += kFormulaEnd;
    }
}

void AppendScopeText(std::string& out, const ScopeFormulas* scope, int filter)
{
    static const std::vector<const STFORMULA*> none;
    const auto& calc = scope ? scope->calc : none;
    const auto& audit = scope ? scope->audit : none;
    if (filter == 0) {
        out += FormulaKindHeader(KIND_CALC);
        AppendFormulaLines(out, calc);
        out += kScopeEnd;
        out += FormulaKindHeader(KIND_AUDIT);
        AppendFormulaLines(out, audit);
        out += kScopeEnd;
        return;
    }
    AppendFormulaLines(out, filter == KIND_CALC ? calc : audit);
    out += kScopeEnd;
}

bool IsLineStart(const std::string& text, std::size_t pos)
{
    if (pos == 0)
        return true;
    const char before = text[pos - 1];
    return before == '\n' || (before == '\r' && (pos >= text.size() || text[pos] != '\n'));
}

// Where the line holding pos ends (its line break, or the end of the text).
std::size_t LineEnd(const std::string& text, std::size_t pos)
{
    const std::size_t end = text.find_first_of("\r\n", pos);
    return end == std::string::npos ? text.size() : end;
}

// The start of the line after the one that ends at lineEnd.
std::size_t NextLine(const std::string& text, std::size_t lineEnd)
{
    if (lineEnd >= text.size())
        return text.size();
    if (text[lineEnd] == '\r' && lineEnd + 1 < text.size() && text[lineEnd + 1] == '\n')
        return lineEnd + 2;
    return lineEnd + 1;
}

// The next line at or after from (a line start) that begins with the mark.
std::size_t FindMarkLine(const std::string& text, const std::string& mark, std::size_t from)
{
    std::size_t pos = from;
    while (pos <= text.size()) {
        pos = text.find(mark, pos);
        if (pos == std::string::npos)
            return std::string::npos;
        if (IsLineStart(text, pos))
            return pos;
        ++pos;
    }
    return std::string::npos;
}

std::string SectionName(const std::string& text, std::size_t header)
{
    const std::size_t begin = header + kTableMark.size();
    std::string name = text.substr(begin, LineEnd(text, begin) - begin);
    name = std::string(Text::Trim(name));
    while (!name.empty() && name.back() == '=')
        name.pop_back();
    return std::string(Text::Trim(name));
}

std::vector<ENKIND> FilterKinds(int filter)
{
    if (filter == KIND_CALC)
        return {KIND_CALC};
    if (filter == KIND_AUDIT)
        return {KIND_AUDIT};
    return {KIND_CALC, KIND_AUDIT};
}

void AddSectionBody(CNewTaskScript& suite, const std::string& tableID, int filter, const std::string& body)
{
    if (filter == KIND_CALC || filter == KIND_AUDIT) {
        suite.AddFormulaWithMulitiLine(tableID, filter, body);
        return;
    }
    std::string calc;
    std::string audit;
    SplitFormulaKindsForSave(body, calc, audit);
    suite.AddFormulaWithMulitiLine(tableID, KIND_CALC, calc);
    suite.AddFormulaWithMulitiLine(tableID, KIND_AUDIT, audit);
}

}  // namespace

std::string FormulaTableHeader(const std::string& name)
{
    return "//" + std::string(15, '=') + name + std::string(15, '=') + "\r\n";
}

std::string FormulaKindHeader(int kind)
{
    return "//" + std::string(10, '-') + (kind == KIND_CALC ? "运算公式" : "审核公式") + std::string(10, '-') + "\r\n";
}

std::string BuildFormulaText(const CNewTaskScript& suite, const std::vector<CTable*>& tables, int node, int filter)
{
    if (node == FORMULA_NODE_COMMON)
        return suite.GetCommonFormular();
    // One pass over the list groups the formulas by table, so that a task of
    // many tables is not walked once per table; a table's formulas mostly
    // stand together, so the last scope is tried before the map.
    std::unordered_map<std::string, ScopeFormulas> scopes;
    const std::vector<STFORMULA*> all = suite.GetAllFormula();
    std::size_t length = 0;
    ScopeFormulas* last = nullptr;
    const std::string* lastID = nullptr;
    for (const STFORMULA* formula : all) {
        if (!last || *lastID != formula->tableID) {
            const auto entry = scopes.try_emplace(formula->tableID).first;
            last = &entry->second;
            lastID = &entry->first;
        }
        (formula->kind == KIND_CALC ? last->calc : last->audit).push_back(formula);
        length += formula->formula.size() + 2;
    }
    auto scopeOf = [&scopes](const std::string& id) -> const ScopeFormulas* {
        const auto found = scopes.find(id);
        return found == scopes.end() ? nullptr : &found->second;
    };
    std::string out;
    out.reserve(length + (tables.size() + 1) * 200);
    if (node == FORMULA_NODE_CROSS) {
        AppendScopeText(out, scopeOf(""), filter);
    } else if (node == FORMULA_NODE_ALL) {
        out += FormulaTableHeader(kCrossFormulaSection);
        AppendScopeText(out, scopeOf(""), filter);
        for (const CTable* table : tables) {
            out += FormulaTableHeader(table->GetTableName());
            AppendScopeText(out, scopeOf(table->GetTableID()), filter);
        }
    } else if (node >= 0 && node < static_cast<int>(tables.size())) {
        AppendScopeText(out, scopeOf(tables[static_cast<std::size_t>(node)]->GetTableID()), filter);
    }
    return out;
}

int CountFormulaLineBreaks(const std::string& text, std::size_t begin, std::size_t end)
{
    end = std::min(end, text.size());
    int count = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if (text[i] == '\n')
            ++count;
        else if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))
            ++count;
    }
    return count;
}

std::vector<FormulaSection> CutFormulaSections(const std::string& text, const std::vector<CTable*>& tables)
{
    std::vector<FormulaSection> sections;
    std::size_t header = FindMarkLine(text, kTableMark, 0);
    int line = 1;
    std::size_t counted = 0;
    while (header != std::string::npos) {
        FormulaSection section;
        section.name = SectionName(text, header);
        section.header = header;
        section.body = NextLine(text, LineEnd(text, header));
        const std::size_t next = FindMarkLine(text, kTableMark, section.body);
        section.end = next == std::string::npos ? text.size() : next;
        line += CountFormulaLineBreaks(text, counted, section.body);
        counted = section.body;
        section.bodyLine = line;
        sections.push_back(std::move(section));
        header = next;
    }
    std::map<std::string, int> seen;
    for (FormulaSection& section : sections) {
        if (section.name == kCrossFormulaSection) {
            section.cross = true;
            section.matched = true;
            continue;
        }
        int wanted = seen[section.name]++;
        for (CTable* table : tables) {
            if (table->GetTableName() == section.name && wanted-- == 0) {
                section.table = table;
                section.matched = true;
                break;
            }
        }
    }
    return sections;
}

std::vector<FormulaKindPart> SplitFormulaKindsForCheck(const std::string& body)
{
    std::vector<FormulaKindPart> parts;
    const std::size_t first = FindMarkLine(body, kKindMark, 0);
    if (first == std::string::npos)
        return parts;
    const std::size_t firstEnd = LineEnd(body, first);
    const std::size_t second = FindMarkLine(body, kKindMark, NextLine(body, firstEnd));
    const bool audit = body.compare(first + kKindMark.size(), 12, "审核公式") == 0;
    FormulaKindPart part;
    part.kind = audit ? KIND_AUDIT : KIND_CALC;
    part.text = body.substr(firstEnd, (second == std::string::npos ? body.size() : second) - firstEnd);
    part.firstLine = 1 + CountFormulaLineBreaks(body, 0, first);
    parts.push_back(part);
    if (second != std::string::npos) {
        FormulaKindPart other;
        other.kind = audit ? KIND_CALC : KIND_AUDIT;
        other.text = body.substr(second);
        other.firstLine = 1 + CountFormulaLineBreaks(body, 0, second);
        parts.push_back(other);
    }
    return parts;
}

void SplitFormulaKindsForSave(const std::string& body, std::string& calc, std::string& audit)
{
    calc.clear();
    audit.clear();
    const std::size_t first = FindMarkLine(body, kKindMark, 0);
    if (first == std::string::npos)
        return;
    const std::size_t firstBody = NextLine(body, LineEnd(body, first));
    const std::size_t second = FindMarkLine(body, kKindMark, firstBody);
    const bool firstIsAudit = body.compare(first + kKindMark.size(), 12, "审核公式") == 0;
    const std::string one(
        Text::Trim(body.substr(firstBody, (second == std::string::npos ? body.size() : second) - firstBody)));
    std::string two;
    if (second != std::string::npos)
        two = std::string(Text::Trim(body.substr(NextLine(body, LineEnd(body, second)))));
    (firstIsAudit ? audit : calc) = one;
    (firstIsAudit ? calc : audit) = two;
}

bool WriteFormulaText(CNewTaskScript& suite, const std::vector<CTable*>& tables, int node, int filter,
                      const std::string& text, std::string* missing)
{
    if (node == FORMULA_NODE_COMMON) {
        suite.SetCommonFormular(text);
        return true;
    }
    const std::vector<ENKIND> kinds = FilterKinds(filter);
    if (node == FORMULA_NODE_ALL) {
        const std::vector<FormulaSection> sections = CutFormulaSections(text, tables);
        // Every section must find its place before anything is removed.
        for (const FormulaSection& section : sections) {
            if (!section.matched) {
                if (missing)
                    *missing = section.name;
                return false;
            }
        }
        for (ENKIND kind : kinds) {
            suite.DeleteTableFormula("", kind);
            for (const CTable* table : tables)
                suite.DeleteTableFormula(table->GetTableID(), kind);
        }
        for (const FormulaSection& section : sections)
            AddSectionBody(suite, section.cross ? std::string() : section.table->GetTableID(), filter,
                           text.substr(section.body, section.end - section.body));
        return true;
    }
    std::string tableID;
    if (node >= 0) {
        if (node >= static_cast<int>(tables.size()))
            return true;
        tableID = tables[static_cast<std::size_t>(node)]->GetTableID();
    }
    for (ENKIND kind : kinds)
        suite.DeleteTableFormula(tableID, kind);
    AddSectionBody(suite, tableID, filter, text);
    return true;
}

std::string FormulaSectionAtLine(const std::string& text, int line)
{
    std::string name;
    std::size_t header = FindMarkLine(text, kTableMark, 0);
    int headerLine = 0;
    std::size_t counted = 0;
    while (header != std::string::npos) {
        headerLine += CountFormulaLineBreaks(text, counted, header);
        counted = header;
        if (headerLine > line)
            break;
        name = SectionName(text, header);
        header = FindMarkLine(text, kTableMark, NextLine(text, LineEnd(text, header)));
    }
    return name;
}

}  // namespace Quarne
