#include "asset/commonlib/maintenance/ExportStatements.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "platform/text/Format.h"
#include "platform/text/Text.h"

namespace Tessilon {

namespace {

constexpr std::string_view kSandboxLine = "/*M!999999\\- enable the sandbox mode */";

// One statement: what the server sees of it (plain comments dropped, the
// content of conditional comments kept) and its text as written.
struct ExportStatement {
    std::string server;
    std::string written;
};

// Splits the script at every ";" outside quotes and plain comments; false
// at a backslash outside a quoted text or a plain comment (a client
// command).
bool SplitExportStatements(std::string_view text, std::vector<ExportStatement>& statements, std::string& refused)
{
    ExportStatement current;
    bool conditional = false;
    std::size_t at = 0;
    auto flush = [&] {
        statements.push_back(std::move(current));
        current = ExportStatement();
    };
    while (at < text.size()) {
        const char c = text[at];
        const std::string_view rest = text.substr(at);
        if (c == '\'' || c == '"' || c == '`') {
            std::size_t end = at + 1;
            while (end < text.size()) {
                if (text[end] == '\\' && c != '`') {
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
            current.server.append(text.substr(at, end - at));
            current.written.append(text.substr(at, end - at));
            at = end;
        } else if (c == '#' || (rest.substr(0, 2) == "--" && (rest.size() == 2 || std::isspace(static_cast<unsigned char>(rest[2]))))) {
            const std::size_t end = text.find('\n', at);
            const std::size_t stop = end == std::string_view::npos ? text.size() : end;
            current.written.append(text.substr(at, stop - at));
            current.server += ' ';
            at = stop;
        } else if (rest.substr(0, kSandboxLine.size()) == kSandboxLine) {
            current.server += ' ';
            at += kSandboxLine.size();
        } else if (rest.substr(0, 2) == "/*") {
            std::size_t open = 2;
            if (rest.substr(0, 4) == "/*M!")
                open = 4;
            else if (rest.substr(0, 3) == "/*!")
                open = 3;
            if (open > 2) {
                while (open < rest.size() && std::isdigit(static_cast<unsigned char>(rest[open])))
                    ++open;
                conditional = true;
                current.written.append(rest.substr(0, open));
                current.server += ' ';
                at += open;
                continue;
            }
            const std::size_t end = text.find("*/", at + 2);
            const std::size_t stop = end == std::string_view::npos ? text.size() : end + 2;
            current.written.append(text.substr(at, stop - at));
            current.server += ' ';
            at = stop;
        } else if (conditional && rest.substr(0, 2) == "*/") {
            conditional = false;
            current.written += "*/";
            current.server += ' ';
            at += 2;
        } else if (c == '\\') {
            current.written.append(text.substr(at, std::min<std::size_t>(2, text.size() - at)));
            refused = current.written;
            return false;
        } else if (c == ';') {
            current.written += ';';
            at += 1;
            flush();
        } else {
            current.server += c;
            current.written += c;
            at += 1;
        }
    }
    flush();
    return true;
}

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
    bool Expect(const char* word) { return Word() == word; }
    // A table name without a database part; LastName() gives it unquoted.
    bool TableName()
    {
        Skip();
        m_name.clear();
        if (m_at >= m_text.size())
            return false;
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
        return Peek() != '.';
    }
    const std::string& LastName() const { return m_name; }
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
        return std::isalnum(byte) || c == '_' || c == '$' || byte >= 0x80;
    }
    const std::string& m_text;
    std::size_t m_at = 0;
    std::string m_name;
};

bool AllowedSet(ExportTokens& tokens)
{
    if (tokens.Peek() == '@') {
        const std::string_view rest = tokens.Rest();
        std::string head;
        for (char c : rest.substr(0, 9))
            head += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return head.rfind("@@GLOBAL.", 0) != 0;
    }
    const std::string name = tokens.Word();
    static const char* const refusedNames[] = {"PASSWORD", "ROLE", "DEFAULT", "GLOBAL", "PERSIST", "PERSIST_ONLY",
                                               "STATEMENT"};
    if (name.empty())
        return false;
    for (const char* refused : refusedNames)
        if (name == refused)
            return false;
    return true;
}

// The tables a script makes, and those it inserts into without making
// them first.
struct ExportTableUse {
    std::set<std::string> made;
    std::vector<std::string> addedTo;
};

bool AllowedStatement(const std::string& server, ExportTableUse& use)
{
    ExportTokens tokens(server);
    if (tokens.AtEnd())
        return true;
    const std::string verb = tokens.Word();
    if (verb == "SET")
        return AllowedSet(tokens);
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
    if (verb == "ALTER") {
        if (!tokens.Expect("TABLE") || !tokens.TableName())
            return false;
        const std::string action = tokens.Word();
        return (action == "DISABLE" || action == "ENABLE") && tokens.Expect("KEYS") && tokens.AtEnd();
    }
    if (verb == "INSERT") {
        if (!tokens.Expect("INTO") || !tokens.TableName())
            return false;
        const std::string& table = tokens.LastName();
        if (!use.made.count(table) &&
            std::find(use.addedTo.begin(), use.addedTo.end(), table) == use.addedTo.end())
            use.addedTo.push_back(table);
        return true;
    }
    return false;
}

// The first 60 characters of the trimmed text.
std::string ExportStatementHead(const std::string& written)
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

}  // namespace

bool IsExportScript(std::string_view script, std::string& refused, std::vector<std::string>* addedTo)
{
    ExportTableUse use;
    std::vector<ExportStatement> statements;
    std::string written;
    if (!SplitExportStatements(script, statements, written)) {
        refused = ExportStatementHead(written);
        return false;
    }
    for (const ExportStatement& statement : statements) {
        if (!AllowedStatement(statement.server, use)) {
            refused = ExportStatementHead(statement.written);
            return false;
        }
    }
    if (addedTo)
        *addedTo = use.addedTo;
    return true;
}

bool CheckExportFile(const std::string& path, bool gbk, std::string& error, std::vector<std::string>* addedTo)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = Format("文件不能打开：%s", path.c_str());
        return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A GBK trail byte may be 0x5C or 0x60, which the scan would take for a
    // backslash or a backquote; the UTF-8 form has the same statements.
    const std::string text = gbk ? Text::GbkToUtf8(bytes) : bytes;
    std::string refused;
    if (IsExportScript(text, refused, addedTo))
        return true;
    error = Format("数据文件含有不允许的语句：%s", refused.c_str());
    return false;
}

}  // namespace Tessilon
