/*
 * Builds the text of a query run: one function adds the where clause to a template's SQL, the
 * other checks and tidies the unit list.
 */
#include "asset/query/QueryStatement.h"

#include "platform/text/Text.h"

namespace Kestrune {

std::string ComposeQueryStatement(const std::string& sql, const std::string& condition, const std::string& fixed)
{
    std::string statement = sql;
    if (!condition.empty())
        statement += " where (" + condition + ")";
    // The first filter present opens the where clause: with an empty condition, fixed "D" gives "S
    // where (D)".
    if (!fixed.empty())
        statement += (condition.empty() ? " where (" : " and (") + fixed + ")";
    return statement;
}

bool NormaliseUnitList(const std::string& units, std::string& out)
{
    out.clear();
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t at = 0;
    while (at < units.size() && blank(units[at]))
        ++at;
    if (at == units.size())
        return true;
    while (true) {
        while (at < units.size() && blank(units[at]))
            ++at;
        const std::size_t start = at;
        if (at < units.size() && units[at] == '-')
            ++at;
        while (at < units.size() && Text::IsAsciiDigit(units[at]))
            ++at;
        // No digit was read: "1,,2", "1," and "-" all fail here. The output then holds a partial
        // list, of use only on true.
        if (at == start || (at == start + 1 && units[start] == '-'))
            return false;
        out.append(units, start, at - start);
        while (at < units.size() && blank(units[at]))
            ++at;
        if (at == units.size())
            return true;
        if (units[at] != ',')
            return false;
        out += ',';
        ++at;
    }
}

}  // namespace Kestrune
