#pragma once

// The scripts that a restore or an initialisation loads into its stage
// (StagedLoad): the client runs them in the stage's database, so a
// statement that turns to another database would take effect there at
// once, past the stage, and stay when a later statement fails. Such a
// script is refused before anything runs. The backups of this system name
// no database and pass.

#include <string>
#include <string_view>
#include <vector>

#include "asset/commonlib/TessilonExport.h"

namespace Tessilon {

// True unless a statement leaves the database the client runs in: USE
// (and the client's own "use", "connect", "source", "delimiter" and
// "charset", or any command of the client after a backslash), a statement
// on a database (CREATE, ALTER or DROP DATABASE / SCHEMA), a name whose
// database part is one of databases (letters compared without case), a
// statement prepared from a text (PREPARE, EXECUTE), or a SET that would
// make the server read the statements after otherwise than this check
// (ScriptStatements.h). The script is read in GBK (gbk) or a character set
// whose ASCII bytes are characters of their own, as the client is
// started. Otherwise false with the first refused statement's first 60
// characters in refused.
TESSILON_API bool IsStageScript(std::string_view script, bool gbk, const std::vector<std::string>& databases,
                                std::string& refused);

// IsStageScript over a file; false with the message "脚本含有不允许的语句：%s"
// (or "文件不能打开：%s") in error.
TESSILON_API bool CheckStageScriptFile(const std::string& path, bool gbk, const std::vector<std::string>& databases,
                                       std::string& error);

}  // namespace Tessilon
