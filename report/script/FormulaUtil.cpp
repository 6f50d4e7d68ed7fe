#include "report/script/FormulaUtil.h"

#include <climits>
#include <ostream>
#include <vector>

#include "formula/FormulaCompiler.h"
#include "formula/FormulaEngine.h"
#include "formula/FormulaError.h"
#include "platform/text/Format.h"
#include "script/ScriptEngine.h"
#include "script/ScriptErrorReport.h"
#include "table/Table.h"

namespace {

// The blanks of the prefix pattern (\s).
bool FormulaUtilIsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool FormulaUtilIsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads "<digits>-<digits>-<digits>:" from the start of the text; on a match
// `rest` points after the colon and `sequence` spans the third number. The
// prefix is matched by hand: a backtracking regular expression over a long
// formula line can exhaust the stack.
bool FormulaUtilPrefix(const char* text, const char*& sequence, const char*& sequenceEnd, const char*& rest)
{
    const char* p = text;
    for (int part = 0; part < 3; ++part) {
        const char* start = p;
        while (FormulaUtilIsDigit(*p))
            ++p;
        if (p == start)
            return false;
        if (part == 2) {
            sequence = start;
            sequenceEnd = p;
        }
        if (*p != (part == 2 ? ':' : '-'))
            return false;
        ++p;
    }
    rest = p;
    return true;
}

// The collector of the Compile call running now; compiles run on the
// user-interface thread and never nest.
thread_local std::vector<std::string>* g_formulaUtilCollector = nullptr;

void FormulaUtilCollectError(JSContext*, const char* message, const ScriptErrorReport* report)
{
    if (!g_formulaUtilCollector || (report && report->isWarning))
        return;
    g_formulaUtilCollector->push_back(message ? message : "");
}

}  // namespace

CFormulaUtil::CFormulaUtil(Mirelda::FormulaCompiler* compiler, CScriptEngine* engine)
    : m_pCompiler(compiler), m_pEngine(engine)
{
}

CFormulaUtil::~CFormulaUtil()
{
    m_handlerDump.close();
    m_scriptDump.close();
}

void CFormulaUtil::setDumpOptions(const char* handlerDump, const char* scriptDump)
{
    if (m_handlerDump.is_open())
        m_handlerDump.close();
    if (m_scriptDump.is_open())
        m_scriptDump.close();
    m_handlerDump.clear();
    m_scriptDump.clear();
    m_handlerDump.open(handlerDump ? handlerDump : "", std::ios::out | std::ios::trunc | std::ios::binary);
    m_scriptDump.open(scriptDump ? scriptDump : "", std::ios::out | std::ios::trunc | std::ios::binary);
}

CompiledScript* CFormulaUtil::compileFormula(CTable* table, const char* formula, bool audit)
{
    m_lastErrors.clear();
    if (!m_pCompiler || !m_pEngine)
        return nullptr;
    Mirelda::FormulaEngine* engine = m_pCompiler->getFormulaEngine();
    engine->setDefaultTable(table);
    engine->setAudit(audit);
    std::string handlers;
    std::string statements;
    m_pCompiler->toJavaScript(formula ? formula : "", handlers, statements);
    dump_formula_errors(engine);

    dump(m_handlerDump, handlers);
    if (!handlers.empty()) {
        std::string ignored;
        // A handler that fails has gone to the error reporter already.
        static_cast<void>(m_pEngine->Eval("", CScriptEngine::PredealScript(handlers).c_str(), ignored));
    }
    // The compiler ends every formula part with a line feed: a text of
    // blanks alone holds no statement (nothing compiled).
    if (statements.find_first_not_of(" \t\r\n") == std::string::npos)
        return nullptr;
    std::string text = statements;
    if (table)
        text = "with(" + table->GetTableID() + "){\n" + text + "\n}";
    if (audit)
        text = "with(audit){\n" + text + "\n}";
    text = CScriptEngine::PredealScript(text);
    if (table)
        dump(m_scriptDump, text);
    const ScriptErrorReporter previous = CScriptEngine::GetErrorReporter();
    std::vector<std::string>* outer = g_formulaUtilCollector;
    g_formulaUtilCollector = &m_lastErrors;
    CScriptEngine::SetErrorReporter(FormulaUtilCollectError);
    CompiledScript* script = m_pEngine->Compile(text.c_str(), "", 0);
    CScriptEngine::SetErrorReporter(previous);
    g_formulaUtilCollector = outer;
    return script;
}

CompiledScript* CFormulaUtil::compileFormula(CTable* table, const std::string& formula, bool audit)
{
    return compileFormula(table, formula.c_str(), audit);
}

void CFormulaUtil::dump_formula_errors(Mirelda::FormulaEngine* engine)
{
    if (!engine)
        return;
    std::vector<Mirelda::FormulaError*> errors;
    engine->detachErrors(errors);
    for (Mirelda::FormulaError* error : errors) {
        m_lastErrors.push_back(error->toString());
        delete error;
    }
}

void CFormulaUtil::dump(std::ostream& out, const char* text)
{
    if (text && out.good())
        out << text;
}

void CFormulaUtil::dump(std::ostream& out, const std::string& text)
{
    if (out.good())
        out << text;
}

std::string CFormulaUtil::MergeFormula(int first, int second, const char* formula, int sequence)
{
    // first + 1 in 64 bits: INT_MAX stays a number, not an overflow.
    return Format("%02lld-%d-%03d: %s", static_cast<long long>(first) + 1, second, sequence,
                  formula ? formula : "");
}

int CFormulaUtil::GetFormulaSeq(const char* text)
{
    const char* sequence = nullptr;
    const char* sequenceEnd = nullptr;
    const char* rest = nullptr;
    if (!text || !FormulaUtilPrefix(text, sequence, sequenceEnd, rest))
        return -1;
    long long value = 0;
    for (const char* p = sequence; p != sequenceEnd; ++p) {
        value = value * 10 + (*p - '0');
        if (value > INT_MAX)
            return -1;  // no sequence number this system could have written
    }
    return static_cast<int>(value);
}

std::string CFormulaUtil::GetFormulaWithoutSeq(const char* text)
{
    if (!text)
        return {};
    const char* sequence = nullptr;
    const char* sequenceEnd = nullptr;
    const char* rest = nullptr;
    if (!FormulaUtilPrefix(text, sequence, sequenceEnd, rest))
        return text;
    while (FormulaUtilIsBlank(*rest))
        ++rest;
    return *rest ? std::string(rest) : std::string(text);
}
