#pragma once

// Reading a script the client is to run as the server will read it, so
// that a check of its statements sees the statements the server runs.
// The client hands the server its text statement by statement (several at
// once when it splits less), and the server splits and reads that text by
// its own rules: quotes, backquotes and comments, a backslash that escapes
// inside a quoted text, and the client character set, whose two-byte
// characters (GBK) may end in a byte that is "\" or "`". Two session
// settings change those rules: sql_mode (NO_BACKSLASH_ESCAPES, ANSI_QUOTES
// and the modes holding it) and the client character set. The client runs
// with a fixed sql_mode (MysqlClientModeOption), and ScriptSession follows
// the script's SET statements: a change that would make the server read
// the script otherwise than this reader refuses the script.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Tessilon {

// How the server takes the bytes of a statement apart: every ASCII byte is
// a character of its own (utf8, latin1, binary), or a GBK lead byte and a
// byte after it in GBK's range are one character.
enum class ScriptCharset { Single, Gbk };

// One statement: what the server sees of it (plain comments dropped, the
// content of conditional comments kept) and its text as written, both as
// UTF-8.
struct ScriptStatement {
    std::string server;
    std::string written;
};

// Splits a script at every ";" outside quotes and plain comments.
class ScriptReader {
public:
    explicit ScriptReader(std::string_view bytes) : m_text(bytes) {}
    enum class Result { Statement, End, Refused };
    // The next statement, read in charset (the one in force when it
    // starts). Refused at a backslash outside a quoted text or a plain
    // comment (a command of the client), with the text up to it in
    // statement.written.
    Result Next(ScriptCharset charset, ScriptStatement& statement);

private:
    std::string_view m_text;
    std::size_t m_at = 0;
    bool m_bConditional = false;  // inside "/*!NNNNN ... */"
    bool m_bEnd = false;
};

// One token of a statement's server text.
struct ScriptToken {
    enum class Kind { End, Word, Name, Text, Symbol };
    Kind kind = Kind::End;
    // A word as written, a backquoted name or a quoted text without its
    // quotes, or the symbol's character.
    std::string text;
    bool Is(char symbol) const { return kind == Kind::Symbol && text.size() == 1 && text[0] == symbol; }
    // A word equal to upper, letters compared without case.
    bool IsWord(const char* upper) const;
};

class ScriptLexer {
public:
    explicit ScriptLexer(const std::string& text) : m_text(text) {}
    ScriptToken Next();
    ScriptToken Peek();

private:
    const std::string& m_text;
    std::size_t m_at = 0;
};

// The first part of each database-qualified name of the statement ("db"
// of "db.t" and of "db.t.c"), backquotes removed; a number ("12.50") is
// none.
std::vector<std::string> ScriptQualifiers(const std::string& server);

// The session settings that a script changes on its way, as far as they
// decide how the server reads the statements after.
class ScriptSession {
public:
    explicit ScriptSession(ScriptCharset charset) : m_charset(charset) {}
    ScriptCharset Charset() const { return m_charset; }
    // Checks and follows a SET statement, tokens after its "SET". With
    // dumpOnly only the variables and plain values that the dump tool
    // writes pass; otherwise every SET passes that leaves sql_mode and the
    // client character set as this reader can follow them.
    bool Set(ScriptLexer& tokens, bool dumpOnly);
    // Forgets what the user variables named in any other statement held:
    // it may assign them ("SELECT @v := ...").
    void Touch(const std::string& server);

private:
    bool Assign(ScriptLexer& tokens, bool dumpOnly);
    bool TakeCharset(const ScriptToken& value);
    // What a user variable was last set to: a session variable (lower
    // case) and, for the client character set, its value then.
    struct Saved {
        std::string variable;
        ScriptCharset charset = ScriptCharset::Single;
    };
    ScriptCharset m_charset;
    std::map<std::string, Saved> m_saved;
};

// The first 60 characters of the trimmed text.
std::string ScriptStatementHead(const std::string& written);

// Reads every statement of the script in the character set in force as
// the session follows it, and asks allowed about its server text; false
// at the first it refuses (or at a command of the client) with that
// statement's first 60 characters in refused.
bool ScriptAllows(std::string_view script, bool gbk,
                  const std::function<bool(const std::string& server, ScriptSession& session)>& allowed,
                  std::string& refused);
// The bytes of a script file; false with "文件不能打开：%s" in error.
bool ScriptFileBytes(const std::string& path, std::string& bytes, std::string& error);

}  // namespace Tessilon
