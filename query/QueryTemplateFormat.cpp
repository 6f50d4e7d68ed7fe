/*
 * Derives the folders of a task's query templates and results from the path of its task file, and
 * turns two template settings, the query kind and the condition list, into values and back. The
 * folder functions build on one another by joining strings, so a changed query folder moves
 * templates and results together. The disk is touched in two places: where the template root is
 * created and where a free group name is looked for.
 */
#include "query/QueryTemplateFormat.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "table/Properties.h"

namespace QueryTemplateFormat {

std::string KindName(int kind)
{
    switch (kind) {
    case KIND_ANALYSIS:
        return "分析表";
    case KIND_HORIZONTAL:
        return "横向过录表";
    case KIND_VERTICAL:
        return "纵向过录表";
    case KIND_MULTIDIMENSIONAL:
        return "多维分析";
    default:
        return "";
    }
}

std::string TaskFolder(const std::string& taskFile)
{
    const std::size_t slash = taskFile.rfind('/');
    return slash == std::string::npos ? std::string() : taskFile.substr(0, slash);
}

std::string QueryFolder(const std::string& taskFile)
{
    return TaskFolder(taskFile) + "/查询/";
}

std::string TemplateRoot(const std::string& taskFile)
{
    return QueryFolder(taskFile) + "模板/";
}

std::string ResultFolder(const std::string& taskFile)
{
    return QueryFolder(taskFile) + "结果";
}

bool MakeTemplateRoot(const std::string& taskFile, std::string& root)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // The query folder comes first because create_directory makes one level and fails when the
    // parent is missing.
    for (const std::string& folder : {QueryFolder(taskFile), TemplateRoot(taskFile)}) {
        fs::create_directory(fs::path(folder), error);
        // A folder that is already there sets no error; the second test refuses a path that exists
        // but is no folder.
        if (error || !fs::is_directory(fs::path(folder), error))
            return false;
    }
    root = TemplateRoot(taskFile);
    return true;
}

std::string NewGroupName(const std::string& root)
{
    std::error_code error;
    for (int n = 1;; ++n) {
        const std::string name = "新建组" + std::to_string(n);
        // exists gives false on an error too, so a folder that cannot be looked up ends the loop
        // with the current name.
        if (!std::filesystem::exists(std::filesystem::path(root + name), error))
            return name;
    }
}

int GetQueryKind(const Properties& settings, int absentKind)
{
    if (!settings.Contains(KEY_QUERY_KIND))
        return absentKind;
    const std::string text = settings.GetString(KEY_QUERY_KIND, "");
    int kind = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, kind);
    // from_chars stops at the first character that is no digit, so "12a" leaves at on the "a" and
    // gives 0, although kind already holds 12.
    if (text.empty() || error != std::errc() || at != end)
        return 0;
    return kind;
}

std::vector<std::string> SplitConditions(const std::string& text)
{
    std::vector<std::string> conditions;
    if (text.empty())
        return conditions;
    const std::string separator = CONDITIONS_SEPARATOR;
    std::size_t start = 0;
    // "a||b||" gives "a", "b" and an empty last condition; the piece after the last separator is
    // added behind the loop.
    for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        conditions.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    conditions.push_back(text.substr(start));
    return conditions;
}

std::string JoinConditions(const std::vector<std::string>& conditions)
{
    std::string text;
    // Nothing is escaped, so a condition must not itself contain "||" if SplitConditions is to
    // give the same list back.
    for (std::size_t i = 0; i < conditions.size(); ++i)
        text += (i ? CONDITIONS_SEPARATOR : "") + conditions[i];
    return text;
}

} // namespace QueryTemplateFormat
