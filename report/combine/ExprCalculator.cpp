/*
 * Computes a numeric expression from its text with a shift-reduce parser that works out values as
 * it goes and builds no tree. Evaluate runs the loop: the state on top of the stack and one token
 * of lookahead decide whether a token is shifted (Push, then NextToken) or a rule is applied
 * (Reduce, which asks ExprGoto for the next state). NextToken resolves names as it scans them,
 * through NameValue and a CDBFCombine. An arithmetic error sets calcError and parsing goes on with
 * 0, while a syntax error ends the loop.
 */
#include "report/combine/ExprCalculator.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "report/combine/DBFCombine.h"

namespace {

// Token kinds.
enum : unsigned char {
    TOK_PLUS = 0,
    TOK_MINUS = 1,
    TOK_TIMES = 2,
    TOK_DIVIDE = 3,
    TOK_POWER = 4,
    TOK_OPEN = 5,
    TOK_CLOSE = 6,
    TOK_OPERAND = 7,
    TOK_FUNCTION = 8,
    TOK_END = 9,
    TOK_INVALID = 10,
    TOK_BANG = 11,
    TOK_MOD = 12,
};

// Grammar levels, loosest first: E joins T by + and -, T joins F by * and /, F covers ^ and MOD, P
// is U with or without a minus, U is an A.
enum ExprSymbol { SYM_E, SYM_T, SYM_F, SYM_P, SYM_U, SYM_A };

bool ExprIsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool ExprIsDigit(char c) { return c >= '0' && c <= '9'; }
bool ExprIsNameChar(char c) { return ExprIsLetter(c) || ExprIsDigit(c) || c == '_'; }

// Matches whole upper-case names, which relies on Evaluate having upper-cased the text. A name
// added here also needs a branch in ApplyFunction, where an unknown one ends as a calculation
// error.
bool ExprIsFunction(const std::string& id)
{
    static const char* const names[] = {"ABS", "ATAN", "COS", "EXP",  "LN",   "ROUND", "SIN",
                                        "SQRT", "SQR", "TRUNC", "NOT", "BOOL", "SGN"};
    for (const char* name : names)
        if (id == name)
            return true;
    return false;
}

// The state after reducing a symbol with the given state on top.
int ExprGoto(ExprSymbol symbol, int state)
{
    switch (symbol) {
    case SYM_E:
        // State 0 is the start, 9 follows a plain "(" and the remaining case, 20, follows the "("
        // of a function, so the two kinds of closing parenthesis stay apart.
        return state == 0 ? 1 : state == 9 ? 19 : 28;
    case SYM_T:
        return state == 12 ? 21 : state == 13 ? 22 : 2;
    case SYM_F:
        switch (state) {
        // Right operands of *, /, ^ and MOD get states that reduce at once; elsewhere F lands in
        // 3, where a following MOD is still accepted.
        case 14: return 23;
        case 15: return 24;
        case 16: return 25;
        case 40: return 80;
        default: return 3;
        }
    case SYM_P:
        return 4;
    case SYM_U:
        return state == 5 ? 17 : 6;
    case SYM_A:
        return 8;
    }
    return 0;
}

// The nearer integer, the lower one when x lies halfway; false beyond 1e9.
bool ExprRound(double x, double& out)
{
    // Written as a negated <= so that NaN is refused too.
    if (!(std::fabs(x) <= 1e9))
        return false;
    const double t = std::trunc(x);
    // For 2.5 the candidates are 2 and 3 and the tie gives 2; for -2.5 they are -3 and -2 and the
    // tie gives -3.
    const double lower = x > 0 ? t : t - 1;
    const double upper = x > 0 ? t + 1 : t;
    out = (upper - x) < (x - lower) ? upper : lower;
    return true;
}

}  // namespace

CExprCalculator::CExprCalculator(std::string text) : expression(std::move(text)) {}

CExprCalculator::~CExprCalculator() = default;

bool CExprCalculator::Push(unsigned char state, double v, const std::string& text)
{
    if (top + 1 >= STACK_SIZE) {
        syntaxError = ERR_STACK_FULL;
        return false;
    }
    ++top;
    stack[top].kind = state;
    stack[top].value = v;
    stack[top].text = text;
    return true;
}

void CExprCalculator::SyntaxError(int code)
{
    syntaxError = code;
    if (code >= ERR_OPERAND_EXPECTED && position >= tokenLength)
        position -= tokenLength;
}

double CExprCalculator::Checked(double result)
{
    if (!std::isfinite(result)) {
        calcError = 1;
        return 0;
    }
    return result;
}

double CExprCalculator::NameValue(const std::string& name)
{
    if (combine)
        return combine->CalcNumericExpr(name.c_str(), key.c_str(), sourceFile);
    // Without a shared combination, the tables opened for this name are closed again when own goes
    // out of scope.
    CDBFCombine own;
    own.SetFolder(folder.c_str());
    return own.CalcNumericExpr(name.c_str(), key.c_str(), sourceFile);
}

void CExprCalculator::NextToken()
{
    const std::size_t n = expression.size();
    while (position < n && expression[position] == ' ')
        ++position;
    const std::size_t start = position;
    token.value = 0;
    token.text.clear();
    if (position >= n) {
        lookahead = TOK_END;
    } else {
        const char c = expression[position];
        if (c == '!') {
            lookahead = TOK_BANG;
            ++position;
        } else if (ExprIsDigit(c) || c == '.') {
            bool dot = false;
            bool digits = false;
            while (position < n && (ExprIsDigit(expression[position]) || (expression[position] == '.' && !dot))) {
                if (expression[position] == '.')
                    dot = true;
                else
                    digits = true;
                ++position;
            }
            if (position < n && expression[position] == 'E') {
                ++position;
                if (position < n && (expression[position] == '+' || expression[position] == '-'))
                    ++position;
                // At most four exponent digits are taken; an "E" without digits is swallowed too,
                // so "2E" reads as 2.
                for (int i = 0; i < 4 && position < n && ExprIsDigit(expression[position]); ++i)
                    ++position;
            }
            const std::string text = "0" + expression.substr(start, position - start);
            // A lone "." has no value at all; an exponent beyond the double
            // range none that can be used.
            token.value = digits ? Checked(std::atof(text.c_str())) : (calcError = 1, 0.0);
            lookahead = TOK_OPERAND;
        } else if (ExprIsLetter(c)) {
            std::size_t end = position;
            while (end < n && ExprIsNameChar(expression[end]))
                ++end;
            const std::string id = expression.substr(position, end - position);
            // The test sees the name only up to a "!", so a table called like a function or MOD
            // cannot be addressed as T!F.
            if (ExprIsFunction(id)) {
                token.text = id;
                lookahead = TOK_FUNCTION;
                position = end;
            } else if (id == "MOD") {
                lookahead = TOK_MOD;
                position = end;
            } else {
                while (end < n && (ExprIsNameChar(expression[end]) || expression[end] == '!'))
                    ++end;
                token.text = expression.substr(position, end - position);
                position = end;
                token.value = NameValue(token.text);
                lookahead = TOK_OPERAND;
            }
        } else {
            ++position;
            switch (c) {
            case '+': lookahead = TOK_PLUS; break;
            case '-': lookahead = TOK_MINUS; break;
            case '*': lookahead = TOK_TIMES; break;
            case '/': lookahead = TOK_DIVIDE; break;
            case '^': lookahead = TOK_POWER; break;
            case '(': lookahead = TOK_OPEN; break;
            case ')': lookahead = TOK_CLOSE; break;
            default: lookahead = TOK_INVALID; break;
            }
        }
    }
    token.kind = static_cast<unsigned char>(lookahead);
    tokenLength = position - start;
}

double CExprCalculator::ApplyFunction(const std::string& name, double x)
{
    auto fail = [this] {
        calcError = 1;
        return 0.0;
    };
    if (name == "ABS")
        return std::fabs(x);
    if (name == "ATAN")
        return std::atan(x);
    if (name == "COS" || name == "SIN") {
        if (!(std::fabs(x) <= 9e18))
            return fail();
        return Checked(name == "COS" ? std::cos(x) : std::sin(x));
    }
    if (name == "EXP")
        return std::fabs(x) > 11356 ? fail() : Checked(std::exp(x));
    if (name == "LN")
        return x <= 0 ? fail() : Checked(std::log(x));
    if (name == "ROUND") {
        double r = 0;
        return ExprRound(x, r) ? r : fail();
    }
    if (name == "SQRT")
        return x < 0 ? fail() : Checked(std::sqrt(x));
    if (name == "SQR")  // the square root as well, as stored expressions expect
        return std::fabs(x) > 1e246 ? fail() : Checked(std::sqrt(x));
    if (name == "TRUNC")
        return std::fabs(x) > 1e9 ? fail() : std::trunc(x);
    // Values within 0.001 of zero count as zero, so NOT(0.0005) is 1 and BOOL(0.0005) is 0.
    if (name == "NOT")
        return (x > -0.001 && x < 0.001) ? 1 : 0;
    if (name == "BOOL")
        return (x > -0.001 && x < 0.001) ? 0 : 1;
    if (name == "SGN")
        return x > 0 ? 1 : 0;
    return fail();
}

// The right side of the rule lies on top of the stack: for "a + b" the operands are at top - 2 and
// top. After the pop, the uncovered state selects the new one.
void CExprCalculator::Reduce(int rule)
{
    const Entry* s = stack;
    double v = 0;
    int pop = 1;
    ExprSymbol symbol = SYM_A;
    switch (rule) {
    case 1:  // E -> E + T
        v = Checked(s[top - 2].value + s[top].value), pop = 3, symbol = SYM_E;
        break;
    case 2:  // E -> E - T
        v = Checked(s[top - 2].value - s[top].value), pop = 3, symbol = SYM_E;
        break;
    case 3:  // E -> T
        v = s[top].value, symbol = SYM_E;
        break;
    case 4:  // T -> T * F
        v = Checked(s[top - 2].value * s[top].value), pop = 3, symbol = SYM_T;
        break;
    case 5: {  // T -> T / F
        const double y = s[top].value;
        // Divisors closer to zero than 0.000001 count as zero; the quotient then stays 0 and
        // calcError decides the outcome.
        if (std::fabs(y) < 0.000001)
            calcError = 1;
        else
            v = Checked(s[top - 2].value / y);
        pop = 3, symbol = SYM_T;
        break;
    }
    case 6:  // T -> F
        v = s[top].value, symbol = SYM_T;
        break;
    case 7: {  // F -> P ^ F
        const double x = s[top - 2].value;
        const double y = s[top].value;
        // The power is exp(y * ln x), hence no negative base, even with a whole exponent. As unary
        // minus binds tighter, "-2^2" means (-2)^2 and fails; "0^2" fails as well, because ln 0 is
        // minus infinity.
        const double exponent = x < 0 ? 0 : y * std::log(x);
        // NaN (0 ^ 0) fails the range test as well.
        if (x < 0 || !(exponent >= -11356 && exponent <= 11356))
            calcError = 1;
        else
            v = Checked(std::exp(exponent));
        pop = 3, symbol = SYM_F;
        break;
    }
    case 8:  // F -> P
        v = s[top].value, symbol = SYM_F;
        break;
    case 100: {  // F -> F MOD F
        // Both sides are rounded first, halves downwards: 7.5 MOD 2 is 7 % 2 = 1. The sign follows
        // the left side, so -7 MOD 3 gives -1; 7 MOD 0.5 fails because 0.5 rounds to 0.
        const double y = s[top].value;
        double rx = 0;
        double ry = 0;
        // ROUND(y) of 0 has no remainder: an error, not a trap.
        if (std::fabs(y) < 0.000001 || !ExprRound(s[top - 2].value, rx) || !ExprRound(y, ry) || ry == 0)
            calcError = 1;
        else
            v = static_cast<double>(static_cast<long long>(rx) % static_cast<long long>(ry));
        pop = 3, symbol = SYM_F;
        break;
    }
    case 9:  // P -> - U
        v = -s[top].value, pop = 2, symbol = SYM_P;
        break;
    case 10:  // P -> U
        v = s[top].value, symbol = SYM_P;
        break;
    case 12:  // U -> A
        v = s[top].value, symbol = SYM_U;
        break;
    case 14:  // A -> ( E )
        v = s[top - 1].value, pop = 3, symbol = SYM_A;
        break;
    case 15:  // A -> number or name
        v = s[top].value, symbol = SYM_A;
        break;
    case 16:  // A -> function ( E )
        v = ApplyFunction(s[top - 3].text, s[top - 1].value), pop = 4, symbol = SYM_A;
        break;
    default:
        break;
    }
    // Each rule pops at least one entry, so the Push below always finds room.
    top -= pop;
    Push(static_cast<unsigned char>(ExprGoto(symbol, stack[top].kind)), v, std::string());
}

void CExprCalculator::Evaluate()
{
    position = 0;
    syntaxError = 0;
    calcError = 0;
    failed = 0;
    top = -1;
    // Changes the stored text itself, so GetExpression returns capitals afterwards. It must
    // precede the first NextToken, which knows function names and the exponent "E" only in
    // capitals.
    for (char& c : expression)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    Push(0, 0, std::string());
    NextToken();

    auto shift = [this](unsigned char state) {
        // No further token is read when the stack is full; syntaxError then ends the loop.
        if (Push(state, token.value, token.text))
            NextToken();
    };
    bool done = false;
    while (!done && !syntaxError) {
        const int state = stack[top].kind;
        switch (state) {
        // States that need an operand next. State 5, after a unary minus, takes no second one:
        // "2*-3" is accepted, "--3" is not.
        case 0: case 9: case 12: case 13: case 14: case 15: case 16: case 20: case 40:
        case 5:
            if (lookahead == TOK_OPERAND)
                shift(10);
            else if (lookahead == TOK_FUNCTION)
                shift(11);
            else if (lookahead == TOK_OPEN)
                shift(9);
            else if (lookahead == TOK_MINUS && state != 5)
                shift(5);
            else if (lookahead == TOK_BANG && state != 5) {
                // A "!" where an operand should start counts as a calculation error and ends
                // parsing at once, without a syntax error code.
                calcError = 1;
                done = true;
            } else
                SyntaxError(ERR_OPERAND_EXPECTED);
            break;
        case 1:
            if (lookahead == TOK_END)
                done = true;
            else if (lookahead == TOK_PLUS)
                shift(12);
            else if (lookahead == TOK_MINUS)
                shift(13);
            else
                SyntaxError(ERR_OPERATOR_EXPECTED);
            break;
        // In "2+3*4", state 21 holds 3, sees "*" and shifts; rule 4 brings back state 21 with 12,
        // and then rule 1 gives 14. In "8-3-2" the second "-" triggers rule 2 first, leaving 5-2.
        case 2: case 21: case 22:
            if (lookahead == TOK_TIMES)
                shift(14);
            else if (lookahead == TOK_DIVIDE)
                shift(15);
            else
                Reduce(state == 2 ? 3 : state == 21 ? 1 : 2);
            break;
        case 3:
            if (lookahead == TOK_MOD)
                shift(40);
            else
                Reduce(6);
            break;
        // Shifting on a further "^" makes it group to the right: "2^3^2" is 2^9.
        case 4:
            if (lookahead == TOK_POWER)
                shift(16);
            else
                Reduce(8);
            break;
        case 6: Reduce(10); break;
        case 8: Reduce(12); break;
        case 10: Reduce(15); break;
        case 11:
            if (lookahead == TOK_OPEN)
                shift(20);
            else
                SyntaxError(ERR_PAREN_EXPECTED);
            break;
        case 17: Reduce(9); break;
        case 19: case 28:
            if (lookahead == TOK_PLUS)
                shift(12);
            else if (lookahead == TOK_MINUS)
                shift(13);
            else if (lookahead == TOK_CLOSE)
                shift(state == 19 ? 27 : 29);
            else
                SyntaxError(ERR_OPERATOR_OR_CLOSE_EXPECTED);
            break;
        case 23: Reduce(4); break;
        case 24: Reduce(5); break;
        case 25: Reduce(7); break;
        case 27: Reduce(14); break;
        case 29: Reduce(16); break;
        case 80: Reduce(100); break;
        default:
            SyntaxError(ERR_OPERAND_EXPECTED);
            break;
        }
    }
    // Both flags can be set at once: "1/0)" divides first and then meets the stray parenthesis.
    if (!syntaxError && !calcError) {
        failed = 0;
        value = stack[top].value;
    } else {
        failed = 1;
        value = 0;
    }
    for (int i = 0; i <= top; ++i)
        stack[i].text.clear();
    top = -1;
}
