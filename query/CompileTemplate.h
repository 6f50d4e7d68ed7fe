#pragma once

// Turns the formula texts of a query into the JavaScript that the report
// engine evaluates once per unit, or once per float row of a unit. A
// reference into a float row ("flt(t1[je])") becomes a reference to the
// current row of that float region of the table's script object, and every
// region read is reported as a float-row key "<table id>|<logical row>".

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "query/QueryExport.h"

class CellModeGuard;
class CTable;

namespace Mirelda {
class FormulaCompiler;
class DefaultFormulaFunctionFactory;
} // namespace Mirelda

class QUERY_API CCompileTemplate {
public:
    // The tables are not owned and must outlive the compiler. While the
    // compiler lives the process-wide cell display mode is 0.
    explicit CCompileTemplate(const std::vector<CTable*>& tables);
    virtual ~CCompileTemplate();
    // The compiler owns its temporary table and formula compiler: it moves,
    // leaving the source empty (every call on it then compiles nothing).
    CCompileTemplate(CCompileTemplate&& other) noexcept;
    CCompileTemplate& operator=(CCompileTemplate&& other) noexcept;
    CCompileTemplate(const CCompileTemplate&) = delete;
    CCompileTemplate& operator=(const CCompileTemplate&) = delete;

    // A condition in the formula language becomes a script whose value is
    // true exactly when the condition holds; an empty condition stays empty.
    // Always true.
    bool CompileLogicExpr(std::string& condition);

    // Compiles copies of the template tables of the given query kind (1 and 4
    // analysis, 2 horizontal, 3 vertical transcription) into report template
    // tables, which belong to the caller. Any other kind: false, nothing
    // changed.
    bool Compile(const std::vector<CTable*>& templates, int kind, std::vector<CTable*>& compiled,
        std::set<std::string>& floatKeys);

    // The error texts of the formulas of the last Compile, each with its
    // table and cell ("T01(2,3): ..."); kept for reading, never shown.
    const std::vector<std::string>& GetLastErrors() const { return m_errors; }

    // Formula text to JavaScript, adding the float-row keys read.
    std::string ProcessFormula(const char* formula, std::set<std::string>& floatKeys);

protected:
    void ReplaceFltSum(std::string& formula);
    void ReplaceFlt(std::string& formula, std::set<std::string>& floatKeys);
    void CompileExpress(std::string& text);
    // Rewrites a float reference in place; returns its key, or "" when the
    // reference was left as written.
    std::string GetFltTable(std::string& reference);
    // The temporary reference number n stands for, growing the temporary
    // table by rows of five as needed.
    std::string GetTmpExpress(int n);

    bool CompileTemplate(const std::vector<CTable*>& templates, std::vector<CTable*>& compiled,
        std::set<std::string>& floatKeys);
    bool CompileVertQuery(const std::vector<CTable*>& templates, std::vector<CTable*>& compiled,
        std::set<std::string>& floatKeys);
    bool CompileHoriQuery(const std::vector<CTable*>& templates, std::vector<CTable*>& compiled,
        std::set<std::string>& floatKeys);

private:
    // A formula of a template cell, its errors kept with table and cell.
    std::string CompileCell(CTable* table, int row, int col, std::set<std::string>& floatKeys);
    // Transcription tables: vertical when the units run across the columns.
    CTable* CompileTranscription(CTable* source, bool vertical, std::set<std::string>& floatKeys);

    std::unique_ptr<Mirelda::DefaultFormulaFunctionFactory> m_pFunctions;
    std::unique_ptr<CTable> m_pTmpTable;
    std::unique_ptr<Mirelda::FormulaCompiler> m_pCompiler;
    std::vector<CTable*> m_tables;  // the given tables, then the temporary table
    std::vector<std::string> m_errors;
    std::string m_errorPlace;  // prefix of errors while a cell compiles
    // Cell texts, not names, while the compiler lives; a moved-from
    // compiler holds none.
    std::unique_ptr<CellModeGuard> m_pModes;
};
