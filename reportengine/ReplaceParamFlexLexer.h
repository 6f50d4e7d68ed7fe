#pragma once

// The scanner behind ReportUtil::ReplaceParam. At each position the longest
// of two rules wins:
//   placeholder  "${", blanks, a name, blanks, "}"   the name's value written
//   other        any single byte                     copied
// Blanks are spaces and tabs; a name is a letter A-Z, a-z or "_" followed by
// letters, digits and underscores. So "$${x}" keeps its first "$", and "${}",
// "${a b}", "${1a}", "${a.b}", "${a" and names in Chinese are copied as
// written. A value is written once and never scanned again.

#include <functional>
#include <string>
#include <string_view>

class ReplaceParamFlexLexer {
public:
    // Gives the text to write for a placeholder's name.
    using Lookup = std::function<std::string(std::string_view name)>;

    // Appends the scanned text to out.
    static void Scan(std::string_view in, const Lookup& lookup, std::string& out);
};
