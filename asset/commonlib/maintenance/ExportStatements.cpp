/*
 * Accepts a script only when each statement has one of the few forms a table dump consists of.
 * CheckExportFile loads the bytes, and IsExportScript has ScriptAllows pass the statements to
 * AllowedStatement, which reads them with ExportTokens and refuses what it does not recognise. One
 * ExportTableUse lives through the whole script, so an INSERT can be compared with the tables
 * created before it.
 */
#include "asset/commonlib/maintenance/ExportStatements.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <vector>

#include "asset/commonlib/maintenance/ScriptStatements.h"
#include "platform/text/Format.h"

namespace Tessilon {

namespace {

// Reads the words and names of one statement.
class ExportTokens {
public:
    explicit ExportTokens(const std::string& text) : m_text(text) {}

    void Skip()
    {
        while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at])))
            ++m_at;
    }
    bool AtEnd()
    {
        Skip();
        return m_at >= m_text.size();
    }
    char Peek()
    {
        Skip();
        return m_at < m_text.size() ? m_text[m_at] : '\0';
    }
    // The next word, upper-cased; empty when none follows.
    std::string Word()
    {
        Skip();
        std::string word;
        while (m_at < m_text.size() && IsWordByte(m_text[m_at]))
            word += static_cast<char>(std::toupper(static_cast<unsigned char>(m_text[m_at++])));
        return word;
    }
    // The word is used up even when it differs, so callers give up on false rather than try
    // another word. The expected word must be in upper case.
    bool Expect(const char* word) { return Word() == word; }
    // A table name without a database part; LastName() gives it unquoted.
    bool TableName()
    {
        Skip();
        m_name.clear();
        if (m_at >= m_text.size())
            return false;
        // Inside backquotes a doubled one stands for a single one: `a``b` gives a`b. A name whose
        // closing quote is missing is refused.
        if (m_text[m_at] == '`') {
            ++m_at;
            for (;;) {
                if (m_at >= m_text.size())
                    return false;
                if (m_text[m_at] == '`') {
                    if (m_at + 1 < m_text.size() && m_text[m_at + 1] == '`') {
                        m_name += '`';
                        m_at += 2;
                        continue;
                    }
                    ++m_at;
                    break;
                }
                m_name += m_text[m_at++];
            }
        } else {
            const std::size_t start = m_at;
            while (m_at < m_text.size() && IsWordByte(m_text[m_at]))
                ++m_at;
            if (m_at == start)
                return false;
            m_name = m_text.substr(start, m_at - start);
        }
        // In "db.t" the name read is db and the "." after it makes the result false, whether or
        // not the parts are quoted.
        return Peek() != '.';
    }
    const std::string& LastName() const { return m_name; }
    // Moves on only when the character matches, which lets the list loops test for a comma and
    // then for the end.
    bool Take(char c)
    {
        if (Peek() != c)
            return false;
        ++m_at;
        return true;
    }
    std::string_view Rest()
    {
        Skip();
        return std::string_view(m_text).substr(m_at);
    }

private:
    static bool IsWordByte(char c)
    {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up belong to words, so an unquoted name in Chinese stays in one piece.
        return std::isalnum(byte) || c == '_' || c == '$' || byte >= 0x80;
    }
    // A reference, so the statement's text must outlive this object.
    const std::string& m_text;
    std::size_t m_at = 0;
    std::string m_name;
};

// The tables a script makes, and those it inserts into without making
// them first.
struct ExportTableUse {
    std::set<std::string> made;
    // Each table once, in the order of its first INSERT. A table created only after that INSERT
    // stays in the list.
    std::vector<std::string> addedTo;
};

bool AllowedStatement(const std::string& server, ExportTableUse& use, ScriptSession& session)
{
    ExportTokens tokens(server);
    // An empty statement has nothing to refuse.
    if (tokens.AtEnd())
        return true;
    const std::string verb = tokens.Word();
    if (verb == "SET") {
        ScriptLexer assignments(server);
        // Steps the lexer forward once before the session reads the assignments.
        assignments.Next();
        return session.Set(assignments, true);
    }
    session.Touch(server);
    // What the dump writes names no other database, nor reads one
    // ("INSERT INTO t SELECT * FROM other.t").
    if ((verb == "INSERT" || verb == "CREATE") && !ScriptQualifiers(server).empty())
        return false;
    // Only the form with IF EXISTS passes. "DROP TABLE IF EXISTS a, b" goes round the loop twice;
    // a further word such as CASCADE fails the end test.
    if (verb == "DROP") {
        if (!tokens.Expect("TABLE") || !tokens.Expect("IF") || !tokens.Expect("EXISTS"))
            return false;
        do {
            if (!tokens.TableName())
                return false;
        } while (tokens.Take(','));
        return tokens.AtEnd();
    }
    if (verb == "CREATE") {
        if (!tokens.Expect("TABLE") || !tokens.TableName())
            return false;
        use.made.insert(tokens.LastName());
        return true;
    }
    // Each table needs its own mode, as in "LOCK TABLES a WRITE, b READ". "READ LOCAL" is refused,
    // because LOCAL is neither a comma nor the end.
    if (verb == "LOCK") {
        if (!tokens.Expect("TABLES"))
            return false;
        do {
            if (!tokens.TableName())
                return false;
            const std::string mode = tokens.Word();
            if (mode != "WRITE" && mode != "READ")
                return false;
        } while (tokens.Take(','));
        return tokens.AtEnd();
    }
    if (verb == "UNLOCK")
        return tokens.Expect("TABLES") && tokens.AtEnd();
    // Switching a table's keys off and on is the one change allowed; adding or dropping a column
    // is refused here.
    if (verb == "ALTER") {
        if (!tokens.Expect("TABLE") || !tokens.TableName())
            return false;
        const std::string action = tokens.Word();
        return (action == "DISABLE" || action == "ENABLE") && tokens.Expect("KEYS") && tokens.AtEnd();
    }
    if (verb == "INSERT") {
        // INTO must follow directly, so "INSERT IGNORE INTO t" is refused.
        if (!tokens.Expect("INTO") || !tokens.TableName())
            return false;
        const std::string& table = tokens.LastName();
        if (!use.made.count(table) &&
            std::find(use.addedTo.begin(), use.addedTo.end(), table) == use.addedTo.end())
            use.addedTo.push_back(table);
        return true;
    }
    // Verbs not handled above are refused, so a new kind of statement needs its own branch.
    return false;
}

}  // namespace

bool IsExportScript(std::string_view script, bool gbk, std::string& refused, std::vector<std::string>* addedTo)
{
    ExportTableUse use;
    // Captures use by reference, so what one statement records is there for the next.
    const auto allowed = [&use](const std::string& server, ScriptSession& session) {
        return AllowedStatement(server, use, session);
    };
    if (!ScriptAllows(script, gbk, allowed, refused))
        return false;
    // Filled only for an accepted script; after a refusal the caller's list is unchanged.
    if (addedTo)
        *addedTo = use.addedTo;
    return true;
}

bool CheckExportFile(const std::string& path, bool gbk, std::string& error, std::vector<std::string>* addedTo)
{
    std::string bytes, refused;
    // A file that cannot be read fails with the reader's own message, a refused one with the
    // statement's text below.
    if (!ScriptFileBytes(path, bytes, error))
        return false;
    if (IsExportScript(bytes, gbk, refused, addedTo))
        return true;
    error = Format("数据文件含有不允许的语句：%s", refused.c_str());
    return false;
}

}  // namespace Tessilon
