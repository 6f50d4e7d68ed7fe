#pragma once

// Where the query templates of a task live and what their settings mean.
// A template is a table book "<name>.template" in the template root or in
// a group folder directly under it; its book parameters carry the settings.

#include <string>
#include <vector>

#include "query/QueryExport.h"

class Properties;

namespace QueryTemplateFormat {

inline constexpr const char* KEY_QUERY_KIND = "QueryKind";
inline constexpr const char* KEY_CONDITION = "Condition";
inline constexpr const char* KEY_CONDITIONS = "Conditions";
inline constexpr const char* CONDITIONS_SEPARATOR = "||";
inline constexpr const char* TEMPLATE_EXT = ".template";
inline constexpr const char* RESULT_EXT = ".table";

// Query kinds, as "QueryKind" stores them.
enum QueryKind { KIND_ANALYSIS = 1, KIND_HORIZONTAL = 2, KIND_VERTICAL = 3, KIND_MULTIDIMENSIONAL = 4 };

// "分析表", "横向过录表", "纵向过录表", "多维分析"; empty for another number.
QUERY_API std::string KindName(int kind);

// The task folder: the task file's path up to its last "/".
QUERY_API std::string TaskFolder(const std::string& taskFile);
// Task folder + "/查询/".
QUERY_API std::string QueryFolder(const std::string& taskFile);
// Task folder + "/查询/模板/", with its trailing "/".
QUERY_API std::string TemplateRoot(const std::string& taskFile);
// Task folder + "/查询/结果": offered when a result is saved.
QUERY_API std::string ResultFolder(const std::string& taskFile);

// Creates the query folder and the template root when they are missing (an
// existing folder is no error); root receives the template root. False when
// either cannot be made.
QUERY_API bool MakeTemplateRoot(const std::string& taskFile, std::string& root);

// "新建组" and the first number from 1 whose folder under the root does not
// exist yet.
QUERY_API std::string NewGroupName(const std::string& root);

// The kind stored under "QueryKind": absent gives absentKind (1 where a run
// reads it, -1 where the design counts heading lines). A text that is no
// whole decimal number of int range ("abc", "99999999999") gives 0, which no
// compiler accepts, so a damaged template never runs as another kind.
QUERY_API int GetQueryKind(const Properties& settings, int absentKind);

// "Conditions": the listed conditions joined by "||".
QUERY_API std::vector<std::string> SplitConditions(const std::string& text);
QUERY_API std::string JoinConditions(const std::vector<std::string>& conditions);

} // namespace QueryTemplateFormat
