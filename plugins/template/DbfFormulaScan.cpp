// Scanning a formula text (GBK, ended by "|") into tokens, with the rewrites
// of a leading IF and of a condition in braces.

#include <cstdlib>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "plugins/template/DbfFormulaScanner.h"

namespace ZvTemplate {
namespace {

// Push stops a list at 199 tokens and Run keeps one place for the closing End, so the engine's
// list holds 200 at most.
constexpr std::size_t kMaxTokens = 200;
// Checked separately for the tokens before "{" and for those inside the braces.
constexpr std::size_t kMaxBraceTokens = 50;
// Counted in GBK bytes, before the conversion to UTF-8: nine two-byte characters fit, ten do not.
constexpr std::size_t kMaxNameBytes = 19;
constexpr std::size_t kMaxLikeBytes = 103;

bool ScanIsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool ScanIsGbk(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool ScanIsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// op is pushed as it stands only for special 0 and 6; the other rows lead to a fixed token or a
// reference, and value counts only for special 5.
struct KeywordEntry {
    const char* word;
    FOp op;
    int special;  // 0 function/operator, 1 comma word, 2 CELL, 3 FLT, 4 LAST, 5 value word, 6 DAYS
    ValueWord value;
};

// Words match whole and in capitals, so lower case is read as a name. A new word must begin with A
// to Z, because the index uses its first letter unchecked.
const KeywordEntry kKeywords[] = {
    {"AND", FOp::And, 0, ValueWord::None}, {"OR", FOp::Or, 0, ValueWord::None},
    {"THEN", FOp::Comma, 1, ValueWord::None}, {"ELSE", FOp::Comma, 1, ValueWord::None},
    {"IF", FOp::If, 0, ValueWord::None}, {"NOT", FOp::Not, 0, ValueWord::None},
    {"ABS", FOp::Abs, 0, ValueWord::None}, {"VABS", FOp::Vabs, 0, ValueWord::None},
    {"SUM", FOp::Sum, 0, ValueWord::None}, {"MAX", FOp::Max, 0, ValueWord::None},
    {"MIN", FOp::Min, 0, ValueWord::None}, {"AVG", FOp::Avg, 0, ValueWord::None},
    {"VSUM", FOp::Vsum, 0, ValueWord::None}, {"VMAX", FOp::Vmax, 0, ValueWord::None},
    {"VMIN", FOp::Vmin, 0, ValueWord::None}, {"VAVG", FOp::Vavg, 0, ValueWord::None},
    {"INT", FOp::Int, 0, ValueWord::None}, {"VINT", FOp::Vint, 0, ValueWord::None},
    {"LEFT", FOp::Left, 0, ValueWord::None}, {"RIGHT", FOp::Right, 0, ValueWord::None},
    {"MIDDLE", FOp::Middle, 0, ValueWord::None}, {"LEN", FOp::Len, 0, ValueWord::None},
    {"STR", FOp::Str, 0, ValueWord::None}, {"VAL", FOp::Val, 0, ValueWord::None},
    {"LIKE", FOp::Like, 0, ValueWord::None}, {"IN", FOp::In, 0, ValueWord::None},
    {"VOR", FOp::Vor, 0, ValueWord::None}, {"VAND", FOp::Vand, 0, ValueWord::None},
    {"IDC", FOp::Idc, 0, ValueWord::None}, {"DAYS", FOp::Days, 6, ValueWord::None},
    {"CELL", FOp::Ref, 2, ValueWord::None}, {"FLT", FOp::Ref, 3, ValueWord::None},
    {"LAST", FOp::Ref, 4, ValueWord::None},
    {"YEAR", FOp::Ref, 5, ValueWord::Year}, {"MONTH", FOp::Ref, 5, ValueWord::Month},
    {"DAY", FOp::Ref, 5, ValueWord::Day}, {"THIRDYEAR", FOp::Ref, 5, ValueWord::ThirdYear},
    {"TASKYEAR", FOp::Ref, 5, ValueWord::TaskYear}, {"TASKMONTH", FOp::Ref, 5, ValueWord::TaskMonth},
    {"TASKTYPE", FOp::Ref, 5, ValueWord::TaskType}, {"SECONDYEAR", FOp::Ref, 5, ValueWord::SecondYear},
    {"PAGEA", FOp::Ref, 5, ValueWord::PageA}, {"PAGEB", FOp::Ref, 5, ValueWord::PageB},
    {"DATE", FOp::OtherWord, 0, ValueWord::None}, {"SUB", FOp::OtherWord, 0, ValueWord::None},
    {"SUBLIKE", FOp::OtherWord, 0, ValueWord::None}, {"FLOAT", FOp::OtherWord, 0, ValueWord::None},
    {"VARSTR", FOp::Varstr, 0, ValueWord::None}, {"CODEMEAN", FOp::Codemean, 0, ValueWord::None},
    {"TASKID", FOp::Taskid, 0, ValueWord::None}, {"TASKDATE", FOp::Taskdate, 0, ValueWord::None},
    {"TASKNAME", FOp::Taskname, 0, ValueWord::None}, {"TABLENAME", FOp::Tablename, 0, ValueWord::None},
    {"EXISTTABLE", FOp::Existtable, 0, ValueWord::None}, {"TOTALPAGE", FOp::Totalpage, 0, ValueWord::None},
    {"ISLEAF", FOp::Isleaf, 0, ValueWord::None}, {"VARVAL", FOp::Varval, 0, ValueWord::None},
    {"SUMDATE", FOp::Sumdate, 0, ValueWord::None}, {"LASTY", FOp::Lasty, 0, ValueWord::None},
    {"SORT", FOp::Sort, 0, ValueWord::None}, {"FLTSUM", FOp::Fltsum, 0, ValueWord::None},
};

// One list of keywords per initial letter.
struct KeywordIndex {
    std::vector<const KeywordEntry*> lists[26];
    KeywordIndex()
    {
        for (const KeywordEntry& entry : kKeywords)
            lists[entry.word[0] - 'A'].push_back(&entry);
    }
    const KeywordEntry* Find(const std::string& word) const
    {
        // Keeps the list index within 0 to 25. The caller takes null as "not a keyword" and reads
        // a name instead.
        if (word.empty() || word[0] < 'A' || word[0] > 'Z')
            return nullptr;
        for (const KeywordEntry* entry : lists[word[0] - 'A'])
            if (word == entry->word)
                return entry;
        return nullptr;
    }
};

const KeywordIndex& Keywords()
{
    // Built once, on the first call; the entries it points to are static, so the pointers Find
    // returns stay valid.
    static const KeywordIndex index;
    return index;
}

}  // namespace

// Builds the index ahead of the first scan; without this call the first word scanned builds it.
void FormulaKeywordsInit() { Keywords(); }

// The text is used in place, not copied, so the engine's text must not change while the scanner
// runs.
CDbfFormulaEngine::Scanner::Scanner(CDbfFormulaEngine& engine) : m_engine(engine), m_text(engine.m_text) {}

// Gives false in each case, so a caller can return it directly. An empty message ends the scan
// without adding an error.
bool CDbfFormulaEngine::Scanner::Fail(const std::string& message)
{
    if (!message.empty())
        m_engine.AddError(message);
    return false;
}

unsigned char CDbfFormulaEngine::Scanner::At(std::size_t at) const
{
    // Past the end the text reads as "|", so loops that stop there end even without a closing
    // mark, and looking one character ahead needs no bounds test. The cast keeps GBK bytes above
    // 0x80 instead of negative.
    return at < m_text.size() ? static_cast<unsigned char>(m_text[at]) : '|';
}

void CDbfFormulaEngine::Scanner::SkipSpaces()
{
    // Only the blank is skipped; a tab reaches ScanOne and is refused as an illegal character.
    while (At(m_pos) == ' ')
        ++m_pos;
}

CDbfFormulaEngine::Ref* CDbfFormulaEngine::Scanner::NewRef()
{
    // The engine owns the reference. Each has its own allocation, so the pointers in tokens stay
    // valid while m_refs grows.
    m_engine.m_refs.push_back(std::make_unique<Ref>());
    return m_engine.m_refs.back().get();
}

bool CDbfFormulaEngine::Scanner::Push(FOp op, Ref* ref)
{
    // The limit holds for the list being filled; tokens set aside at "{" are not counted in it.
    if (m_list.size() + 1 >= kMaxTokens)
        return Fail("");
    m_list.push_back(Token{op, ref});
    return true;
}

bool CDbfFormulaEngine::Scanner::ReadNumber(int& value)
{
    std::size_t start = m_pos;
    // Nine digits at most, so the value fits an int: "1234567890" gives 123456789 and leaves "0"
    // unread. Without a digit, value is left as it was.
    while (ScanIsDigit(At(m_pos)) && m_pos - start < 9)
        ++m_pos;
    if (m_pos == start)
        return false;
    value = std::atoi(m_text.substr(start, m_pos - start).c_str());
    return true;
}

bool CDbfFormulaEngine::Scanner::ReadSignedNumber(int& value)
{
    bool negative = At(m_pos) == '-';
    if (negative)
        ++m_pos;
    // A "-" without digits stays consumed, so a caller must take false as an error and not try
    // another form.
    if (!ReadNumber(value))
        return false;
    if (negative)
        value = -value;
    return true;
}

// A run of letters and GBK characters, then optional spaces and digits; the
// digits join the name without leading zeros. Digits followed directly by a
// letter, a GBK byte or "_" make the name run on to "!", ".", "[" or the end.
bool CDbfFormulaEngine::Scanner::ReadName(std::string& name)
{
    std::size_t start = m_pos;
    // A GBK character is passed whole, since its second byte may look like a letter, "[" or "|".
    while (ScanIsLetter(At(m_pos)) || ScanIsGbk(At(m_pos)))
        m_pos += ScanIsGbk(At(m_pos)) ? GbkCharLength(m_text, m_pos) : 1;
    if (m_pos == start)
        return false;
    std::string letters = m_text.substr(start, m_pos - start);
    std::size_t afterLetters = m_pos;
    SkipSpaces();
    std::size_t digitsAt = m_pos;
    while (ScanIsDigit(At(m_pos)))
        ++m_pos;
    if (m_pos == digitsAt) {
        // The skipped spaces are given back, so a "!" or "[" that follows a space is not taken as
        // part of this reference.
        m_pos = afterLetters;
        name = letters;
    } else if (ScanIsLetter(At(m_pos)) || ScanIsGbk(At(m_pos)) || At(m_pos) == '_') {
        // In "A01B!KM7" the first name is "A01B": here the zeros, and any spaces before the
        // digits, are kept as written.
        while (At(m_pos) != '!' && At(m_pos) != '.' && At(m_pos) != '[' && At(m_pos) != '|')
            ++m_pos;
        name = m_text.substr(start, m_pos - start);
    } else {
        std::string digits = m_text.substr(digitsAt, m_pos - digitsAt);
        // "KM 007" and "KM7" both give "KM7", and "KM000" gives "KM", so the ways of writing one
        // field end in one name.
        std::size_t nonZero = digits.find_first_not_of('0');
        name = letters + (nonZero == std::string::npos ? std::string() : digits.substr(nonZero));
    }
    // Measured after the zeros are cut. This adds no message itself, though some callers add their
    // own.
    if (name.size() > kMaxNameBytes)
        return Fail("");
    return true;
}

// A row reference after "#": row n, or rows n to m after ":#".
bool CDbfFormulaEngine::Scanner::ReadRowRef(Ref& ref)
{
    int first = 0;
    if (!ReadSignedNumber(first))
        return Fail("扫描单元格出错");
    // The number is read with its sign so that "#-2" gets the range message and not the scanning
    // one.
    if (first < 0)
        return Fail("行范围出错");
    // "#3" gives rows 3 to 3 and the name "03"; "#3:#7" keeps that name and first row and sets
    // lastRow to 7.
    ref.firstRow = ref.lastRow = first;
    ref.name = "0" + std::to_string(first);
    if (At(m_pos) == ':') {
        ++m_pos;
        if (At(m_pos) != '#')
            return Fail("应有#");
        ++m_pos;
        int last = 0;
        if (!ReadSignedNumber(last))
            return Fail("扫描第二个单元格出错");
        if (last < 0)
            return Fail("行范围出错");
        ref.lastRow = last;
        ref.range = RangeForm::Row;
    }
    return true;
}

// "[" already read: a special row form when a digit follows, else a named
// reference.
bool CDbfFormulaEngine::Scanner::ReadBracketRef(Ref& ref)
{
    // The first character alone decides, so a bracketed name that begins with a digit is read as a
    // row form here.
    if (!ScanIsDigit(At(m_pos)))
        return ReadDelimitedName(ref, ']', "别名缺少]");
    int row = 0, col = 0, other = 0;
    // A digit is known to follow, so the result needs no test.
    ReadNumber(row);
    ref.source = RefSource::Field;
    ref.range = RangeForm::Special;
    ref.firstRow = ref.lastRow = row;
    // The name carries the first number only: "[4:9]" is named "[4]" with rows 4 to 9, and "[4,2]"
    // is named "[4]" with rows 4 to 4.
    ref.name = "[" + std::to_string(row);
    if (At(m_pos) == ']') {
        ++m_pos;
    } else if (At(m_pos) == ':') {
        ++m_pos;
        if (!ReadNumber(other))
            return Fail("输入特殊行公式格式公式时出错");
        if (At(m_pos) != ']')
            return Fail("特殊行公式格式中少一符号]");
        ++m_pos;
        ref.lastRow = other;
    } else if (At(m_pos) == ',') {
        ++m_pos;
        if (!ReadNumber(col))
            return Fail("输入特殊行公式格式公式时出错");
        if (At(m_pos) == ':') {
            ++m_pos;
            if (!ReadNumber(other))
                return Fail("输入特殊行公式格式公式时出错");
        }
        if (At(m_pos) != ']')
            return Fail("特殊行公式格式后面少一符号]");
        ++m_pos;
    } else {
        return Fail("输入特殊行公式格式公式时出错");
    }
    ref.name += "]";
    return true;
}

// The reference that follows "ALIAS!" or "ALIAS.": a NAME form, a # form or
// a _text_ form.
bool CDbfFormulaEngine::Scanner::ReadAliasedRef(Ref& ref)
{
    std::string name;
    // ref already holds the alias set by ReadNamedRef, and the readers called from here leave it
    // alone.
    if (At(m_pos) == '#') {
        ++m_pos;
        return ReadRowRef(ref);
    }
    if (At(m_pos) == '_') {
        ++m_pos;
        return ReadUnderscoreRef(ref);
    }
    if (!ReadName(name))
        return Fail("扫描单元格出错");
    ref.name = Text::GbkToUtf8(name);
    return ReadRangeTail(ref);
}

bool CDbfFormulaEngine::Scanner::ReadUnderscoreRef(Ref& ref)
{
    return ReadDelimitedName(ref, '_', "扫描单元格出错");
}

// A named reference up to the closing character, which must come before
// the next "|"; the unclosed message when it does not.
bool CDbfFormulaEngine::Scanner::ReadDelimitedName(Ref& ref, char close, const char* unclosed)
{
    std::size_t at = m_text.find(close, m_pos);
    std::size_t end = m_text.find('|', m_pos);
    // When the text has no "|", end is npos and at cannot exceed it, so only a missing closing
    // character fails.
    if (at == std::string::npos || at > end)
        return Fail(unclosed);
    if (at - m_pos > kMaxNameBytes)
        return Fail("");
    // Keeps a name written between marks apart from a bare one, whose source stays Field.
    ref.source = RefSource::Named;
    ref.name = Text::GbkToUtf8(m_text.substr(m_pos, at - m_pos));
    m_pos = at + 1;
    return true;
}

// ":NAME2" after a NAME form makes a column range that reads the first field.
bool CDbfFormulaEngine::Scanner::ReadRangeTail(Ref& ref)
{
    if (At(m_pos) != ':')
        return true;
    ++m_pos;
    // The second name has to scan but is not kept: "KM1:KM5" leaves the name "KM1" with the range
    // Column.
    std::string second;
    if (!ReadName(second))
        return Fail("扫描第二个单元格出错");
    ref.range = RangeForm::Column;
    return true;
}

// A reference that starts with a name (letters, GBK bytes or the digits of a
// name that begins with digits, already in name).
bool CDbfFormulaEngine::Scanner::ReadNamedRef(Ref& ref, const std::string& name)
{
    // "!" and "." mean the same. What was read as the name turns out to be the alias, and the
    // field follows.
    if (At(m_pos) == '!' || At(m_pos) == '.') {
        ++m_pos;
        ref.alias = Text::GbkToUtf8(name);
        return ReadAliasedRef(ref);
    }
    if (At(m_pos) == '[') {
        ++m_pos;
        ref.alias = Text::GbkToUtf8(name);
        // Unlike in ReadBracketRef, a digit does not choose the row form after an alias: "A[3]" is
        // the name "3" under the alias "A".
        std::size_t close = m_text.find(']', m_pos);
        std::size_t end = m_text.find('|', m_pos);
        if (close == std::string::npos || close > end)
            return Fail("别名缺少]");
        if (close - m_pos > kMaxNameBytes)
            return Fail("");
        ref.source = RefSource::Named;
        ref.name = Text::GbkToUtf8(m_text.substr(m_pos, close - m_pos));
        m_pos = close + 1;
        return true;
    }
    // A "(" straight after a name is an error in every case; the length of the text inside only
    // picks the message. Up to 9 bytes it says that "!" should follow the table name, beyond that
    // the inner name is too long.
    if (At(m_pos) == '(') {
        std::size_t close = m_text.find(')', m_pos);
        std::size_t end = m_text.find('|', m_pos);
        // Without a ")" before the "|", the text inside runs to the end of the formula.
        std::string inside = m_text.substr(m_pos + 1, (close == std::string::npos || close > end ? end : close) - m_pos - 1);
        std::string alias = Text::GbkToUtf8(name);
        if (inside.size() <= 9)
            return Fail(Format("表名%s后应跟!", alias.c_str()));
        return Fail(Format("表%s中的科目名%s超长", alias.c_str(), Text::GbkToUtf8(inside).c_str()));
    }
    ref.name = Text::GbkToUtf8(name);
    return ReadRangeTail(ref);
}

// One reference in the forms CELL, FLT and LAST take.
bool CDbfFormulaEngine::Scanner::ReadInnerRef(Ref& ref)
{
    SkipSpaces();
    unsigned char c = At(m_pos);
    if (c == '#') {
        ++m_pos;
        return ReadRowRef(ref);
    }
    if (c == '[') {
        ++m_pos;
        return ReadBracketRef(ref);
    }
    std::string name;
    // Keywords are not looked up here, so CELL(SUM) reads a field named "SUM". A failure needs no
    // message, since ReadReferenceFunction adds one.
    if (!ReadName(name))
        return false;
    return ReadNamedRef(ref, name);
}

bool CDbfFormulaEngine::Scanner::ReadQuotedParam(std::string& text)
{
    SkipSpaces();
    // Only double quotes are taken, unlike in a text literal. Failures add no message here; the
    // one for the whole CELL covers them.
    if (At(m_pos) != '"')
        return false;
    std::size_t close = m_text.find('"', m_pos + 1);
    std::size_t end = m_text.find('|', m_pos + 1);
    if (close == std::string::npos || close > end || close - m_pos - 1 > kMaxNameBytes)
        return false;
    text = Text::GbkToUtf8(m_text.substr(m_pos + 1, close - m_pos - 1));
    m_pos = close + 1;
    return true;
}

bool CDbfFormulaEngine::Scanner::ReadCellParams(Ref& ref)
{
    // Each turn takes one ", WORD" part, in any order, until ")". A later part overwrites what an
    // earlier one set in the same fields.
    for (;;) {
        SkipSpaces();
        if (At(m_pos) == ')') {
            ++m_pos;
            return true;
        }
        if (At(m_pos) != ',')
            return false;
        ++m_pos;
        SkipSpaces();
        std::size_t start = m_pos;
        while (ScanIsLetter(At(m_pos)))
            ++m_pos;
        std::string word = m_text.substr(start, m_pos - start);
        SkipSpaces();
        // A word ends at a space, so "SUB LIKE" arrives as "SUB" and is joined here; written
        // together it is already one word.
        if (word == "SUB" && m_text.compare(m_pos, 4, "LIKE") == 0) {
            m_pos += 4;
            word = "SUBLIKE";
            SkipSpaces();
        }
        // The pattern follows SUBLIKE without "=", so this case has to come before the test for
        // "=".
        if (word == "SUBLIKE") {
            if (!ReadQuotedParam(ref.unit))
                return false;
            ref.unitPattern = true;
            continue;
        }
        if (At(m_pos) != '=')
            return false;
        ++m_pos;
        SkipSpaces();
        int n = 0;
        if (word == "YEAR" || word == "MONTH" || word == "DAY") {
            if (!ReadSignedNumber(n))
                return false;
            // Setting one offset clears the other two: ",YEAR=-1,MONTH=2" ends with year 0 and
            // month 2. DATE sets all three together.
            ref.yearOffset = word == "YEAR" ? n : 0;
            ref.monthOffset = word == "MONTH" ? n : 0;
            ref.dayOffset = word == "DAY" ? n : 0;
        } else if (word == "DATE") {
            int y = 0, mo = 0, d = 0;
            if (At(m_pos) != '[')
                return false;
            ++m_pos;
            // The tests run left to right and each moves the position, so their order is the
            // syntax. "DATE=[-1/0/0]" gives the offsets -1, 0 and 0; spaces inside the brackets
            // fail.
            if (!ReadSignedNumber(y) || At(m_pos++) != '/' || !ReadSignedNumber(mo) || At(m_pos++) != '/' ||
                !ReadSignedNumber(d) || At(m_pos++) != ']')
                return false;
            ref.yearOffset = y;
            ref.monthOffset = mo;
            ref.dayOffset = d;
        } else if (word == "SUB") {
            if (!ReadQuotedParam(ref.unit))
                return false;
            // SUB and SUBLIKE share unit, so the flag is reset in case a SUBLIKE came earlier.
            ref.unitPattern = false;
        } else if (word == "FLOAT") {
            if (At(m_pos) == '*') {
                ++m_pos;
                ref.floatSel = FloatSel::All;
            } else {
                // "FLOAT=4" gives One with 4 to 4, "FLOAT=2-5" gives Span with 2 to 5, and
                // "FLOAT=5-2" fails.
                int first = 0, last = 0;
                if (!ReadNumber(first))
                    return false;
                ref.floatSel = FloatSel::One;
                ref.floatFirst = ref.floatLast = first;
                if (At(m_pos) == '-') {
                    ++m_pos;
                    if (!ReadNumber(last) || last < first)
                        return false;
                    ref.floatSel = FloatSel::Span;
                    ref.floatLast = last;
                }
            }
        } else {
            return false;
        }
    }
}

// CELL, FLT or LAST with its parenthesised reference.
bool CDbfFormulaEngine::Scanner::ReadReferenceFunction(int special)
{
    static const char* const formatErrors[] = {"CELL函数格式错误", "FLT函数格式错误", "LAST函数格式错误"};
    static const char* const errors[] = {"CELL函数出错", "FLT函数出错", "LAST函数出错"};
    // special is 2, 3 or 4 here and becomes the index 0, 1 or 2 into both message lists.
    int which = special - 2;
    SkipSpaces();
    if (At(m_pos) != '(')
        return Fail(formatErrors[which]);
    ++m_pos;
    // The whole call becomes this one reference; its parentheses are consumed here and never reach
    // the token list.
    Ref* ref = NewRef();
    bool ok = ReadInnerRef(*ref);
    if (ok && which == 0) {
        ok = ReadCellParams(*ref);
    } else if (ok) {
        SkipSpaces();
        ok = At(m_pos) == ')';
        ++m_pos;
    }
    // The inner readers may already have added a message of their own, so one mistake can bring
    // two.
    if (!ok)
        return Fail(errors[which]);
    if (which == 1)
        ref->floatSel = FloatSel::All;
    if (which == 2)
        ref->last = true;
    return Push(FOp::Ref, ref);
}

bool CDbfFormulaEngine::Scanner::ReadWord()
{
    std::size_t start = m_pos;
    if (ScanIsLetter(At(m_pos))) {
        std::size_t end = m_pos;
        while (ScanIsLetter(At(end)))
            ++end;
        // The whole run of letters must match, but digits after it do not count: "SUMX" is a name,
        // while "MAX1" gives the function and then the number 1.
        if (const KeywordEntry* entry = Keywords().Find(m_text.substr(start, end - start))) {
            m_pos = end;
            switch (entry->special) {
            case 1:
                return Push(FOp::Comma);
            case 2:
            case 3:
            case 4:
                return ReadReferenceFunction(entry->special);
            case 5: {
                Ref* ref = NewRef();
                ref->source = RefSource::Value;
                ref->word = entry->value;
                // A value word has no table field to take a kind from, so the kind is settled
                // here.
                ref->kind = entry->value == ValueWord::PageA || entry->value == ValueWord::PageB ? KIND_TEXT
                                                                                                  : KIND_NUMBER;
                return Push(FOp::Ref, ref);
            }
            case 6: {
                std::size_t after = m_pos;
                SkipSpaces();
                bool paren = At(m_pos) == '(';
                // The "(" was only looked at; going back lets ScanOne push it as a token of its
                // own.
                m_pos = after;
                if (!paren)
                    return Fail("DAYS函数格式错误");
                return Push(entry->op);
            }
            default:
                return Push(entry->op);
            }
        }
    }
    // Without a keyword the position has not moved, so the name is read from its first character,
    // GBK characters included.
    std::string name;
    if (!ReadName(name))
        return Fail("扫描单元格出错");
    Ref* ref = NewRef();
    if (!ReadNamedRef(*ref, name))
        return false;
    return Push(FOp::Ref, ref);
}

bool CDbfFormulaEngine::Scanner::ReadNumberOrName()
{
    std::size_t start = m_pos;
    while (ScanIsDigit(At(m_pos)))
        ++m_pos;
    // A name may begin with digits: in "2A!KM7" the alias is "2A". It runs on to "!", ".", "[" or
    // the end, so an operator in between becomes part of it.
    if (ScanIsLetter(At(m_pos)) || ScanIsGbk(At(m_pos)) || At(m_pos) == '_') {
        while (At(m_pos) != '!' && At(m_pos) != '.' && At(m_pos) != '[' && At(m_pos) != '|')
            ++m_pos;
        std::string name = m_text.substr(start, m_pos - start);
        if (name.size() > kMaxNameBytes)
            return Fail("");
        Ref* ref = NewRef();
        if (!ReadNamedRef(*ref, name))
            return false;
        return Push(FOp::Ref, ref);
    }
    // The point belongs to the number only when a digit follows; "3." gives 3 and leaves the "."
    // to be refused by ScanOne.
    if (At(m_pos) == '.' && ScanIsDigit(At(m_pos + 1))) {
        ++m_pos;
        while (ScanIsDigit(At(m_pos)))
            ++m_pos;
    }
    Ref* ref = NewRef();
    ref->source = RefSource::Number;
    // The literal has no sign: "-5" arrives as a Neg token and then 5.
    ref->number = std::atof(m_text.substr(start, m_pos - start).c_str());
    return Push(FOp::Ref, ref);
}

bool CDbfFormulaEngine::Scanner::ReadTextLiteral()
{
    std::size_t start = ++m_pos;
    // Either quote mark ends the text, whichever one opened it, and a "|" cannot stand inside.
    while (At(m_pos) != '\'' && At(m_pos) != '"') {
        if (At(m_pos) == '|')
            return Fail("字符串缺少一个双引号\"或单引号'");
        ++m_pos;
    }
    Ref* ref = NewRef();
    ref->source = RefSource::Text;
    ref->kind = KIND_TEXT;
    // The text stays in GBK, while names are converted to UTF-8.
    ref->text = m_text.substr(start, m_pos - start);
    ++m_pos;
    return Push(FOp::Ref, ref);
}

bool CDbfFormulaEngine::Scanner::ReadParameter()
{
    unsigned char c = At(m_pos++);
    bool numberForm = c == '$' && At(m_pos) == 'Z';
    if (numberForm)
        ++m_pos;
    int n = 0;
    // Parameters count from 1; a missing number, 0 and a negative one all fail with the message of
    // the form used.
    if (!ReadSignedNumber(n) || n < 1)
        return Fail(c == '&' ? "&d的范围出错" : numberForm ? "$Zd中的范围出错" : "$d中的范围出错");
    Ref* ref = NewRef();
    ref->source = RefSource::Param;
    ref->kind = numberForm ? KIND_NUMBER : KIND_TEXT;
    // The parameter's number travels in the row fields: "$Z2" is a number with 2 in both, "$2" and
    // "&2" are texts.
    ref->firstRow = ref->lastRow = n;
    return Push(FOp::Ref, ref);
}

// Whether a "-" here is a negation: at the start and after an operator, "("
// or a comma.
bool CDbfFormulaEngine::Scanner::NegationHere() const
{
    // The list is also empty right after "{", so a "-" that opens the condition negates.
    if (m_list.empty())
        return true;
    FOp last = m_list.back().op;
    // In "A-B" and "(A)-B" it subtracts; in "A*-B" it negates.
    return last != FOp::RParen && last != FOp::Ref;
}

bool CDbfFormulaEngine::Scanner::ScanOne(bool& done)
{
    SkipSpaces();
    unsigned char c = At(m_pos);
    switch (c) {
    case '|':
        // The scan ends at the first "|" met here; text after it is not looked at.
        done = true;
        return true;
    case '(': ++m_pos; return Push(FOp::LParen);
    case ')': ++m_pos; return Push(FOp::RParen);
    case '*': ++m_pos; return Push(FOp::Mul);
    case '/': ++m_pos; return Push(FOp::Div);
    case '+': ++m_pos; return Push(FOp::Plus);
    case ',': ++m_pos; return Push(FOp::Comma);
    case '=': ++m_pos; return Push(FOp::Eq);
    case '<':
        ++m_pos;
        // The second character must follow at once: "< =" gives Lt and Eq as two tokens.
        if (At(m_pos) == '=') { ++m_pos; return Push(FOp::Le); }
        if (At(m_pos) == '>') { ++m_pos; return Push(FOp::Ne); }
        return Push(FOp::Lt);
    case '>':
        ++m_pos;
        if (At(m_pos) == '=') { ++m_pos; return Push(FOp::Ge); }
        return Push(FOp::Gt);
    case '-': {
        ++m_pos;
        return Push(NegationHere() ? FOp::Neg : FOp::Minus);
    }
    case '\'':
    case '"':
        return ReadTextLiteral();
    case '#': {
        ++m_pos;
        Ref* ref = NewRef();
        return ReadRowRef(*ref) && Push(FOp::Ref, ref);
    }
    case '[': {
        ++m_pos;
        Ref* ref = NewRef();
        return ReadBracketRef(*ref) && Push(FOp::Ref, ref);
    }
    case '_': {
        ++m_pos;
        Ref* ref = NewRef();
        return ReadUnderscoreRef(*ref) && Push(FOp::Ref, ref);
    }
    case '$':
    case '&':
        return ReadParameter();
    case '{':
        // One pair of braces a formula and no nesting; a second "{" leaves the switch and gets the
        // illegal character message.
        if (m_inBraces || m_hadBraces)
            break;
        ++m_pos;
        if (m_list.size() > kMaxBraceTokens)
            return Fail("");
        // The tokens before "{" wait here while the condition fills an empty list. "}" puts them
        // back and the rest follows on, so "2*{A>0}B" has the condition A>0 and the body 2*B.
        m_before = std::move(m_list);
        m_list.clear();
        m_inBraces = true;
        return true;
    case '}':
        if (!m_inBraces)
            break;
        ++m_pos;
        if (m_list.size() > kMaxBraceTokens)
            return Fail("");
        m_condition = std::move(m_list);
        m_list = std::move(m_before);
        m_before.clear();
        m_inBraces = false;
        m_hadBraces = true;
        return true;
    default:
        if (ScanIsDigit(c))
            return ReadNumberOrName();
        if (ScanIsLetter(c) || ScanIsGbk(c))
            return ReadWord();
        break;
    }
    return Fail(Format("输入字符%s非法", Text::GbkToUtf8(std::string(1, static_cast<char>(c))).c_str()));
}

// LIKE's literal operands are bounded.
bool CDbfFormulaEngine::Scanner::LikeOperandsFit(const std::vector<Token>& list) const
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].op != FOp::Like)
            continue;
        // For a LIKE in first place i - 1 wraps to the largest value, which the test against the
        // list's size turns away.
        for (std::size_t j : {i - 1, i + 1}) {
            if (j < list.size() && list[j].ref && list[j].ref->source == RefSource::Text &&
                list[j].ref->text.size() > kMaxLikeBytes)
                return false;
        }
    }
    return true;
}

bool CDbfFormulaEngine::Scanner::Run()
{
    bool done = false;
    while (!done) {
        if (!ScanOne(done))
            return false;
    }
    if (m_inBraces)
        return Fail(Format("输入字符%s非法", "{"));
    // An empty formula fails without a message.
    if (m_list.empty() && m_condition.empty())
        return false;
    std::vector<Token> body = std::move(m_list);
    auto wrapIf = [](std::vector<Token>& list) {
        // "IF A>1 THEN B ELSE C" has commas for THEN and ELSE by now and becomes IF(A>1,B,C). Only
        // an IF in first place is wrapped, and the parenthesis closes at the end of the list.
        if (!list.empty() && list.front().op == FOp::If) {
            list.insert(list.begin() + 1, Token{FOp::LParen, nullptr});
            list.push_back(Token{FOp::RParen, nullptr});
        }
    };
    // Has to come before the braces are rewritten: afterwards the first IF would be the one added
    // there, and the body's own would stay without parentheses.
    wrapIf(body);
    if (m_hadBraces) {
        // "{A>0}B*2" becomes IF(A>0,B*2), an IF without ELSE.
        std::vector<Token> conditional{Token{FOp::If, nullptr}, Token{FOp::LParen, nullptr}};
        conditional.insert(conditional.end(), m_condition.begin(), m_condition.end());
        conditional.push_back(Token{FOp::Comma, nullptr});
        conditional.insert(conditional.end(), body.begin(), body.end());
        conditional.push_back(Token{FOp::RParen, nullptr});
        body = std::move(conditional);
    }
    // The rewrites add up to six tokens after Push has counted, so the limit is tested again, with
    // room for End.
    if (body.size() + 1 > kMaxTokens || !LikeOperandsFit(body))
        return false;
    body.push_back(Token{FOp::End, nullptr});
    // The engine's list is replaced only here, after the last test; a failed scan leaves it as it
    // was.
    m_engine.m_tokens = std::move(body);
    return true;
}

}  // namespace ZvTemplate
