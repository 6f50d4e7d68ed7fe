#pragma once

#include <string>
#include <string_view>

#include "formula/TokenPosition.h"

namespace Mirelda {

// Token numbers as the parser counts them; a single character is a token of
// its own code. Byte 0x80 stands for each GBK byte of a character outside
// strings and comments.
enum FormulaTokenType {
    TOKEN_END = 0,
    TOKEN_NE = 258,        // "<>"
    TOKEN_LE = 259,        // "<="
    TOKEN_GE = 260,        // ">="
    TOKEN_OR = 261,
    TOKEN_AND = 262,
    TOKEN_NOT = 263,       // no text produces it
    TOKEN_IF = 264,
    TOKEN_THEN = 265,
    TOKEN_ELSE = 266,
    TOKEN_EOL = 267,       // a line end, and once at the end of the input
    TOKEN_INTEGER = 268,
    TOKEN_BAD_STRING = 269, // a string broken by a line end
    TOKEN_STRING = 270,
    TOKEN_NAME = 271,
    TOKEN_COMMENT = 272,
    TOKEN_REAL = 273,
    TOKEN_DECLARED = 274,  // never produced
    TOKEN_OTHER_BYTE = 0x80,
    TOKEN_STRING_AT_END = -1, // the input ended inside a string
};

struct FormulaToken {
    int type = TOKEN_END;
    TokenPosition position;
    int intValue = 0;
    double realValue = 0;
    std::string text;  // names, keywords, strings and comments, lower case
};

// Lower-cases "A" to "Z" only; bytes of multi-byte characters stay.
inline std::string FormulaLower(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

} // namespace Mirelda
