#pragma once

// The inside of CDbfFormulaEngine: tokens, references and tree nodes, shared
// by its scanner, parser and evaluator (not part of the engine's interface).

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
