/*
 * Turns formula text into one statement node per non-blank line, collecting a syntax error for a
 * bad line and going on with the next. The run pulls tokens from the scanner with one token of
 * lookahead; parseLine handles the line's frame, and parseExpr builds expressions on the shared
 * entry stack, calling parseName and parseBracket for operands and reduce to join them. Limits on
 * stack weight and tree depth end the whole parse instead of one line. Results stay in the parser
 * until they are taken or the next parse clears them.
 */
#include "formula/FormulaParser.h"

#include <algorithm>
#include <istream>
#include <iterator>
#include <optional>
#include <string>

#include "formula/FormulaFlexLexer.h"
#include "formula/FormulaToken.h"
#include "formula/NodeCell.h"
#include "formula/NodeExpr.h"
#include "formula/NodeFormula.h"
#include "formula/NodeFunc.h"
#include "formula/NodeTable.h"

// The grammar is parsed by shift and reduce over an explicit stack, with the
// conflicts settled as an LALR(1) parser with these precedence declarations
// settles them: "or", "and", "=" (right), "+" "-" (binary and unary), "*"
// "/" "%", loosest first, a postfix "[" tighter than all. The comparison
// operators have no precedence, so the parser always shifts around them: a
// comparison takes only its nearest left operand and everything that follows
// as its right operand (a+b<c is a+(b<c), a<b and c>d is a<(b and (c>d))).
// Stored formulas rely on that grouping.

namespace Mirelda {

namespace {

// PARSER_SYNTAX costs one line, since run skips to its end and goes on. PARSER_ABORT and
// PARSER_EXHAUSTED stop the parse, leaving the statements read so far in place.
enum ParserStatus { PARSER_OK, PARSER_SYNTAX, PARSER_ABORT, PARSER_EXHAUSTED };

// One element of the expression stack. An operand carries a node, an operator its token in op, and
// a call its name and the arguments gathered so far. PAREN and CALL entries are barriers:
// operators above them are reduced before the matching closer is handled, and nothing below them
// is touched until then.
struct ParserEntry {
    enum Kind { OPERAND, BINARY, UNARY, PAREN, CALL };
    Kind kind = OPERAND;
    int op = 0;
    int depth = 0;  // tree depth of an operand; of a call, its deepest argument
    int weight = 1; // entries the grammar's stack would hold for it
    TokenPosition position;
    std::unique_ptr<Node> node;
    std::unique_ptr<NodeFuncParams> params;
    std::string name;
};

// A higher number binds tighter. The 0 of the comparisons is not a lowest level but a mark that
// makes parseExpr shift on either side of them.
int ParserPrecedence(int op)
{
    switch (op) {
    case TOKEN_OR: return 1;
    case TOKEN_AND: return 2;
    case '=': return 3;
    case '+':
    case '-': return 4;
    case '*':
    case '/':
    case '%': return 5;
    default: return 0;  // comparisons
    }
}

bool ParserIsBinary(int type)
{
    switch (type) {
    case '+': case '-': case '*': case '/': case '%': case '=': case '<': case '>':
    case TOKEN_NE: case TOKEN_LE: case TOKEN_GE: case TOKEN_AND: case TOKEN_OR:
        return true;
    default:
        return false;
    }
}

// The default branch receives the comparisons as well as "and" and "or", so a new binary operator
// added to ParserIsBinary lands there unless it gets its own case.
std::unique_ptr<Node> ParserMakeBinary(int op, std::unique_ptr<Node> left, std::unique_ptr<Node> right)
{
    switch (op) {
    case '+': case '-': case '*': case '/': case '%':
        return std::make_unique<NodeAExpr>(op, std::move(left), std::move(right));
    case '=':
        return std::make_unique<NodeEQExpr>(std::move(left), std::move(right));
    default:
        return std::make_unique<NodeLogicExpr>(op, std::move(left), std::move(right));
    }
}

// The state of one parse. It holds references to the scanner and to both result lists, which must
// outlive it.
class FormulaParseRun {
public:
    FormulaParseRun(FormulaFlexLexer& lexer, std::vector<std::unique_ptr<NodeFormula>>& statements,
        FormulaErrors& errors)
        : m_lexer(lexer), m_statements(statements), m_errors(errors)
    {
    }

    int run();

private:
    // Scans a token when one is first needed and keeps it until next or take releases it. The
    // reference is to the single token buffer, so the following scan overwrites what it shows;
    // values needed longer must be copied or moved out first.
    FormulaToken& la()
    {
        if (!m_bHave) {
            m_lexer.lex(m_token);
            m_bHave = true;
        }
        return m_token;
    }
    void next() { m_bHave = false; }
    // Moves the token out, text included, and marks the buffer as used, so that the next la scans
    // afresh.
    FormulaToken take()
    {
        la();
        m_bHave = false;
        return std::move(m_token);
    }
    // Looks at the token that did not fit: a negative type means the input ended inside a string,
    // where there is no line end to recover at, so the parse aborts.
    ParserStatus syntaxError() { return la().type < 0 ? PARSER_ABORT : PARSER_SYNTAX; }
    // On failure the token stays unread and value unchanged, so the caller's syntaxError judges
    // the very token that did not fit.
    bool readInt(int& value)
    {
        if (la().type != TOKEN_INTEGER)
            return false;
        value = la().intValue;
        next();
        return true;
    }

    ParserStatus parseLine();
    ParserStatus parseRestriction(std::unique_ptr<NodeSpecialExpr>& restriction);
    ParserStatus parseExpr(std::unique_ptr<Node>& out, int& outDepth);
    ParserStatus parseName(bool& wantOperand);
    ParserStatus parseBracket(std::unique_ptr<Node> prefix, int prefixDepth);
    ParserStatus reduce();
    ParserStatus push(ParserEntry entry);
    ParserStatus pushOperand(std::unique_ptr<Node> node, int depth);
    ParserEntry pop();

    FormulaFlexLexer& m_lexer;
    std::vector<std::unique_ptr<NodeFormula>>& m_statements;
    FormulaErrors& m_errors;
    FormulaToken m_token;
    bool m_bHave = false;
    std::vector<ParserEntry> m_stack;
    // Set by parseLine for the part of the line being read, and added to m_nWeight wherever the
    // stack limit is checked.
    int m_nBase = 0;   // entries below the expression under way
    // The sum of the entries' weights, not their count; push, pop and the growth of a call's
    // weight must keep it exact.
    int m_nWeight = 0; // entries of m_stack
};

// Loops over lines until the input ends. PARSE_DONE says that the end was reached, not that the
// lines were correct: syntax errors are found in m_errors.
int FormulaParseRun::run()
{
    for (;;) {
        const int type = la().type;
        if (type == TOKEN_END)
            return FormulaParser::PARSE_DONE;
        if (type < 0)
            return FormulaParser::PARSE_ABORTED;
        const ParserStatus status = parseLine();
        // A failed line leaves half-built entries behind; dropping them also frees their nodes.
        m_stack.clear();
        m_nWeight = 0;
        if (status == PARSER_OK)
            continue;
        if (status == PARSER_EXHAUSTED)
            return FormulaParser::PARSE_EXHAUSTED;
        if (status == PARSER_ABORT)
            return FormulaParser::PARSE_ABORTED;
        // Skip the rest of the line; its end carries the error's position.
        for (;;) {
            const int skipped = la().type;
            // The input ended before the bad line did, so the parse aborts without recording an
            // error for that line.
            if (skipped <= 0)
                return FormulaParser::PARSE_ABORTED;
            // The failing paths leave a line end unread, so this stops at the end of the bad line
            // itself and does not swallow the next one.
            if (skipped == TOKEN_EOL)
                break;
            next();
        }
        m_errors.push_back(std::make_unique<FormulaError>(false, la().position, "语法错误"));
        next();
    }
}

// Reads one line: a statement, an optional restriction in braces and an optional comment. A blank
// line adds no statement, and a line with just a comment adds one whose statement is null. IF is
// accepted here alone, at the start of a line; inside an expression it is a syntax error.
ParserStatus FormulaParseRun::parseLine()
{
    // Below a line: the parser's start state and the statements read so far.
    m_nBase = 2;
    const TokenPosition linePosition = la().position;
    if (la().type == TOKEN_EOL) {
        next();
        return PARSER_OK;
    }
    std::unique_ptr<Node> statement;
    std::unique_ptr<NodeSpecialExpr> restriction;
    std::optional<std::string> comment;
    if (la().type == TOKEN_COMMENT) {
        comment = take().text;
    } else {
        int depth = 0;
        if (la().type == TOKEN_IF) {
            const TokenPosition ifPosition = la().position;
            next();
            std::unique_ptr<Node> condition, thenPart, elsePart;
            int conditionDepth = 0, thenDepth = 0, elseDepth = 0;
            // The base grows with the symbols already read: 3 adds IF, 5 adds the condition and
            // THEN, 7 adds the first branch and ELSE. A later branch therefore has slightly less
            // room before the stack limit.
            m_nBase = 3;
            if (ParserStatus s = parseExpr(condition, conditionDepth); s != PARSER_OK)
                return s;
            if (la().type != TOKEN_THEN)
                return syntaxError();
            next();
            m_nBase = 5;
            if (ParserStatus s = parseExpr(thenPart, thenDepth); s != PARSER_OK)
                return s;
            if (la().type == TOKEN_ELSE) {
                next();
                m_nBase = 7;
                if (ParserStatus s = parseExpr(elsePart, elseDepth); s != PARSER_OK)
                    return s;
            }
            // Without ELSE the third part is null.
            statement = std::make_unique<NodeIfStmt>(std::move(condition), std::move(thenPart), std::move(elsePart));
            statement->setPosition(ifPosition);
        } else {
            if (ParserStatus s = parseExpr(statement, depth); s != PARSER_OK)
                return s;
        }
        m_nBase = 3;
        if (la().type == '{') {
            if (ParserStatus s = parseRestriction(restriction); s != PARSER_OK)
                return s;
        }
        if (la().type == TOKEN_COMMENT)
            comment = take().text;
    }
    // An expression stops at the first token it cannot use, so leftovers surface here: in "a b"
    // the second name, in "a)" the bracket.
    if (la().type != TOKEN_EOL)
        return syntaxError();
    next();
    auto formula = std::make_unique<NodeFormula>(std::move(statement), std::move(restriction), std::move(comment));
    formula->setPosition(linePosition);
    m_statements.push_back(std::move(formula));
    return PARSER_OK;
}

// Reads "{", a name, "=" or the not-equal sign, one or more integers separated by commas, and "}".
// Empty braces are accepted and leave restriction null, as if none had been written.
ParserStatus FormulaParseRun::parseRestriction(std::unique_ptr<NodeSpecialExpr>& restriction)
{
    next();  // "{"
    if (la().type == '}') {
        next();
        return PARSER_OK;
    }
    if (la().type != TOKEN_NAME)
        return syntaxError();
    FormulaToken keyword = take();
    const int op = la().type;
    if (op != '=' && op != TOKEN_NE)
        return syntaxError();
    next();
    auto numbers = std::make_unique<NodeNumList>();
    numbers->setPosition(la().position);
    int number = 0;
    if (!readInt(number))
        return syntaxError();
    numbers->add(number);
    while (la().type == ',') {
        next();
        // A comma must be followed by another integer, so "{x=1,}" is an error.
        if (!readInt(number))
            return syntaxError();
        numbers->add(number);
    }
    if (la().type != '}')
        return syntaxError();
    next();
    restriction = std::make_unique<NodeSpecialExpr>(std::move(keyword.text), op, std::move(numbers));
    restriction->setPosition(keyword.position);
    return PARSER_OK;
}

ParserStatus FormulaParseRun::push(ParserEntry entry)
{
    // The test comes before anything changes; a refused entry is destroyed with its node, and the
    // stack stays as it was.
    if (m_nBase + m_nWeight + entry.weight > FormulaParser::MAX_STACK)
        return PARSER_EXHAUSTED;
    m_nWeight += entry.weight;
    m_stack.push_back(std::move(entry));
    return PARSER_OK;
}

// Puts a finished subtree on the stack. Checking the depth at this one point bounds each tree
// while it grows, whichever rule built it.
ParserStatus FormulaParseRun::pushOperand(std::unique_ptr<Node> node, int depth)
{
    if (depth > FormulaParser::MAX_TREE_DEPTH)
        return PARSER_EXHAUSTED;
    ParserEntry entry;
    entry.node = std::move(node);
    entry.depth = depth;
    return push(std::move(entry));
}

// The stack must not be empty. The weight subtracted is the current one, including what a call
// gained after it was pushed.
ParserEntry FormulaParseRun::pop()
{
    ParserEntry entry = std::move(m_stack.back());
    m_stack.pop_back();
    m_nWeight -= entry.weight;
    return entry;
}

// Joins the top operand with the operator below it and, for a binary operator, with the operand
// below that. The caller must have checked that this shape is there. Depth is one more than the
// deeper side: in a+b*c the product has depth 2 and the sum 3.
ParserStatus FormulaParseRun::reduce()
{
    ParserEntry right = pop();
    ParserEntry op = pop();
    std::unique_ptr<Node> node;
    int depth = right.depth + 1;
    if (op.kind == ParserEntry::UNARY) {
        // A null left side marks the sign as unary.
        node = std::make_unique<NodeAExpr>(op.op, nullptr, std::move(right.node));
    } else {
        ParserEntry left = pop();
        // "a and b" followed by "and c" extends the run: a loop for every
        // later pass, so it adds no depth.
        if (auto* run = dynamic_cast<NodeLogicExpr*>(left.node.get()); run && run->isChain(op.op)) {
            run->appendOperand(std::move(right.node));
            // The extended node keeps the position of its first operator. For "a and b and c" the
            // depth stays max(2, 1 + 1) = 2, however many plain names follow.
            return pushOperand(std::move(left.node), std::max(left.depth, depth));
        }
        depth = std::max(depth, left.depth + 1);
        node = ParserMakeBinary(op.op, std::move(left.node), std::move(right.node));
    }
    node->setPosition(op.position);
    return pushOperand(std::move(node), depth);
}

// Alternates between two states: wanting an operand, and having one on top of the stack and
// looking for what follows it. On success the stack is empty, out holds the tree, and the token
// that ended the expression is still unread for the caller.
ParserStatus FormulaParseRun::parseExpr(std::unique_ptr<Node>& out, int& outDepth)
{
    m_stack.clear();
    m_nWeight = 0;
    bool wantOperand = true;
    for (;;) {
        FormulaToken& t = la();
        if (t.type < 0)
            return PARSER_ABORT;
        if (wantOperand) {
            ParserStatus s = PARSER_OK;
            switch (t.type) {
            // These are pushed and an operand is still wanted, so signs and brackets may be
            // nested, as in -(-a).
            case '(':
            case '+':
            case '-': {
                ParserEntry entry;
                entry.kind = t.type == '(' ? ParserEntry::PAREN : ParserEntry::UNARY;
                entry.op = t.type;
                entry.position = t.position;
                next();
                s = push(std::move(entry));
                break;
            }
            case TOKEN_NAME:
                s = parseName(wantOperand);
                break;
            case TOKEN_INTEGER:
            case TOKEN_REAL: {
                auto node = std::make_unique<NodeConstNumber>(t.type == TOKEN_INTEGER ? t.intValue : t.realValue);
                node->setPosition(t.position);
                next();
                s = pushOperand(std::move(node), 1);
                wantOperand = false;
                break;
            }
            case TOKEN_STRING: {
                auto node = std::make_unique<NodeConstString>(std::move(t.text));
                node->setPosition(t.position);
                next();
                s = pushOperand(std::move(node), 1);
                wantOperand = false;
                break;
            }
            // A bracket where an operand is expected has no table before it, hence the null prefix
            // and depth 0.
            case '[':
                s = parseBracket(nullptr, 0);
                wantOperand = false;
                break;
            default:
                return syntaxError();
            }
            if (s != PARSER_OK)
                return s;
            continue;
        }

        if (t.type == '[') {
            // A postfix "[" takes the operand right before it as its prefix.
            ParserEntry prefix = pop();
            // No operator is reduced first, so in a+b[1,2] the prefix is b alone. The mark has to
            // be set before the node is moved into parseBracket.
            prefix.node->setTablePrefix(true);
            if (ParserStatus s = parseBracket(std::move(prefix.node), prefix.depth); s != PARSER_OK)
                return s;
            continue;
        }
        if (ParserIsBinary(t.type)) {
            const int incoming = ParserPrecedence(t.type);
            // Reduces the stacked operators that bind at least as tightly as the incoming one.
            // With a-b-c both are 4, so a-b is joined first; with a=b=c the equal level of "="
            // shifts and gives a=(b=c).
            while (m_stack.size() >= 2) {
                const ParserEntry& op = m_stack[m_stack.size() - 2];
                // An open bracket or call shields the operators below it.
                if (op.kind != ParserEntry::BINARY && op.kind != ParserEntry::UNARY)
                    break;
                // A sign ranks with binary plus, so -a*b has 4 against 5 and becomes -(a*b), while
                // -a+b becomes (-a)+b.
                const int stacked = op.kind == ParserEntry::UNARY ? ParserPrecedence('+') : ParserPrecedence(op.op);
                if (stacked == 0 || incoming == 0 || stacked < incoming || (stacked == incoming && t.type == '='))
                    break;
                if (ParserStatus s = reduce(); s != PARSER_OK)
                    return s;
            }
            ParserEntry entry;
            entry.kind = ParserEntry::BINARY;
            entry.op = t.type;
            entry.position = t.position;
            next();
            if (ParserStatus s = push(std::move(entry)); s != PARSER_OK)
                return s;
            wantOperand = true;
            continue;
        }

        // Any other token ends the innermost open expression.
        while (m_stack.size() >= 2
            && (m_stack[m_stack.size() - 2].kind == ParserEntry::BINARY
                || m_stack[m_stack.size() - 2].kind == ParserEntry::UNARY)) {
            // Joins from the right, because what is still stacked was left there to wait for its
            // right side: a<b and c>d closes as c>d, then the "and", then "<".
            if (ParserStatus s = reduce(); s != PARSER_OK)
                return s;
        }
        // Nothing is open any more. Whether the unread token may stand here is for the caller to
        // decide.
        if (m_stack.size() == 1) {
            ParserEntry result = pop();
            out = std::move(result.node);
            outDepth = result.depth;
            return PARSER_OK;
        }
        // Operators were reduced above, so the entry under the operand is an open bracket or a
        // call.
        ParserEntry& open = m_stack[m_stack.size() - 2];
        if (open.kind == ParserEntry::PAREN) {
            if (la().type != ')')
                return syntaxError();
            next();
            ParserEntry inner = pop();
            pop();
            // The bracket adds no node and no depth. Its content returns as one finished operand,
            // so in (a+b)*c the sum cannot be split by the tighter operator.
            if (ParserStatus s = pushOperand(std::move(inner.node), inner.depth); s != PARSER_OK)
                return s;
            continue;
        }
        // A call's argument list.
        const int closer = la().type;
        // Kept in a variable because the token is released before the choice between another
        // argument and the end of the call is made.
        if (closer != ',' && closer != ')')
            return syntaxError();
        next();
        ParserEntry argument = pop();
        ParserEntry& call = m_stack.back();
        // Done once, at the first argument: the call's weight goes from 2 to 4 and stays there for
        // later arguments, so a long flat list costs no further stack.
        if (call.params->size() == 0) {
            // From here on the stack holds the argument list and a comma.
            if (m_nBase + m_nWeight + 2 > FormulaParser::MAX_STACK)
                return PARSER_EXHAUSTED;
            call.weight += 2;
            // Both counts must rise together, or the later pop would leave m_nWeight wrong.
            m_nWeight += 2;
        }
        call.depth = std::max(call.depth, argument.depth);
        call.params->add(std::move(argument.node));
        if (closer == ',') {
            // After a comma an operand is required, so "f(a,)" fails at the closing bracket.
            wantOperand = true;
            continue;
        }
        ParserEntry finished = pop();
        std::unique_ptr<Node> node = NodeFunc::create(std::move(finished.name), std::move(finished.params));
        node->setPosition(finished.position);
        // The argument list and the call are a level each: f(a) has depth 1 + 2 = 3, and f(g(a))
        // has 5.
        if (ParserStatus s = pushOperand(std::move(node), finished.depth + 2); s != PARSER_OK)
            return s;
    }
}

// Reads an operand that starts with a name; the token after the name decides between a call, a
// label range and a single identifier.
ParserStatus FormulaParseRun::parseName(bool& wantOperand)
{
    FormulaToken name = take();
    if (la().type == '(') {
        next();
        // An empty list needs its own path, because parseExpr would demand an operand after the
        // bracket. The call gets null parameters and is complete at once.
        if (la().type == ')') {
            next();
            std::unique_ptr<Node> node = NodeFunc::create(std::move(name.text), nullptr);
            node->setPosition(name.position);
            wantOperand = false;
            return pushOperand(std::move(node), 1);
        }
        ParserEntry call;
        call.kind = ParserEntry::CALL;
        call.weight = 2;
        call.position = name.position;
        call.name = std::move(name.text);
        call.params = std::make_unique<NodeFuncParams>();
        call.params->setPosition(la().position);
        // wantOperand stays true, so parseExpr goes on with the first argument and finishes the
        // call at its closing bracket.
        return push(std::move(call));
    }
    std::unique_ptr<Node> node;
    if (la().type == ':') {
        next();
        if (la().type != TOKEN_NAME)
            return syntaxError();
        FormulaToken second = take();
        node = std::make_unique<NodeCellLabelRange>(nullptr, std::move(name.text), std::move(second.text));
    } else {
        node = std::make_unique<NodeCellIdentifier>(nullptr, std::move(name.text));
    }
    node->setPosition(name.position);
    wantOperand = false;
    return pushOperand(std::move(node), 1);
}

// Reads a bracketed reference and pushes it as an operand. Accepted are [a], [a:b] and [a-b] with
// names, [1], [1-2], [1,2] and [1,2,3,4] with integers, and [*,1] and [*,1-2]. The prefix becomes
// part of the new node, or is destroyed with the failed parse.
ParserStatus FormulaParseRun::parseBracket(std::unique_ptr<Node> prefix, int prefixDepth)
{
    // Read before the prefix is moved away; with a prefix, the reference is placed where its table
    // begins.
    const TokenPosition position = prefix ? prefix->position() : la().position;
    next();  // "["
    // Consumes "]" when it is next and otherwise leaves the token, so a failed test can be
    // followed by a test for another separator.
    auto closed = [this] {
        if (la().type != ']')
            return false;
        next();
        return true;
    };
    std::unique_ptr<Node> node;
    if (la().type == TOKEN_NAME) {
        FormulaToken first = take();
        if (la().type == ']') {
            next();
            node = std::make_unique<NodeCellIdentifier>(std::move(prefix), std::move(first.text));
        } else if (la().type == ':' || la().type == '-') {
            // Remembered before next, since the following la replaces the separator with the
            // second name.
            const bool labels = la().type == ':';
            next();
            if (la().type != TOKEN_NAME)
                return syntaxError();
            FormulaToken second = take();
            if (!closed())
                return syntaxError();
            if (labels)
                node = std::make_unique<NodeCellLabelRange>(std::move(prefix), std::move(first.text), std::move(second.text));
            else
                node = std::make_unique<NodeCellColRange>(std::move(prefix), std::move(first.text), std::move(second.text));
        } else {
            return syntaxError();
        }
    } else if (la().type == TOKEN_INTEGER) {
        int a = 0, b = 0, c = 0, d = 0;
        readInt(a);
        if (closed()) {
            node = std::make_unique<NodeCellRowRange>(std::move(prefix), a);
        } else if (la().type == '-') {
            next();
            if (!readInt(b) || !closed())
                return syntaxError();
            node = std::make_unique<NodeCellRowRange>(std::move(prefix), a, b);
        } else if (la().type == ',') {
            next();
            if (!readInt(b))
                return syntaxError();
            if (closed()) {
                node = std::make_unique<NodeCell>(std::move(prefix), a, b);
            } else {
                if (la().type != ',')
                    return syntaxError();
                next();
                // Two or four numbers are accepted: [1,2,3] fails here, as "]" stands where the
                // third comma must be.
                if (!readInt(c) || la().type != ',')
                    return syntaxError();
                next();
                if (!readInt(d) || !closed())
                    return syntaxError();
                node = std::make_unique<NodeCell>(std::move(prefix), a, b, c, d);
            }
        } else {
            return syntaxError();
        }
    } else if (la().type == '*') {
        next();
        int a = 0, b = 0;
        if (la().type != ',')
            return syntaxError();
        next();
        if (!readInt(a))
            return syntaxError();
        if (closed()) {
            node = std::make_unique<NodeCellColRange>(std::move(prefix), a);
        } else {
            if (la().type != '-')
                return syntaxError();
            next();
            if (!readInt(b) || !closed())
                return syntaxError();
            node = std::make_unique<NodeCellColRange>(std::move(prefix), a, b);
        }
    } else {
        return syntaxError();
    }
    node->setPosition(position);
    // One level above the prefix: a[1,2] has depth 2, a bracket without a prefix depth 1.
    return pushOperand(std::move(node), prefixDepth + 1);
}

} // namespace

FormulaParser::FormulaParser() = default;
FormulaParser::~FormulaParser() = default;

int FormulaParser::parse(std::istream& input)
{
    // The scanner keeps a view, so the whole stream is copied into a string that lives until the
    // parse returns.
    const std::string text((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    return parse(std::string_view(text));
}

int FormulaParser::parse(std::string_view text)
{
    // Results of an earlier parse that were not taken are lost here.
    m_statements.clear();
    m_errors.clear();
    FormulaFlexLexer lexer(text);
    // The scanner is a local object, so the pointer is valid during the run and is cleared before
    // returning; the last position is copied out for use afterwards.
    m_pLexer = &lexer;
    FormulaParseRun run(lexer, m_statements, m_errors);
    const int result = run.run();
    m_lastPosition = lexer.getPosition();
    m_pLexer = nullptr;
    return result;
}

void FormulaParser::takeStatements(std::vector<std::unique_ptr<NodeFormula>>& statements)
{
    // Replaces what the caller's list held. The clear that follows makes the moved-from list
    // definitely empty, so a second call hands over nothing.
    statements = std::move(m_statements);
    m_statements.clear();
}

void FormulaParser::takeErrors(FormulaErrors& errors)
{
    errors = std::move(m_errors);
    m_errors.clear();
}

} // namespace Mirelda
