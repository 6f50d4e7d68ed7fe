#pragma once

#include <iosfwd>
#include <memory>
#include <string_view>
#include <vector>

#include "formula/FormulaError.h"
#include "formula/MireldaExport.h"
#include "formula/TokenPosition.h"

namespace Mirelda {

class FormulaFlexLexer;
class NodeFormula;

// Reads formula text, one statement per line, into syntax trees. A line that
// does not fit the grammar is skipped up to its end and gives one "语法错误"
// at the position of that line end. The parser keeps its symbols on a stack
// of its own, never on the call stack, so no input nests calls deeper than a
// fixed bound.
class MIRELDA_API FormulaParser {
public:
    // Results of parse.
    enum { PARSE_DONE = 0, PARSE_ABORTED = 1, PARSE_EXHAUSTED = 2 };
    // The largest number of entries the parser stack may hold.
    static constexpr int MAX_STACK = 10000;
    // The deepest statement tree the parser builds; every later pass walks
    // trees recursively.
    static constexpr int MAX_TREE_DEPTH = 2000;

    FormulaParser();
    ~FormulaParser();
    FormulaParser(const FormulaParser&) = delete;
    FormulaParser& operator=(const FormulaParser&) = delete;

    // 0 when the whole input was read; 1 when it stopped at the end of the
    // input inside a string or a broken line; 2 when its stack (or a
    // statement's tree) grew beyond its bound. Statements before the stop stay.
    int parse(std::istream& input);
    int parse(std::string_view text);

    // Each moves the list into the caller's vector and empties the parser's.
    void takeStatements(std::vector<std::unique_ptr<NodeFormula>>& statements);
    void takeErrors(FormulaErrors& errors);

    // Where the scanner stood when the last parse ended.
    const TokenPosition& getLastPosition() const { return m_lastPosition; }

private:
    std::vector<std::unique_ptr<NodeFormula>> m_statements;
    FormulaErrors m_errors;
    FormulaFlexLexer* m_pLexer = nullptr;  // only during a parse
    TokenPosition m_lastPosition;
};

} // namespace Mirelda
