#include "query/CompileTemplate.h"

#include <boost/regex.hpp>

#include <cctype>
#include <map>
#include <utility>

#include "formula/DefaultFormulaFunctionFactory.h"
#include "formula/FormulaCompiler.h"
#include "formula/FormulaEngine.h"
#include "formula/FormulaError.h"
#include "formula/FormulaJsText.h"
#include "report/script/ScriptFhHelper.h"
#include "table/Cell.h"
#include "table/CellModeGuard.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

const char* const kTmpTableID = "__AA__";
constexpr int kTmpColumns = 5;

std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool IsIdentChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The patterns run with Perl syntax and default flags: "." matches line
// breaks, "^" matches after each of them.
const boost::regex& FltSumPattern()
{
    static const boost::regex pattern(R"(fltsum\s*\(\s*([a-zA-Z0-9_]+\[[a-zA-Z0-9_,]+\])\s*\))");
    return pattern;
}

const boost::regex& FltPattern()
{
    static const boost::regex pattern(R"(flt\s*\(\s*([a-zA-Z0-9_]+\[[a-zA-Z0-9_,]+\])\s*\))");
    return pattern;
}

// Every match of the pattern, left to right, replaced by what the callback
// gives for it; one pass, so a formula with thousands of references stays
// linear.
template <typename Replace>
std::string ReplaceMatches(const std::string& text, const boost::regex& pattern, Replace replace)
{
    std::string out;
    out.reserve(text.size());
    auto last = text.cbegin();
    for (boost::sregex_iterator it(text.cbegin(), text.cend(), pattern), end; it != end; ++it) {
        const boost::smatch& m = *it;
        out.append(last, m[0].first);
        out += replace(m);
        last = m[0].second;
    }
    out.append(last, text.cend());
    return out;
}

} // namespace

CCompileTemplate::CCompileTemplate(const std::vector<CTable*>& tables)
    : m_pFunctions(std::make_unique<Mirelda::DefaultFormulaFunctionFactory>()),
      m_pTmpTable(std::make_unique<CTable>(new ZelkorTable::StyleManager(), kTmpTableID, "")),
      m_tables(tables)
{
    m_pTmpTable->OnNewTable(kTmpColumns, kTmpColumns, 0, 0);
    m_pTmpTable->CreateRefTable();
    m_tables.push_back(m_pTmpTable.get());
    m_pCompiler = std::make_unique<Mirelda::FormulaCompiler>(true, m_tables, m_pFunctions.get(), nullptr);
    m_pModes = std::make_unique<CellModeGuard>(0, -1);
}

CCompileTemplate::~CCompileTemplate() = default;

CCompileTemplate::CCompileTemplate(CCompileTemplate&& other) noexcept
    : m_pFunctions(std::move(other.m_pFunctions)),
      m_pTmpTable(std::move(other.m_pTmpTable)),
      m_pCompiler(std::move(other.m_pCompiler)),
      m_tables(std::move(other.m_tables)),
      m_errors(std::move(other.m_errors)),
      m_pModes(std::move(other.m_pModes))
{
    other.m_tables.clear();
}

CCompileTemplate& CCompileTemplate::operator=(CCompileTemplate&& other) noexcept
{
    if (this != &other) {
        // This compiler's display mode goes at once: the target now stands
        // for the other compiler's lifetime.
        m_pModes = std::move(other.m_pModes);
        m_pCompiler = std::move(other.m_pCompiler);
        m_pTmpTable = std::move(other.m_pTmpTable);
        m_pFunctions = std::move(other.m_pFunctions);
        m_tables = std::move(other.m_tables);
        other.m_tables.clear();
        m_errors = std::move(other.m_errors);
    }
    return *this;
}

std::string CCompileTemplate::ProcessFormula(const char* formula, std::set<std::string>& floatKeys)
{
    if (!m_pCompiler)
        return "";  // moved from
    std::string text = formula ? formula : "";
    // The cover table's unit ID, which the formula language does not know.
    if (LowerAscii(text) == "fm.unitid")
        return text;
    ReplaceFltSum(text);
    ReplaceFlt(text, floatKeys);
    return text;
}

void CCompileTemplate::ReplaceFltSum(std::string& formula)
{
    formula = ReplaceMatches(LowerAscii(formula), FltSumPattern(),
        [](const boost::smatch& m) { return m[1].str(); });
}

void CCompileTemplate::ReplaceFlt(std::string& formula, std::set<std::string>& floatKeys)
{
    formula = LowerAscii(formula);
    // Each distinct flt(...) text stands in for one temporary cell, so the
    // formula compiler sees plain cell references.
    std::map<std::string, std::string> tmpOfText;   // whole text -> temporary reference
    std::map<std::string, std::string> refOfTmp;    // temporary reference -> float reference
    std::string replaced = ReplaceMatches(formula, FltPattern(), [&](const boost::smatch& m) {
        const std::string whole = m[0].str();
        auto found = tmpOfText.find(whole);
        if (found != tmpOfText.end())
            return found->second;
        const std::string tmp = GetTmpExpress(static_cast<int>(tmpOfText.size()));
        tmpOfText.emplace(whole, tmp);
        refOfTmp.emplace(tmp, m[1].str());
        return tmp;
    });
    const std::string beforeCompile = replaced;
    CompileExpress(replaced);
    // Code without a statement leaves the text as it came: that is the
    // formula's own (lower-cased) text, never one holding temporaries.
    if (replaced == beforeCompile)
        return;
    if (tmpOfText.empty() || replaced.empty()) {
        formula = replaced;
        return;
    }

    // The formula compiler writes a temporary alone as it writes it inside
    // the formula; each such text is swapped for the float-row reference.
    std::map<std::string, std::string> rewrite;  // temporary's JavaScript -> float reference
    for (const auto& [whole, tmp] : tmpOfText) {
        std::string tmpJs = tmp;
        CompileExpress(tmpJs);
        std::string reference = refOfTmp[tmp];
        const std::string key = GetFltTable(reference);
        if (!key.empty())
            floatKeys.insert(key);
        if (!tmpJs.empty())
            rewrite.emplace(tmpJs, reference);
    }
    std::set<std::size_t> lengths;
    for (const auto& entry : rewrite)
        lengths.insert(entry.first.size());

    // One pass over the JavaScript; a temporary matches only where no
    // identifier character follows, so one temporary never eats the start
    // of a longer one.
    std::string out;
    out.reserve(replaced.size());
    std::size_t i = 0;
    while (i < replaced.size()) {
        bool done = false;
        for (auto len = lengths.rbegin(); len != lengths.rend() && !done; ++len) {
            if (i + *len > replaced.size())
                continue;
            auto hit = rewrite.find(replaced.substr(i, *len));
            if (hit == rewrite.end())
                continue;
            const std::size_t end = i + *len;
            if (end < replaced.size() && IsIdentChar(replaced[end]) && IsIdentChar(replaced[end - 1]))
                continue;
            out += hit->second;
            i = end;
            done = true;
        }
        if (!done)
            out += replaced[i++];
    }
    formula = std::move(out);
}

void CCompileTemplate::CompileExpress(std::string& text)
{
    if (!m_pCompiler) {
        text.clear();
        return;
    }
    std::string declarations, body;
    m_pCompiler->toJavaScript(text, declarations, body);
    std::vector<Mirelda::FormulaError*> errors;
    m_pCompiler->getFormulaEngine()->detachErrors(errors);
    for (Mirelda::FormulaError* error : errors) {
        if (!m_errorPlace.empty())
            m_errors.push_back(m_errorPlace + error->toString());
        delete error;
    }
    // A formula that did not compile leaves blank lines only.
    if (body.find_first_not_of(" \t\r\n") == std::string::npos) {
        text.clear();
        return;
    }
    // The statement: from the first line that does not begin with "/" (the
    // compiler's comment lines) up to the last ";".
    static const boost::regex statement(R"(^\s*([^\s/].*);)");
    boost::smatch m;
    if (boost::regex_search(body, m, statement))
        text = m[1].str();
}

std::string CCompileTemplate::GetFltTable(std::string& reference)
{
    static const boost::regex byName(R"(([a-zA-Z0-9_]+)\[([a-zA-Z0-9_]+)\])");
    static const boost::regex byPosition(R"(([a-zA-Z0-9_]+)\[\s*([0-9]+)\s*,\s*([0-9]+)\s*\])");
    std::vector<CTable*> tables(m_tables.begin(), m_tables.end());
    if (!tables.empty() && tables.back() == m_pTmpTable.get())
        tables.pop_back();

    boost::smatch m;
    std::string id, field;
    int logicRow = 0;
    if (boost::regex_match(reference, m, byName)) {
        id = m[1].str();
        CTable* table = CScriptFhHelper::GetTableByID(tables, id.c_str());
        int row = -1, col = -1;
        if (!table || !table->GetCellByFieldName(m[2].str().c_str(), row, col) || row < 0)
            return "";
        field = m[2].str();
        logicRow = table->PhyRowToLogicRow(row + 1);
    } else if (boost::regex_match(reference, m, byPosition)) {
        id = m[1].str();
        CTable* table = CScriptFhHelper::GetTableByID(tables, id.c_str());
        if (!table)
            return "";
        // Logical row and column from 1, as everywhere in the formula
        // language; the numbers are short enough to be read safely.
        const std::string rowText = m[2].str(), colText = m[3].str();
        if (rowText.size() > 9 || colText.size() > 9)
            return "";
        logicRow = std::stoi(rowText);
        const int phyRow = table->LogicRowToPhyRow(logicRow);
        const int phyCol = table->LogicColToPhyCol(std::stoi(colText));
        if (phyRow < 1 || phyCol < 1 || !table->IsFloatTemplRow(phyRow - 1))
            return "";
        field = table->GetCellDBFieldName(phyRow - 1, phyCol - 1);
        if (field.empty())
            return "";
    } else {
        return "";
    }
    reference = id + ".getfloatrow(" + std::to_string(logicRow) + ")." + field;
    return id + "|" + std::to_string(logicRow);
}

std::string CCompileTemplate::GetTmpExpress(int n)
{
    if (!m_pTmpTable)
        return "";
    const int row = n / kTmpColumns, col = n % kTmpColumns;
    if (row >= m_pTmpTable->GetInnerRowCount()) {
        while (m_pTmpTable->GetInnerRowCount() <= row)
            m_pTmpTable->InsertRow(m_pTmpTable->GetInnerRowCount());
        m_pTmpTable->CreateRefTable();
    }
    return std::string(kTmpTableID) + "[" + m_pTmpTable->GetCellDBFieldName(row, col) + "]";
}

bool CCompileTemplate::CompileLogicExpr(std::string& condition)
{
    if (condition.empty())
        return true;
    const std::string firstID = m_tables.empty() ? std::string(kTmpTableID) : m_tables.front()->GetTableID();
    std::set<std::string> ignoredKeys;  // keys read by a condition are not passed on
    const std::string statement = "IF " + condition + " then " + firstID + "[a1] = 10";
    const std::string js = ProcessFormula(statement.c_str(), ignoredKeys);
    condition = "bFlag = false;\n" + Mirelda::FormulaJsIfHead(js) + "{bFlag = true;} bFlag;\n";
    return true;
}
