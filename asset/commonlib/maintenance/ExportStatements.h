#pragma once

// The statements that a data file offered to the import may hold: what the
// dump tool writes for the tables of an export, and nothing else. A file
// comes from another installation, and the client would otherwise run
// whatever it holds with the account of this one.

#include <string>
#include <string_view>
#include <vector>

#include "asset/commonlib/TessilonExport.h"

namespace Tessilon {

// True when every statement of the script is allowed: comments, the dump
// tool's sandbox line, conditional comments holding an allowed statement,
// SET of the variables that the dump tool sets, to plain values (sql_mode
// and the client character set only to values that leave quotes and
// backslashes as this check reads them), DROP TABLE IF EXISTS, CREATE
// TABLE, LOCK TABLES, UNLOCK TABLES, ALTER TABLE ... DISABLE KEYS /
// ENABLE KEYS and INSERT INTO, each naming tables without a database part
// and reading no other database. The script is read in GBK (gbk) or a
// character set whose ASCII bytes are characters of their own, as the
// client is started. Otherwise false with the first refused statement's
// first 60 characters in refused. addedTo, when given, gets the tables the
// script inserts into without creating them first.
TESSILON_API bool IsExportScript(std::string_view script, bool gbk, std::string& refused,
                                 std::vector<std::string>* addedTo = nullptr);

// IsExportScript over a file of GBK text; false with the message
// "数据文件含有不允许的语句：%s" (or "文件不能打开：%s") in error.
TESSILON_API bool CheckExportFile(const std::string& path, bool gbk, std::string& error,
                                  std::vector<std::string>* addedTo = nullptr);

}  // namespace Tessilon
