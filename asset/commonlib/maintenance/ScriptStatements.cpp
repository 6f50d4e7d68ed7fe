#include "asset/commonlib/maintenance/ScriptStatements.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "platform/text/Format.h"
#include "platform/text/Text.h"

namespace Tessilon {

namespace {

constexpr std::string_view kScriptSandboxLine = "/*M!999999\\- enable the sandbox mode */";

// The oldest server the line runs on (MariaDB 10.11): a conditional
// comment of a later version may be passed over.
constexpr unsigned long kScriptServerVersion = 101100;

// The server takes "--" for a comment before a blank or any control
// character, not only before a blank.
bool ScriptCommentDashEnd(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F;
}

std::string ScriptLower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string ScriptUpperTrimmed(std::string_view text)
{
    std::string upper;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

bool ScriptWordByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return std::isalnum(byte) || c == '_' || c == '$' || byte >= 0x80;
}

bool ScriptAllDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return Text::IsAsciiDigit(c); });
}

// The modes that leave quotes, backslashes and comments as the reader
// takes them. NO_BACKSLASH_ESCAPES and ANSI_QUOTES change where a quoted
// text ends, and so do the modes that hold ANSI_QUOTES (ANSI, DB2, MAXDB,
// MSSQL, ORACLE, POSTGRESQL); a number or a name of no mode is refused as
// well, since it may stand for any of them.
bool ScriptModesSplitAlike(const std::string& modes)
{
    static const char* const kKept[] = {
        "REAL_AS_FLOAT",       "PIPES_AS_CONCAT",      "IGNORE_SPACE",          "IGNORE_BAD_TABLE_OPTIONS",
        "ONLY_FULL_GROUP_BY",  "NO_UNSIGNED_SUBTRACTION", "NO_DIR_IN_CREATE",   "NO_AUTO_VALUE_ON_ZERO",
        "STRICT_TRANS_TABLES", "STRICT_ALL_TABLES",    "NO_ZERO_IN_DATE",       "NO_ZERO_DATE",
        "ALLOW_INVALID_DATES", "ERROR_FOR_DIVISION_BY_ZERO", "TRADITIONAL",     "NO_AUTO_CREATE_USER",
        "HIGH_NOT_PRECEDENCE", "NO_ENGINE_SUBSTITUTION", "PAD_CHAR_TO_FULL_LENGTH", "EMPTY_STRING_IS_NULL",
        "SIMULTANEOUS_ASSIGNMENT", "TIME_ROUND_FRACTIONAL", "NO_KEY_OPTIONS",   "NO_TABLE_OPTIONS",
        "NO_FIELD_OPTIONS",    "MYSQL323",             "MYSQL40",
    };
    if (modes.find('\\') != std::string::npos)
        return false;
    const std::string upper = ScriptUpperTrimmed(modes);
    std::size_t start = 0;
    while (start <= upper.size()) {
        const std::size_t comma = std::min(upper.find(',', start), upper.size());
        const std::string mode = upper.substr(start, comma - start);
        if (!mode.empty() && std::none_of(std::begin(kKept), std::end(kKept), [&](const char* kept) { return mode == kept; }))
            return false;
        start = comma + 1;
    }
    return true;
}

// The variables that the dump tool sets, besides the client character set
// and sql_mode.
bool ScriptDumpVariable(const std::string& name)
{
    static const char* const kDumped[] = {"character_set_results", "collation_connection", "time_zone",
                                          "unique_checks", "foreign_key_checks", "sql_notes", "note_verbosity"};
    return std::any_of(std::begin(kDumped), std::end(kDumped), [&](const char* dumped) { return name == dumped; });
}

}  // namespace

ScriptReader::Result ScriptReader::Next(ScriptCharset charset, ScriptStatement& statement)
{
    if (m_bEnd)
        return Result::End;
    std::string server, written;
    // A GBK character whose second byte the scan must not take for a quote,
    // backslash or backquote of its own.
    const auto pairAt = [&](std::size_t at) {
        if (charset != ScriptCharset::Gbk || at + 1 >= m_text.size())
            return false;
        const auto lead = static_cast<unsigned char>(m_text[at]);
        const auto trail = static_cast<unsigned char>(m_text[at + 1]);
        return Text::IsGbkLeadByte(lead) && ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFE));
    };
    const auto finish = [&](Result result) {
        statement.server = charset == ScriptCharset::Gbk ? Text::GbkToUtf8(server) : server;
        statement.written = charset == ScriptCharset::Gbk ? Text::GbkToUtf8(written) : written;
        return result;
    };
    const std::string_view text = m_text;
    while (m_at < text.size()) {
        const char c = text[m_at];
        const std::string_view rest = text.substr(m_at);
        if (pairAt(m_at)) {
            server.append(rest.substr(0, 2));
            written.append(rest.substr(0, 2));
            m_at += 2;
        } else if (c == '\'' || c == '"' || c == '`') {
            std::size_t end = m_at + 1;
            while (end < text.size()) {
                if (pairAt(end) || (text[end] == '\\' && c != '`')) {
                    end += 2;
                    continue;
                }
                if (text[end] == c) {
                    if (end + 1 < text.size() && text[end + 1] == c) {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            end = std::min(end + 1, text.size());
            server.append(text.substr(m_at, end - m_at));
            written.append(text.substr(m_at, end - m_at));
            m_at = end;
        } else if (c == '#' || (rest.substr(0, 2) == "--" && (rest.size() == 2 || ScriptCommentDashEnd(rest[2])))) {
            const std::size_t end = text.find('\n', m_at);
            const std::size_t stop = end == std::string_view::npos ? text.size() : end;
            written.append(text.substr(m_at, stop - m_at));
            server += ' ';
            m_at = stop;
        } else if (rest.substr(0, kScriptSandboxLine.size()) == kScriptSandboxLine) {
            server += ' ';
            m_at += kScriptSandboxLine.size();
        } else if (rest.substr(0, 2) == "/*") {
            std::size_t open = 2;
            if (rest.substr(0, 4) == "/*M!")
                open = 4;
            else if (rest.substr(0, 3) == "/*!")
                open = 3;
            if (open > 2) {
                const std::size_t digits = open;
                while (open < rest.size() && Text::IsAsciiDigit(rest[open]))
                    ++open;
                // A server older than the version passes over the content,
                // which the check would yet have followed.
                if (open - digits > 6 ||
                    (open > digits && std::stoul(std::string(rest.substr(digits, open - digits))) > kScriptServerVersion)) {
                    written.append(rest.substr(0, open));
                    m_bEnd = true;
                    return finish(Result::Refused);
                }
                m_bConditional = true;
                written.append(rest.substr(0, open));
                server += ' ';
                m_at += open;
                continue;
            }
            const std::size_t end = text.find("*/", m_at + 2);
            const std::size_t stop = end == std::string_view::npos ? text.size() : end + 2;
            written.append(text.substr(m_at, stop - m_at));
            server += ' ';
            m_at = stop;
        } else if (m_bConditional && rest.substr(0, 2) == "*/") {
            m_bConditional = false;
            written += "*/";
            server += ' ';
            m_at += 2;
        } else if (c == '\\') {
            written.append(text.substr(m_at, std::min<std::size_t>(2, text.size() - m_at)));
            m_bEnd = true;
            return finish(Result::Refused);
        } else if (c == ';') {
            written += ';';
            m_at += 1;
            return finish(Result::Statement);
        } else {
            server += c;
            written += c;
            m_at += 1;
        }
    }
    m_bEnd = true;
    return finish(Result::Statement);
}

bool ScriptToken::IsWord(const char* upper) const
{
    if (kind != Kind::Word || text.size() != std::char_traits<char>::length(upper))
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != upper[i])
            return false;
    return true;
}

ScriptToken ScriptLexer::Next()
{
    while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at])))
        ++m_at;
    ScriptToken token;
    if (m_at >= m_text.size())
        return token;
    const char c = m_text[m_at];
    if (c == '`' || c == '\'' || c == '"') {
        token.kind = c == '`' ? ScriptToken::Kind::Name : ScriptToken::Kind::Text;
        ++m_at;
        while (m_at < m_text.size()) {
            if (m_text[m_at] == '\\' && c != '`' && m_at + 1 < m_text.size()) {
                // Kept as written: a value with an escape is never one the
                // checks let pass as a mode or character set.
                token.text.append(m_text, m_at, 2);
                m_at += 2;
                continue;
            }
            if (m_text[m_at] == c) {
                if (m_at + 1 < m_text.size() && m_text[m_at + 1] == c) {
                    token.text += c;
                    m_at += 2;
                    continue;
                }
                ++m_at;
                break;
            }
            token.text += m_text[m_at++];
        }
        return token;
    }
    if (ScriptWordByte(c)) {
        token.kind = ScriptToken::Kind::Word;
        while (m_at < m_text.size() && ScriptWordByte(m_text[m_at]))
            token.text += m_text[m_at++];
        return token;
    }
    token.kind = ScriptToken::Kind::Symbol;
    token.text = std::string(1, c);
    ++m_at;
    return token;
}

ScriptToken ScriptLexer::Peek()
{
    const std::size_t at = m_at;
    ScriptToken token = Next();
    m_at = at;
    return token;
}

std::vector<std::string> ScriptQualifiers(const std::string& server)
{
    std::vector<std::string> qualifiers;
    ScriptLexer tokens(server);
    ScriptToken before;
    for (ScriptToken token = tokens.Next(); token.kind != ScriptToken::Kind::End; token = tokens.Next()) {
        const bool name = token.kind == ScriptToken::Kind::Name ||
                          (token.kind == ScriptToken::Kind::Word && !ScriptAllDigits(token.text));
        if (name && !before.Is('.') && !before.Is('@') && tokens.Peek().Is('.'))
            qualifiers.push_back(token.text);
        before = token;
    }
    return qualifiers;
}

bool ScriptSession::TakeCharset(const ScriptToken& value)
{
    if (value.kind == ScriptToken::Kind::Word || value.kind == ScriptToken::Kind::Text) {
        // The character sets the dump tool writes, and the one of the
        // exchange files. Others are refused: in BIG5 or SJIS, as in GBK, a
        // character may end in "\", and this reader knows only GBK's.
        const std::string name = ScriptLower(value.text);
        if (name == "gbk") {
            m_charset = ScriptCharset::Gbk;
            return true;
        }
        for (const char* single : {"utf8", "utf8mb3", "utf8mb4", "latin1", "binary"}) {
            if (name == single) {
                m_charset = ScriptCharset::Single;
                return true;
            }
        }
    }
    return false;
}

bool ScriptSession::Assign(ScriptLexer& tokens, bool dumpOnly)
{
    std::string user, variable;
    bool global = false;
    ScriptToken target = tokens.Next();
    // "@@session.x", "@@local.x", "@@x" name the session's variable x;
    // "@@global.x" is named "global.x".
    const auto systemName = [&](ScriptToken name, bool& ofGlobal) {
        std::string scope;
        if (name.kind == ScriptToken::Kind::Word && tokens.Peek().Is('.')) {
            scope = ScriptLower(name.text);
            ofGlobal = scope != "session" && scope != "local";
            tokens.Next();
            name = tokens.Next();
        }
        if (name.kind != ScriptToken::Kind::Word && name.kind != ScriptToken::Kind::Name)
            return std::string();
        return (ofGlobal ? scope + "." : std::string()) + ScriptLower(name.text);
    };
    if (target.Is('@')) {
        ScriptToken name = tokens.Next();
        if (name.Is('@')) {
            variable = systemName(tokens.Next(), global);
        } else if (name.kind != ScriptToken::Kind::Symbol && name.kind != ScriptToken::Kind::End) {
            user = ScriptLower(name.text);
        }
        if (variable.empty() && user.empty())
            return false;
    } else if (target.kind == ScriptToken::Kind::Word) {
        if (target.IsWord("SESSION") || target.IsWord("LOCAL")) {
            target = tokens.Next();
        } else if (target.IsWord("GLOBAL") || target.IsWord("PERSIST") || target.IsWord("PERSIST_ONLY")) {
            global = true;
            target = tokens.Next();
        }
        const bool characterSet = target.IsWord("CHARSET") || (target.IsWord("CHARACTER") && tokens.Peek().IsWord("SET"));
        if (target.IsWord("NAMES") || characterSet) {
            if (characterSet && target.IsWord("CHARACTER"))
                tokens.Next();
            if (global || (dumpOnly && characterSet) || !TakeCharset(tokens.Next()))
                return false;
            if (tokens.Peek().IsWord("COLLATE")) {
                tokens.Next();
                const ScriptToken collation = tokens.Next();
                if (collation.kind != ScriptToken::Kind::Word && collation.kind != ScriptToken::Kind::Text)
                    return false;
            }
            const ScriptToken after = tokens.Next();
            return after.kind == ScriptToken::Kind::End || after.Is(',');
        }
        if (target.kind != ScriptToken::Kind::Word)
            return false;
        variable = ScriptLower(target.text);
    } else {
        return false;
    }
    if (global && dumpOnly)
        return false;
    const ScriptToken op = tokens.Next();
    if (op.Is(':')) {
        if (!tokens.Next().Is('='))
            return false;
    } else if (!op.Is('=')) {
        return false;
    }

    // A plain value: a text, a word or number, a user or session variable.
    ScriptToken value = tokens.Next();
    std::string readSystem, readUser;
    bool plain = true;
    if (value.Is('@')) {
        ScriptToken name = tokens.Next();
        bool ofGlobal = false;
        if (name.Is('@'))
            readSystem = systemName(tokens.Next(), ofGlobal);
        else if (name.kind != ScriptToken::Kind::Symbol && name.kind != ScriptToken::Kind::End)
            readUser = ScriptLower(name.text);
        plain = !readSystem.empty() || !readUser.empty();
    } else if (value.Is('-') || value.Is('+')) {
        value = tokens.Next();
        plain = value.kind == ScriptToken::Kind::Word;
    } else {
        plain = value.kind == ScriptToken::Kind::Word || value.kind == ScriptToken::Kind::Text;
    }
    if (plain && value.kind == ScriptToken::Kind::Word && tokens.Peek().Is('.')) {
        tokens.Next();
        plain = tokens.Next().kind == ScriptToken::Kind::Word;
    }
    const ScriptToken after = plain ? tokens.Peek() : ScriptToken();
    plain = plain && (after.kind == ScriptToken::Kind::End || after.Is(','));

    const bool mode = variable == "sql_mode" && !global;
    const bool client = variable == "character_set_client" && !global;
    if (!plain) {
        // An expression: never what the dump writes, never a value these
        // two can be followed to; it may assign user variables on its way.
        if (dumpOnly || mode || client)
            return false;
        if (!readUser.empty())
            m_saved.erase(readUser);
        int depth = 0;
        for (ScriptToken token = value.Is('@') ? tokens.Next() : value;; token = tokens.Next()) {
            if (token.kind == ScriptToken::Kind::End)
                break;
            if (token.Is(',') && depth == 0)
                break;
            depth += token.Is('(') ? 1 : token.Is(')') ? -1 : 0;
            if (token.Is('@')) {
                const ScriptToken name = tokens.Next();
                if (!name.Is('@'))
                    m_saved.erase(ScriptLower(name.text));
            }
        }
        if (!user.empty())
            m_saved.erase(user);
        return true;
    }
    tokens.Next();  // the "," or the end

    if (!user.empty()) {
        if (readSystem.empty()) {
            m_saved.erase(user);
        } else {
            m_saved[user] = Saved{readSystem, m_charset};
        }
        return true;
    }
    const auto restored = [&](const char* from) {
        const auto saved = m_saved.find(readUser);
        return saved != m_saved.end() && saved->second.variable == from ? &saved->second : nullptr;
    };
    if (mode) {
        // A mode of its own, or what it was before (every earlier value
        // passed this test, and the client starts with a fixed one).
        if (!readUser.empty())
            return restored("sql_mode") != nullptr;
        return readSystem.empty() && ScriptModesSplitAlike(value.text);
    }
    if (client) {
        if (!readUser.empty()) {
            const Saved* saved = restored("character_set_client");
            if (saved)
                m_charset = saved->charset;
            return saved != nullptr;
        }
        return readSystem.empty() && TakeCharset(value);
    }
    return !dumpOnly || ScriptDumpVariable(variable);
}

bool ScriptSession::Set(ScriptLexer& tokens, bool dumpOnly)
{
    const ScriptToken first = tokens.Peek();
    if (!dumpOnly) {
        // Statements that set no variable of the session.
        for (const char* other : {"TRANSACTION", "PASSWORD", "ROLE", "DEFAULT"})
            if (first.IsWord(other))
                return true;
        if (first.IsWord("SESSION") || first.IsWord("GLOBAL")) {
            ScriptLexer copy = tokens;
            copy.Next();
            if (copy.Peek().IsWord("TRANSACTION"))
                return true;
        }
    }
    do {
        if (!Assign(tokens, dumpOnly))
            return false;
    } while (tokens.Peek().kind != ScriptToken::Kind::End);
    return true;
}

void ScriptSession::Touch(const std::string& server)
{
    ScriptLexer tokens(server);
    for (ScriptToken token = tokens.Next(); token.kind != ScriptToken::Kind::End; token = tokens.Next()) {
        if (!token.Is('@'))
            continue;
        const ScriptToken name = tokens.Next();
        if (name.Is('@'))
            tokens.Next();
        else
            m_saved.erase(ScriptLower(name.text));
    }
}

std::string ScriptStatementHead(const std::string& written)
{
    std::size_t start = 0;
    while (start < written.size() && std::isspace(static_cast<unsigned char>(written[start])))
        ++start;
    std::string head;
    int characters = 0;
    for (std::size_t at = start; at < written.size() && characters < 60; ++characters) {
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(written[at]);
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        head.append(written, at, length);
        at += length;
    }
    return head;
}

bool ScriptAllows(std::string_view script, bool gbk,
                  const std::function<bool(const std::string& server, ScriptSession& session)>& allowed,
                  std::string& refused)
{
    ScriptSession session(gbk ? ScriptCharset::Gbk : ScriptCharset::Single);
    ScriptReader reader(script);
    ScriptStatement statement;
    for (;;) {
        const ScriptReader::Result read = reader.Next(session.Charset(), statement);
        if (read == ScriptReader::Result::End)
            return true;
        if (read == ScriptReader::Result::Refused || !allowed(statement.server, session)) {
            refused = ScriptStatementHead(statement.written);
            return false;
        }
    }
}

bool ScriptFileBytes(const std::string& path, std::string& bytes, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = Format("文件不能打开：%s", path.c_str());
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace Tessilon
