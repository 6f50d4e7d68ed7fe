#pragma once

#include <iosfwd>
#include <memory>
#include <string_view>
#include <vector>

#include "formula/FormulaError.h"
#include "formula/MireldaExport.h"

class CTable;
class IProperties;

namespace Mirelda {

class FormulaContext;
class FormulaFunctionFactory;
class FormulaParser;
class NodeFormula;

// Parses one formula text, resolves and checks it against the tables, and
// generates its JavaScript.
class MIRELDA_API FormulaEngine {
public:
    FormulaEngine();
    virtual ~FormulaEngine();
    FormulaEngine(const FormulaEngine&) = delete;
    FormulaEngine& operator=(const FormulaEngine&) = delete;

    void init(bool audit, const std::vector<CTable*>& tables, CTable* defaultTable,
        FormulaFunctionFactory* factory, const IProperties* settings);
    void setAudit(bool audit);
    // The table that references without a table prefix mean.
    void setDefaultTable(CTable* table);

    // Parses, resolves and checks; true when no error was collected. The
    // statements and errors of the previous parse are dropped first.
    bool parse(std::istream& input);
    bool parse(const char* text);

    // JavaScript of the statements of the last parse.
    void toJavaScript(std::ostream& declarations, std::ostream& body);

    // Replaces out's contents with the collected errors, which the caller
    // then owns and deletes; the engine's list is emptied.
    void detachErrors(std::vector<FormulaError*>& out);

    const std::vector<std::unique_ptr<NodeFormula>>& getStatements() const { return m_statements; }
    FormulaContext& getContext() { return *m_pContext; }

protected:
    // Deletes the parsed statements and the collected errors.
    void clear();

private:
    friend class FormulaCompiler;
    bool parseText(std::string_view text);

    std::unique_ptr<FormulaParser> m_pParser;
    std::unique_ptr<FormulaContext> m_pContext;
    std::vector<std::unique_ptr<NodeFormula>> m_statements;
    FormulaErrors m_errors;
};

} // namespace Mirelda
