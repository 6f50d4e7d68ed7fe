#pragma once

// The calculator of the numeric expressions that a DBF combination fills
// target fields from: numbers, field names (F, or T!F for field F of table T
// by the same key), + - * / ^ MOD, parentheses, unary minus and thirteen
// one-argument functions. A small tokenizer feeds a table-driven
// shift-reduce parser that evaluates while it reduces.
//
// Precedence, tightest first: unary minus, "^" (right-associative), MOD
// (left-associative, accepted only where its left operand begins a term:
// "2*7 MOD 3" is a syntax error, "2*(7 MOD 3)" is not), "*" "/", "+" "-".
// A failed evaluation (a syntax error, or a calculation error such as a
// division by zero or a result that is no finite number) gives failed = 1
// and value 0; nothing is shown and nothing is thrown. Names that resolve to
// nothing count as 0.

#include <cstddef>
#include <string>

#include "dbf/Database.h"
#include "report/ReportExport.h"

class CDBFCombine;

class REPORT_API CExprCalculator {
public:
    enum { STACK_SIZE = 100 };

    // Syntax error codes.
    enum {
        ERR_STACK_FULL = 1,
        ERR_OPERAND_EXPECTED = 3,
        ERR_OPERATOR_EXPECTED = 4,
        ERR_PAREN_EXPECTED = 5,
        ERR_OPERATOR_OR_CLOSE_EXPECTED = 6,
    };

    explicit CExprCalculator(std::string expression);
    ~CExprCalculator();
    CExprCalculator(const CExprCalculator&) = delete;
    CExprCalculator& operator=(const CExprCalculator&) = delete;

    // Parses and evaluates from the beginning of the text; afterwards failed
    // and value hold the result.
    void Evaluate();

    // Set by the caller before Evaluate: the table whose current record
    // supplies plain field names (not owned), the key by which other tables'
    // records are found and the folder those tables lie in.
    MnDatabase* sourceFile = nullptr;
    std::string key;
    std::string folder;
    // When set, names are resolved through this combination (and the tables
    // it keeps open); otherwise a fresh one serves each name.
    CDBFCombine* combine = nullptr;

    int failed = 0;
    double value = 0;
    int syntaxError = 0;
    int calcError = 0;
    // Index of the next character to read (after a syntax error of codes 3
    // to 6, the start of the offending token).
    std::size_t position = 0;

    const std::string& GetExpression() const { return expression; }

private:
    struct Entry {
        unsigned char kind = 0;  // a parser state on the stack, a token kind in `token`
        double value = 0;
        std::string text;
    };

    void NextToken();
    double NameValue(const std::string& name);
    bool Push(unsigned char state, double value, const std::string& text);
    void Reduce(int rule);
    // A syntax error at the current token.
    void SyntaxError(int code);
    // Marks a calculation error unless the result is a finite number.
    double Checked(double result);
    double ApplyFunction(const std::string& name, double x);

    std::string expression;
    Entry token;
    Entry stack[STACK_SIZE];
    int top = -1;
    std::size_t tokenLength = 0;
    int lookahead = 0;
};
