/*
 * Cuts formula text into tokens, one per call of lex, and gives each its columns, counted in GBK
 * bytes and not in bytes of the text. lex picks a branch by the next character and hands strings
 * and numbers to scanners of their own. m_nPos is the reading position and m_nColumn the columns
 * used on the line, so a branch that consumes text has to keep both in step. When the text is used
 * up, endOfInput supplies the closing tokens.
 */
#include "formula/FormulaFlexLexer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>

#include "platform/text/Text.h"

namespace Mirelda {

namespace {

bool LexerIsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool LexerIsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Columns a piece of text takes: its length in GBK bytes.
int LexerWidth(std::string_view text)
{
    // ASCII text has the same length in GBK, so it needs no conversion; a Chinese character of
    // three UTF-8 bytes that GBK writes in two counts as two columns.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return static_cast<int>(text.size());
    return static_cast<int>(Text::GbkLength(text));
}

struct LexerKeyword {
    std::string_view word;
    int type;
};

// Sorted, for the binary search.
constexpr std::array<LexerKeyword, 5> kLexerKeywords{{
    {"and", TOKEN_AND},
    {"else", TOKEN_ELSE},
    {"if", TOKEN_IF},
    {"or", TOKEN_OR},
    {"then", TOKEN_THEN},
}};

int LexerKeywordType(std::string_view word)
{
    auto found = std::lower_bound(kLexerKeywords.begin(), kLexerKeywords.end(), word,
        [](const LexerKeyword& k, std::string_view w) { return k.word < w; });
    // lower_bound stops at the first word not below the searched one: "not" lands on "or", so
    // equality has to be tested too. The result 0 means no keyword.
    return found != kLexerKeywords.end() && found->word == word ? found->type : 0;
}

} // namespace

// m_text is a view, so the caller's text has to outlive the lexer.
FormulaFlexLexer::FormulaFlexLexer(std::string_view text) : m_text(text) {}

int FormulaFlexLexer::finish(FormulaToken& token, int type, int width)
{
    // Columns count from 1 and include both ends: after 3 used columns, a token of width 2 gets 4
    // to 5, and m_nColumn becomes 5.
    m_nFirstColumn = m_nColumn + 1;
    m_nLastColumn = m_nColumn + width;
    m_nColumn += width;
    token.type = type;
    token.position = getPosition();
    return type;
}

int FormulaFlexLexer::endOfInput(FormulaToken& token)
{
    token.text.clear();
    // Empty text gives one TOKEN_EOL and then TOKEN_END on each further call; after a string left
    // open, the end of line is omitted.
    if (m_bEndedInString || m_bFinalEolSent) {
        token.type = TOKEN_END;
        token.position = getPosition();
        return TOKEN_END;
    }
    // One end of line closes a last line that has none; the position stays
    // that of the last token.
    m_bFinalEolSent = true;
    token.type = TOKEN_EOL;
    token.position = getPosition();
    return TOKEN_EOL;
}

int FormulaFlexLexer::lex(FormulaToken& token)
{
    // m_nPos already stands behind the whole run of such characters, so the tokens still owed have
    // to be returned before any more text is read.
    if (m_nPendingOtherBytes > 0) {
        --m_nPendingOtherBytes;
        token.text.clear();
        return finish(token, TOKEN_OTHER_BYTE, 1);
    }
    for (;;) {
        if (m_nPos >= m_text.size())
            return endOfInput(token);
        const char c = m_text[m_nPos];
        const unsigned char byte = static_cast<unsigned char>(c);

        if (c == ' ' || c == '\t') {
            const std::size_t start = m_nPos;
            while (m_nPos < m_text.size() && (m_text[m_nPos] == ' ' || m_text[m_nPos] == '\t'))
                ++m_nPos;
            FormulaToken skipped;
            finish(skipped, 0, static_cast<int>(m_nPos - start));
            continue;
        }
        if (c == '\n' || c == '\r') {
            int width = 1;
            ++m_nPos;
            if (c == '\r' && m_nPos < m_text.size() && m_text[m_nPos] == '\n') {
                ++m_nPos;
                width = 2;
            }
            // Set by hand instead of through finish, because the column has to restart at 0 for
            // the next line while these two still belong to the line that ends. A carriage return
            // with its line feed is one token of two columns.
            m_nFirstColumn = m_nColumn + 1;
            m_nLastColumn = m_nColumn + width;
            m_nColumn = 0;
            ++m_nLine;
            token.text.clear();
            token.type = TOKEN_EOL;
            token.position = getPosition();
            return TOKEN_EOL;
        }
        if (c == '"' || c == '\'')
            return scanString(c, token);
        // A point starts a number only with a digit behind it: ".5" is a number, a lone "." falls
        // through to the single characters.
        if (LexerIsDigit(c) || (c == '.' && m_nPos + 1 < m_text.size() && LexerIsDigit(m_text[m_nPos + 1])))
            return scanNumber(token);
        if (LexerIsLetter(c)) {
            const std::size_t start = m_nPos;
            while (m_nPos < m_text.size() && (LexerIsLetter(m_text[m_nPos]) || LexerIsDigit(m_text[m_nPos])))
                ++m_nPos;
            token.text = FormulaLower(m_text.substr(start, m_nPos - start));
            const int keyword = LexerKeywordType(token.text);
            return finish(token, keyword ? keyword : TOKEN_NAME, static_cast<int>(m_nPos - start));
        }
        if (c == '/' && m_nPos + 1 < m_text.size() && m_text[m_nPos + 1] == '/') {
            const std::size_t start = m_nPos;
            std::size_t end = m_nPos + 2;
            while (end < m_text.size() && m_text[end] != '\n' && m_text[end] != '\r')
                ++end;
            // Stops before the line end, which then gives a TOKEN_EOL of its own. For "//ab" the
            // text is "ab" but the width is 4.
            m_nPos = end;
            token.text = FormulaLower(m_text.substr(start + 2, end - start - 2));
            return finish(token, TOKEN_COMMENT, LexerWidth(m_text.substr(start, end - start)));
        }
        if ((c == '<' || c == '>') && m_nPos + 1 < m_text.size()) {
            const char next = m_text[m_nPos + 1];
            int type = 0;
            if (next == '=')
                type = c == '<' ? TOKEN_LE : TOKEN_GE;
            else if (c == '<' && next == '>')
                type = TOKEN_NE;
            if (type) {
                m_nPos += 2;
                token.text.clear();
                return finish(token, type, 2);
            }
        }
        if (byte >= 0x80) {
            // A character outside strings and comments: one token for each
            // byte of its GBK form.
            const std::size_t start = m_nPos;
            while (m_nPos < m_text.size() && static_cast<unsigned char>(m_text[m_nPos]) >= 0x80)
                ++m_nPos;
            // One token is returned now and the rest wait: two characters of two GBK bytes each
            // leave 3 pending.
            m_nPendingOtherBytes = LexerWidth(m_text.substr(start, m_nPos - start)) - 1;
            token.text.clear();
            return finish(token, TOKEN_OTHER_BYTE, 1);
        }
        ++m_nPos;
        token.text.clear();
        return finish(token, byte, 1);
    }
}

int FormulaFlexLexer::scanString(char quote, FormulaToken& token)
{
    // The opening quote sets the first column without advancing; the
    // closing one advances over the whole string.
    m_nFirstColumn = m_nLastColumn = m_nColumn + 1;
    const std::size_t start = ++m_nPos;
    // There is no escape character: the first quote of the opening kind ends the string, while the
    // other kind may stand inside it.
    while (m_nPos < m_text.size() && m_text[m_nPos] != quote && m_text[m_nPos] != '\n' && m_text[m_nPos] != '\r')
        ++m_nPos;
    token.text.clear();
    if (m_nPos >= m_text.size()) {
        m_bEndedInString = true;
        token.type = TOKEN_STRING_AT_END;
        token.position = getPosition();
        return TOKEN_STRING_AT_END;
    }
    if (m_text[m_nPos] != quote) {
        // The line end is read again as the end of the line.
        token.type = TOKEN_BAD_STRING;
        token.position = getPosition();
        return TOKEN_BAD_STRING;
    }
    const std::string_view body = m_text.substr(start, m_nPos - start);
    ++m_nPos;
    token.text = FormulaLower(body);
    // The 2 stands for the quotes: a string of three letters that starts after 3 used columns
    // spans columns 4 to 8.
    m_nColumn += LexerWidth(body) + 2;
    m_nLastColumn = m_nColumn;
    token.type = TOKEN_STRING;
    token.position = getPosition();
    return TOKEN_STRING;
}

int FormulaFlexLexer::scanNumber(FormulaToken& token)
{
    const std::size_t start = m_nPos;
    while (m_nPos < m_text.size() && LexerIsDigit(m_text[m_nPos]))
        ++m_nPos;
    bool real = false;
    if (m_nPos < m_text.size() && m_text[m_nPos] == '.') {
        real = true;
        ++m_nPos;
        while (m_nPos < m_text.size() && LexerIsDigit(m_text[m_nPos]))
            ++m_nPos;
    }
    const std::string_view digits = m_text.substr(start, m_nPos - start);
    const int width = static_cast<int>(digits.size());
    token.text.clear();
    if (!real) {
        long long value = 0;
        std::size_t i = 0;
        // Stopping once the value passes INT_MAX keeps the long long from overflowing, however
        // many digits follow. 2147483647 stays an integer, 2147483648 becomes a real.
        for (; i < digits.size() && value <= INT_MAX; ++i)
            value = value * 10 + (digits[i] - '0');
        if (value <= INT_MAX) {
            token.intValue = static_cast<int>(value);
            return finish(token, TOKEN_INTEGER, width);
        }
        // Beyond int: a real of the same value, never a wrapped integer.
    }
    double value = 0;
    // from_chars ignores the locale, so the point is the decimal sign on every system.
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value,
        std::chars_format::fixed);
    if (result.ec == std::errc::result_out_of_range)
        value = HUGE_VAL;
    token.realValue = value;
    return finish(token, TOKEN_REAL, width);
}

} // namespace Mirelda
