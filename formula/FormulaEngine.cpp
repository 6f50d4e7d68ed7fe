/*
 * Takes one formula text through parsing, resolution, checks and code generation. parseText leaves
 * the statements and errors in the engine and stores with each statement the information gathered
 * while it was resolved and checked; toJavaScript loads that information back into the shared
 * context before it generates. init therefore has to come first, then a parse, then toJavaScript.
 */
#include "formula/FormulaEngine.h"

#include <istream>
#include <iterator>
#include <ostream>
#include <string>

#include "formula/FloatCode.h"
#include "formula/FormulaContext.h"
#include "formula/FormulaParser.h"
#include "formula/NodeFormula.h"

namespace Mirelda {

FormulaEngine::FormulaEngine()
    : m_pParser(std::make_unique<FormulaParser>()), m_pContext(std::make_unique<FormulaContext>())
{
}

FormulaEngine::~FormulaEngine() = default;

void FormulaEngine::init(bool audit, const std::vector<CTable*>& tables, CTable* defaultTable,
    FormulaFunctionFactory* factory, const IProperties* settings)
{
    m_pContext->init(audit, tables, defaultTable, factory, settings);
}

void FormulaEngine::setAudit(bool audit)
{
    m_pContext->setAudit(audit);
}

void FormulaEngine::setDefaultTable(CTable* table)
{
    m_pContext->setDefaultTable(table);
}

void FormulaEngine::clear()
{
    m_statements.clear();
    m_errors.clear();
}

bool FormulaEngine::parse(std::istream& input)
{
    const std::string text((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    return parseText(text);
}

bool FormulaEngine::parse(const char* text)
{
    // A string_view must not be built from a null pointer, so null is read as empty text.
    return parseText(text ? std::string_view(text) : std::string_view());
}

bool FormulaEngine::parseText(std::string_view text)
{
    clear();
    m_pContext->forgetCellNames();
    const int result = m_pParser->parse(text);
    m_pParser->takeStatements(m_statements);
    m_pParser->takeErrors(m_errors);
    if (result != FormulaParser::PARSE_DONE) {
        // The parser stopped before the end of the text (a string open at
        // the end, or too deep a nesting): the text was not all read.
        m_errors.push_back(std::make_unique<FormulaError>(false, m_pParser->getLastPosition(), "语法错误"));
    }
    for (const auto& statement : m_statements) {
        m_pContext->resetStatementState();
        statement->resolve(*m_pContext);
        statement->check(*m_pContext, m_errors);
        statement->setStatementInfo(m_pContext->getStatementInfo());
    }
    // Any entry in the list makes the result false, a warning included.
    return m_errors.empty();
}

void FormulaEngine::toJavaScript(std::ostream& declarations, std::ostream& body)
{
    FloatCode::writeAggregateBlocks(*m_pContext, m_statements, body);
    for (const auto& statement : m_statements) {
        m_pContext->resetStatementState();
        // Has to follow the reset, which wipes the statement information.
        m_pContext->setStatementInfo(statement->getStatementInfo());
        statement->outputDeclarations(*m_pContext, declarations);
        // Float formulas are run by the blocks that writeAggregateBlocks put at the head of the
        // body, so only their declarations are written here.
        if (statement->getStatementInfo().kind != FormulaStatementInfo::KIND_FLOAT) {
            statement->toJavaScript(*m_pContext, body);
            body << '\n';
        }
    }
    FloatCode::writeFloatTableHandlers(*m_pContext, m_statements, declarations);
    m_pContext->resetStatementState();
}

void FormulaEngine::detachErrors(std::vector<FormulaError*>& out)
{
    out.clear();
    // With the room reserved, push_back cannot fail after release has given up the pointer, so no
    // error is leaked.
    out.reserve(m_errors.size());
    for (auto& error : m_errors)
        out.push_back(error.release());
    m_errors.clear();
}

} // namespace Mirelda
