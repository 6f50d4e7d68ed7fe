#pragma once

// The inside of CDbfFormulaEngine: tokens, references and tree nodes, shared
// by its scanner, parser and evaluator (not part of the engine's interface).

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "plugins/template/DbfFormulaEngine.h"

namespace ZvTemplate {

enum class FOp {
    End, LParen, RParen, Comma, Plus, Minus, Neg, Mul, Div,
    Eq, Ne, Lt, Le, Gt, Ge, And, Or, Like, In, Ref,
    // function words
    If, Not, Abs, Vabs, Sum, Max, Min, Avg, Vsum, Vmax, Vmin, Vavg, Int, Vint,
    Left, Right, Middle, Len, Str, Val, Vor, Vand, Idc, Days,
    Varstr, Codemean, Taskid, Taskdate, Taskname, Tablename, Existtable, Totalpage,
    Isleaf, Varval, Sumdate, Lasty, Sort, Fltsum, OtherWord,
};

inline bool IsFunctionOp(FOp op) { return op >= FOp::If; }
inline bool IsComparisonOp(FOp op) { return op >= FOp::Eq && op <= FOp::Ge; }
inline bool IsBinaryOp(FOp op)
{
    return op == FOp::Plus || op == FOp::Minus || op == FOp::Mul || op == FOp::Div || IsComparisonOp(op) ||
           op == FOp::And || op == FOp::Or || op == FOp::Like || op == FOp::In;
}

enum class RefSource { Field, Number, Text, Value, Param, Named };
enum class RangeForm { Single, Column, Row, Special };
enum class FloatSel { None, One, Span, All };
enum class ValueWord { None, Year, Month, Day, ThirdYear, TaskYear, TaskMonth, TaskType, SecondYear, PageA, PageB };

struct CDbfFormulaEngine::Ref {
    int kind = KIND_NUMBER;
    RefSource source = RefSource::Field;
    ValueWord word = ValueWord::None;
    std::string alias = "0";  // UTF-8; "0" the default table
    std::string name;         // UTF-8 field name
    int firstRow = 0, lastRow = 0;
    RangeForm range = RangeForm::Single;
    bool last = false;
    FloatSel floatSel = FloatSel::None;
    int floatFirst = 0, floatLast = 0;
    int yearOffset = 0, monthOffset = 0, dayOffset = 0;
    std::string unit;  // SUB / SUBLIKE
    bool unitPattern = false;
    // bound by ResolveFields
    MnDatabase* table = nullptr;
    int field = -1;
    bool hasFix = false;
    char fieldType = 0;
    unsigned fieldOffset = 0;
    unsigned fieldLength = 0;
    // value (text in GBK)
    double number = 0;
    std::string text;
    // The text of a number is made when something reads it (TextOf): most
    // formulas never look at the texts of their numbers.
    bool textStale = false;
};

struct CDbfFormulaEngine::Token {
    FOp op = FOp::End;
    Ref* ref = nullptr;
};

struct CDbfFormulaEngine::Node {
    FOp op = FOp::End;
    Node* first = nullptr;
    Node* second = nullptr;
    Node* next = nullptr;
    Ref* ref = nullptr;
    std::vector<Node*> args;  // a function's arguments in written order
    int kind = KIND_NUMBER;
    double number = 0;
    std::string text;  // GBK
    bool textStale = false;  // as Ref's
};

// The evaluator's pieces that the flat form of a formula shares.
// The references of a tree in the order an evaluation reads them.
void EvalCollectRefs(CDbfFormulaEngine::Node* node, std::vector<CDbfFormulaEngine::Ref*>& refs);
// Whether an evaluation reads r from its table before walking the tree.
bool EvalFetches(const CDbfFormulaEngine::Ref& r);
// The number operators and functions of two numbers (y 0 for one): false
// for another operator or a division by zero. Inline: the flat form runs
// it in its loop.
[[gnu::always_inline]] inline bool EvalNumberOperation(FOp op, double x, double y, double& result)
{
    switch (op) {
    case FOp::Plus: result = x + y; return true;
    case FOp::Minus: result = x - y; return true;
    case FOp::Mul: result = x * y; return true;
    case FOp::Div:
        if (y == 0)
            return false;
        result = x / y;
        return true;
    case FOp::Eq: result = y - 0.001 <= x && x <= y + 0.001; return true;
    case FOp::Ne: result = x < y - 0.001 || x > y + 0.001; return true;
    case FOp::Le: result = x <= y + 0.001; return true;
    case FOp::Ge: result = x >= y - 0.001; return true;
    case FOp::Lt: result = x < y; return true;
    case FOp::Gt: result = x > y; return true;
    case FOp::And: result = x != 0 && y != 0; return true;
    case FOp::Or: result = x != 0 || y != 0; return true;
    case FOp::Neg: result = -x; return true;
    case FOp::Not: result = x == 0; return true;
    case FOp::Abs: case FOp::Vabs: result = std::fabs(x); return true;
    case FOp::Int: case FOp::Vint: result = std::trunc(x); return true;
    default: return false;
    }
}

// The length of a field's stored bytes (up to a NUL) without the trailing
// blanks; a run of eight spaces is passed at once.
inline std::size_t EvalStoredLength(const char* p, std::size_t width)
{
    std::size_t n = ::strnlen(p, width);
    static constexpr char kSpaces[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    while (n >= 8 && std::memcmp(p + n - 8, kSpaces, 8) == 0)
        n -= 8;
    while (n > 0) {
        const char c = p[n - 1];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            break;
        --n;
    }
    return n;
}

// A number's text: "%.5f" in the "C" locale, trailing zero decimals cut.
void EvalNumberText(double value, std::string& text);
// A number field of the current record (binary doubles as stored).
bool EvalReadNumber(MnDatabase& table, const CDbfFormulaEngine::Ref& r, double& value);
// A text field's GBK bytes; a memo's text through its table.
bool EvalReadText(MnDatabase& table, const CDbfFormulaEngine::Ref& r, std::string& text);
// A result's GBK text as the caller gets it (UTF-8).
void EvalResultText(const std::string& gbk, std::string& text);
// The kind of a node's value as the tree tells it (a field's once bound).
int StaticKind(const CDbfFormulaEngine::Node* node);

// Byte length of the GBK/GB18030 character that starts at text[at].
inline std::size_t GbkCharLength(const std::string& text, std::size_t at)
{
    unsigned char c = static_cast<unsigned char>(text[at]);
    if (c < 0x81 || c > 0xFE || at + 1 >= text.size())
        return 1;
    unsigned char d = static_cast<unsigned char>(text[at + 1]);
    if (d >= 0x30 && d <= 0x39 && at + 3 < text.size())
        return 4;
    return 2;
}

}  // namespace ZvTemplate
