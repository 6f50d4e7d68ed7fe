/*
 * Decides statement by statement whether a script may run in a stage. CheckStageScriptFile reads
 * the bytes, IsStageScript gives ScriptAllows a callback bound to the database list, and that
 * callback judges the server text of one statement at a time. The session passed along carries the
 * effect of earlier SET statements, so the statements have to be judged in script order.
 */
#include "asset/commonlib/maintenance/StageScript.h"

#include <strings.h>

#include "asset/commonlib/maintenance/ScriptStatements.h"
#include "platform/text/Format.h"

namespace Tessilon {

namespace {

bool StageStatementAllowed(const std::string& server, ScriptSession& session,
                           const std::vector<std::string>& databases)
{
    ScriptLexer tokens(server);
    const ScriptToken verb = tokens.Next();
    // Nothing is left of a statement that held only blanks or plain comments, so it passes.
    if (verb.kind == ScriptToken::Kind::End)
        return true;
    if (verb.IsWord("SET"))
        return session.Set(tokens, false);
    // Comes before the refusals, so a later SET cannot rely on a saved value that this statement
    // may have reassigned.
    session.Touch(server);
    // The client takes these words at the start of a statement as its own
    // commands; PREPARE and EXECUTE run a text that no check reads.
    for (const char* left : {"USE", "CONNECT", "SOURCE", "DELIMITER", "CHARSET", "PREPARE", "EXECUTE"})
        if (verb.IsWord(left))
            return false;
    if (verb.IsWord("CREATE") || verb.IsWord("ALTER") || verb.IsWord("DROP")) {
        ScriptToken object = tokens.Next();
        // The second word is taken only after OR: in "CREATE OR REPLACE DATABASE x" the object
        // becomes DATABASE, in "CREATE TABLE t" it stays TABLE.
        if (object.IsWord("OR") && tokens.Next().IsWord("REPLACE"))
            object = tokens.Next();
        if (object.IsWord("DATABASE") || object.IsWord("SCHEMA"))
            return false;
    }
    for (const std::string& qualifier : ScriptQualifiers(server))
        for (const std::string& database : databases)
            if (::strcasecmp(qualifier.c_str(), database.c_str()) == 0)
                return false;
    return true;
}

}  // namespace

bool IsStageScript(std::string_view script, bool gbk, const std::vector<std::string>& databases, std::string& refused)
{
    const auto allowed = [&databases](const std::string& server, ScriptSession& session) {
        return StageStatementAllowed(server, session, databases);
    };
    return ScriptAllows(script, gbk, allowed, refused);
}

bool CheckStageScriptFile(const std::string& path, bool gbk, const std::vector<std::string>& databases,
                          std::string& error)
{
    std::string bytes, refused;
    if (!ScriptFileBytes(path, bytes, error))
        return false;
    if (IsStageScript(bytes, gbk, databases, refused))
        return true;
    error = Format("脚本含有不允许的语句：%s", refused.c_str());
    return false;
}

}  // namespace Tessilon
