#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/FormulaCompiler.h"

using Mirelda::FormulaCompiler;
using Mirelda::ScriptPart;

namespace {

struct SplitExpected {
    bool formula;
    int line;
    std::string text;
};

std::vector<SplitExpected> SplitParts(const char* source, bool startMode = true, int startLine = 0)
{
    FormulaCompiler compiler(startMode, {}, nullptr, nullptr);
    std::vector<std::unique_ptr<ScriptPart>> parts;
    compiler.split(source, startLine, parts);
    std::vector<SplitExpected> result;
    for (const auto& part : parts)
        result.push_back({part->formula, part->line, part->text});
    return result;
}

void ExpectParts(const char* source, const std::vector<SplitExpected>& expected, bool startMode = true,
    int startLine = 0)
{
    SCOPED_TRACE(source);
    const auto parts = SplitParts(source, startMode, startLine);
    ASSERT_EQ(parts.size(), expected.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].formula, expected[i].formula) << i;
        EXPECT_EQ(parts[i].line, expected[i].line) << i;
        EXPECT_EQ(parts[i].text, expected[i].text) << i;
    }
}

} // namespace

TEST(FormulaSplit, PartsWithTheirLinesAndTexts)
{
    ExpectParts("a=1\n%script\nvar x;\n%formula\nb=2",
        {{true, 0, "a=1"}, {false, 2, "\nvar x;"}, {true, 4, "\nb=2"}});
    // The start line shifts every number.
    ExpectParts("a=1\n%script\nx", {{true, 10, "a=1"}, {false, 12, "\nx"}}, true, 10);
    // Start mode script.
    ExpectParts("var a;\n%formula\nb=2", {{false, 0, "var a;"}, {true, 2, "\nb=2"}}, false);
}

TEST(FormulaSplit, WhatIsAMarker)
{
    // Any letter case, followed by blanks, tabs and a carriage return.
    ExpectParts("a\n%FORMULA \r\nb", {{true, 0, "a"}, {true, 2, "\nb"}});
    ExpectParts("a\n%Script\t\nb", {{true, 0, "a"}, {false, 2, "\nb"}});
    // Not at the first column, longer words, text after the marker.
    ExpectParts("a\n %formula\nb", {{true, 0, "a\n %formula\nb"}});
    ExpectParts("a\n%formulas\nb", {{true, 0, "a\n%formulas\nb"}});
    ExpectParts("a\n%formula x\nb", {{true, 0, "a\n%formula x\nb"}});
    // A first line that is a marker leaves the first part empty.
    ExpectParts("%script\nvar x;", {{true, 0, ""}, {false, 1, "\nvar x;"}});
    // A marker on the last line without a line feed adds no part.
    ExpectParts("a=1\n%script", {{true, 0, "a=1"}});
    ExpectParts("a=1\n%script  ", {{true, 0, "a=1"}});
    ExpectParts("%formula", {{true, 0, ""}});
    // Two markers in a row: an empty part between them.
    ExpectParts("%script\n%formula\nb", {{true, 0, ""}, {false, 1, ""}, {true, 2, "\nb"}});
    ExpectParts("", {{true, 0, ""}});
    ExpectParts(nullptr, {{true, 0, ""}});
}

TEST(FormulaSplit, ScriptPartsComeBackUnchangedEachWithALineEnd)
{
    FormulaCompiler compiler(false, {}, nullptr, nullptr);
    EXPECT_EQ(compiler.toJavaScript("var x = 1;\n%script\nvar y = '%formula';"),
        "var x = 1;\n\nvar y = '%formula';\n");
    EXPECT_EQ(compiler.toJavaScript(""), "\n");
}

TEST(FormulaSplit, WhiteSpaceHelpers)
{
    EXPECT_TRUE(FormulaCompiler::isEndOfLineWhiteSpace(" \t\r\nabc"));
    EXPECT_TRUE(FormulaCompiler::isEndOfLineWhiteSpace(""));
    EXPECT_FALSE(FormulaCompiler::isEndOfLineWhiteSpace(" x\n"));
    const char* text = "ab \ncd";
    EXPECT_EQ(FormulaCompiler::skipWhiteSpace(text), text + 3);
    EXPECT_EQ(*FormulaCompiler::skipWhiteSpace("abc"), '\0');
}
