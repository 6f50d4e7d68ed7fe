#include <gtest/gtest.h>

#include "script/ScriptEngine.h"

namespace {

struct Case {
    const char* input;
    const char* expected;
};

// Each row: what the filter must make of a script text.
const Case kCases[] = {
    {"Var X = T.Cells[1][2]; // Note X", "var x = t.cells[1][2]; // Note X"},
    {"'It\\'s'", "'It\\'s'"},
    {"X = \"ABC\" + Y", "x = \"ABC\" + y"},
    {"/* KEEP This */ AFTER", "/* KEEP This */ after"},
    // An unterminated string ends at the line feed.
    {"A = 'OPEN\nNEXT", "a = 'OPEN\nnext"},
    // The other quote does not close a string.
    {"\"DON'T\" X", "\"DON'T\" x"},
    {"'A\"B' C", "'A\"B' c"},
    // A backslash before a line feed does not carry the string over.
    {"'AB\\\nCD", "'AB\\\ncd"},
    {"X / Y / Z", "x / y / z"},
    {"// ONLY A COMMENT", "// ONLY A COMMENT"},
    {"/* UNTERMINATED COMMENT", "/* UNTERMINATED COMMENT"},
    {"A /* B */ C /* D */ E", "a /* B */ c /* D */ e"},
    {"Alert('统计表ABC') // 注释ABC\nIDC(X)", "alert('统计表ABC') // 注释ABC\nidc(x)"},
    {"/* 中文 */ T.CellS", "/* 中文 */ t.cells"},
    {"单位 = 'Ä' + ÄB", "单位 = 'Ä' + Äb"},
    {"", ""},
};

TEST(PredealScript, LowersOutsideStringsAndComments)
{
    for (const Case& c : kCases) {
        EXPECT_EQ(c.expected, CScriptEngine::PredealScript(c.input)) << c.input;
        EXPECT_EQ(c.expected, CScriptEngine::PredealScript(std::string(c.input))) << c.input;
    }
}

TEST(PredealScript, NullTextGivesEmptyText)
{
    EXPECT_EQ("", CScriptEngine::PredealScript(static_cast<const char*>(nullptr)));
}

}  // namespace
