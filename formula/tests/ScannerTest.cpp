#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/FormulaFlexLexer.h"

namespace Mirelda {

namespace {

struct ScannedToken {
    int type;
    std::string text;
    double value;  // integers and reals
    int first;
    int last;
};

std::vector<ScannedToken> ScanTokens(const std::string& text)
{
    FormulaFlexLexer lexer(text);
    std::vector<ScannedToken> tokens;
    FormulaToken token;
    for (int guard = 0; guard < 10000; ++guard) {
        const int type = lexer.lex(token);
        if (type <= 0) {
            tokens.push_back({type, "", 0, token.position.firstColumn, token.position.lastColumn});
            break;
        }
        const double value = type == TOKEN_INTEGER ? token.intValue : type == TOKEN_REAL ? token.realValue : 0;
        tokens.push_back({type, token.text, value, token.position.firstColumn, token.position.lastColumn});
    }
    return tokens;
}

std::vector<int> ScannedTypes(const std::string& text)
{
    std::vector<int> types;
    for (const auto& token : ScanTokens(text))
        types.push_back(token.type);
    return types;
}

} // namespace

TEST(FormulaScanner, TokenKinds)
{
    struct Case {
        const char* text;
        std::vector<int> types;
    } cases[] = {
        {"IF A1>=2 THEN", {TOKEN_IF, TOKEN_NAME, TOKEN_GE, TOKEN_INTEGER, TOKEN_THEN, TOKEN_EOL, TOKEN_END}},
        {"a<>b<=c<d", {TOKEN_NAME, TOKEN_NE, TOKEN_NAME, TOKEN_LE, TOKEN_NAME, '<', TOKEN_NAME, TOKEN_EOL, 0}},
        {"x or y and not z else", {TOKEN_NAME, TOKEN_OR, TOKEN_NAME, TOKEN_AND, TOKEN_NAME, TOKEN_NAME, TOKEN_ELSE,
                                      TOKEN_EOL, 0}},
        // A string cut by a line end; the line end is read again.
        {"\"abc\nx", {TOKEN_BAD_STRING, TOKEN_EOL, TOKEN_NAME, TOKEN_EOL, 0}},
        // The input ends inside a string.
        {"a='abc", {TOKEN_NAME, '=', TOKEN_STRING_AT_END}},
        // CR LF is one line end, a lone CR one, LF CR two.
        {"a\r\nb\rc\n\rd", {TOKEN_NAME, TOKEN_EOL, TOKEN_NAME, TOKEN_EOL, TOKEN_NAME, TOKEN_EOL, TOKEN_EOL,
                               TOKEN_NAME, TOKEN_EOL, 0}},
        // A final line end is followed by the one the end of input gives.
        {"a\n", {TOKEN_NAME, TOKEN_EOL, TOKEN_EOL, 0}},
        {"", {TOKEN_EOL, 0}},
        {"a | $ . /b", {TOKEN_NAME, '|', '$', '.', '/', TOKEN_NAME, TOKEN_EOL, 0}},
        // Each GBK byte of a character outside strings and comments.
        {"中", {TOKEN_OTHER_BYTE, TOKEN_OTHER_BYTE, TOKEN_EOL, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScannedTypes(c.text), c.types) << c.text;
}

TEST(FormulaScanner, ValuesAreLowerCaseAndNumbersSplitAsWritten)
{
    struct Case {
        const char* text;
        std::vector<std::pair<int, std::string>> tokens;  // type and text
        std::vector<double> numbers;
    } cases[] = {
        {"IF A1>=2 THEN", {{TOKEN_IF, "if"}, {TOKEN_NAME, "a1"}, {TOKEN_GE, ""}, {TOKEN_INTEGER, ""},
                              {TOKEN_THEN, "then"}}, {2}},
        {"1e5", {{TOKEN_INTEGER, ""}, {TOKEN_NAME, "e5"}}, {1}},
        {"1.5.2", {{TOKEN_REAL, ""}, {TOKEN_REAL, ""}}, {1.5, 0.2}},
        {"1. .5", {{TOKEN_REAL, ""}, {TOKEN_REAL, ""}}, {1.0, 0.5}},
        {"a//Note Text", {{TOKEN_NAME, "a"}, {TOKEN_COMMENT, "note text"}}, {}},
        {"Sum(T01[1,2])", {{TOKEN_NAME, "sum"}, {'(', ""}, {TOKEN_NAME, "t01"}, {'[', ""}, {TOKEN_INTEGER, ""},
                              {',', ""}, {TOKEN_INTEGER, ""}, {']', ""}, {')', ""}}, {1, 2}},
        {"\"ABC\" 'x\"Y'", {{TOKEN_STRING, "abc"}, {TOKEN_STRING, "x\"y"}}, {}},
        // Only A to Z change: Chinese text and other bytes stay.
        {"\"Ä中文Z\" //备注X", {{TOKEN_STRING, "Ä中文z"}, {TOKEN_COMMENT, "备注x"}}, {}},
        // Beyond int: a real of the same value, never a wrapped integer.
        {"2147483647 2147483648 99999999999999999999", {{TOKEN_INTEGER, ""}, {TOKEN_REAL, ""}, {TOKEN_REAL, ""}},
            {2147483647.0, 2147483648.0, 1e20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto tokens = ScanTokens(c.text);
        ASSERT_GE(tokens.size(), c.tokens.size());
        std::vector<double> numbers;
        for (std::size_t i = 0; i < c.tokens.size(); ++i) {
            EXPECT_EQ(tokens[i].type, c.tokens[i].first) << i;
            EXPECT_EQ(tokens[i].text, c.tokens[i].second) << i;
            if (tokens[i].type == TOKEN_INTEGER || tokens[i].type == TOKEN_REAL)
                numbers.push_back(tokens[i].value);
        }
        EXPECT_EQ(tokens[c.tokens.size()].type, TOKEN_EOL);
        EXPECT_EQ(numbers, c.numbers);
    }
}

TEST(FormulaScanner, ColumnsCountGbkBytes)
{
    struct Case {
        const char* text;
        std::vector<std::pair<int, int>> columns;  // of each token before the end
    } cases[] = {
        {"ab + 12", {{1, 2}, {4, 4}, {6, 7}}},
        // x="中文"+y: the string spans columns 3 to 8, y lies in column 10.
        {"x=\"中文\"+y", {{1, 1}, {2, 2}, {3, 8}, {9, 9}, {10, 10}}},
        {"a //中文", {{1, 1}, {3, 8}}},
        {"中 b", {{1, 1}, {2, 2}, {4, 4}}},
        {"\tx", {{2, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto tokens = ScanTokens(c.text);
        ASSERT_GT(tokens.size(), c.columns.size());
        for (std::size_t i = 0; i < c.columns.size(); ++i) {
            EXPECT_EQ(tokens[i].first, c.columns[i].first) << i;
            EXPECT_EQ(tokens[i].last, c.columns[i].second) << i;
        }
    }
}

TEST(FormulaScanner, LinesOfLineEnds)
{
    FormulaFlexLexer lexer("ab\r\nc");
    FormulaToken token;
    ASSERT_EQ(lexer.lex(token), TOKEN_NAME);
    EXPECT_EQ(token.position.line, 1);
    // A line end carries the next line's number and columns at the end of its own line.
    ASSERT_EQ(lexer.lex(token), TOKEN_EOL);
    EXPECT_EQ(token.position.line, 2);
    EXPECT_EQ(token.position.firstColumn, 3);
    EXPECT_EQ(token.position.lastColumn, 4);
    ASSERT_EQ(lexer.lex(token), TOKEN_NAME);
    EXPECT_EQ(token.position.line, 2);
    EXPECT_EQ(token.position.firstColumn, 1);
    // The final line end keeps the last token's position.
    ASSERT_EQ(lexer.lex(token), TOKEN_EOL);
    EXPECT_EQ(token.position.line, 2);
    EXPECT_EQ(token.position.firstColumn, 1);
    EXPECT_EQ(lexer.lex(token), TOKEN_END);
    EXPECT_EQ(lexer.lex(token), TOKEN_END);
}

} // namespace Mirelda
