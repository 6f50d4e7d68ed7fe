#pragma once

// Compiles the calculation or audit formulas of one table into a script of
// the caller's engine, and reads the identifying prefix of a formula line
// ("01-2-003: A1=B1": a number, a number, a sequence number, a colon and a
// blank).
//
// compileFormula runs the generated handler text (the float-row handlers)
// at once in the engine and compiles the statement text wrapped in
// "with(<table>){...}" and, for audits, "with(audit){...}" around that. The
// compiled script belongs to the engine. Compile errors of the formula are
// dropped: the call gives what the rest of the text compiles to, or null.
// Each call leaves the compiler's default table and audit mode as it set
// them.
//
// The error texts of the last compileFormula stay readable (GetLastErrors):
// the formula compiler's errors in order, then the engine's compile errors,
// which a reporter of this class collects around its own Compile call only
// (the reporter installed before is put back), so a formula that does not
// compile can be reported instead of passing unnoticed.

#include <fstream>
#include <iosfwd>
#include <string>
#include <vector>

#include "report/ReportExport.h"

class CTable;
class CScriptEngine;
class CompiledScript;

namespace Mirelda {
class FormulaCompiler;
class FormulaEngine;
}  // namespace Mirelda

class REPORT_API CFormulaUtil {
public:
    // Neither is owned.
    CFormulaUtil(Mirelda::FormulaCompiler* compiler, CScriptEngine* engine);
    ~CFormulaUtil();
    CFormulaUtil(const CFormulaUtil&) = delete;
    CFormulaUtil& operator=(const CFormulaUtil&) = delete;

    // Opens (truncating) the dump files of the handler texts and of the
    // wrapped statement texts; a file that cannot be opened gets nothing.
    void setDumpOptions(const char* handlerDump, const char* scriptDump);

    // Null when the statement text is empty (blanks only: no formula
    // compiled) or the engine refuses it.
    CompiledScript* compileFormula(CTable* table, const char* formula, bool audit);
    CompiledScript* compileFormula(CTable* table, const std::string& formula, bool audit);

    // Frees the errors the engine collected, keeping their texts.
    void dump_formula_errors(Mirelda::FormulaEngine* engine);
    // The errors of the last compileFormula; empty when it compiled.
    const std::vector<std::string>& GetLastErrors() const { return m_lastErrors; }

    // "%02d-%d-%03d: %s" with first + 1, second, sequence and the formula.
    static std::string MergeFormula(int first, int second, const char* formula, int sequence);
    // The sequence number of a prefixed text; -1 without a prefix.
    static int GetFormulaSeq(const char* text);
    // The text from the first non-blank after the prefix's colon; the text
    // itself without a prefix.
    static std::string GetFormulaWithoutSeq(const char* text);

protected:
    void dump(std::ostream& out, const char* text);
    void dump(std::ostream& out, const std::string& text);

private:
    Mirelda::FormulaCompiler* m_pCompiler;
    CScriptEngine* m_pEngine;
    std::ofstream m_handlerDump;
    std::ofstream m_scriptDump;
    std::vector<std::string> m_lastErrors;
};
