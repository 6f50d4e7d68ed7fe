/*
 * Trims and parses short texts for the plug-ins. Blanks and formula labels are handled by regular
 * expressions that must match the whole text, each compiled once on first use; numbers and row
 * keys are handled by plain string steps.
 */
#include "plugins/template/TextUtil.h"

#include <cstdlib>
#include <locale>

#include <boost/regex.hpp>

#include "platform/text/Format.h"

namespace ZvTemplate {
namespace {

boost::regex ClassicRegex(const char* pattern)
{
    boost::regex re;
    // The locale must be set before the pattern, because imbue discards an expression already
    // assigned.
    re.imbue(std::locale::classic());
    re.assign(pattern, boost::regex::perl);
    return re;
}

// The captured group of a whole-text match; empty without a match.
bool MatchGroup(const boost::regex& re, const std::string& text, std::string& group)
{
    boost::smatch match;
    if (!boost::regex_match(text, match, re))
        return false;
    group = match[1].str();
    return true;
}

}  // namespace

std::string TrimText(const std::string& text)
{
    static const boost::regex leading = ClassicRegex("[\\s]*([^\\s].*)");
    static const boost::regex trailing = ClassicRegex("(.*[^\\s])[\\s]*");
    std::string step;
    std::string result;
    // The trailing pattern works on what the leading one left. A text of blanks alone fails the
    // first match and gives an empty result.
    if (!MatchGroup(leading, text, step) || !MatchGroup(trailing, step, result))
        return {};
    return result;
}

std::string StripFormulaLabel(const std::string& text)
{
    static const boost::regex label = ClassicRegex("\\d+-\\d+-\\d+:\\s*(\\S.*)");
    std::string result;
    return MatchGroup(label, text, result) ? result : text;
}

std::string TrimZeroDecimals(const std::string& text)
{
    std::size_t dot = text.find('.');
    if (dot == std::string::npos)
        return text;
    std::string result = text;
    // Stopping at the dot protects zeros of the whole part: "100.00" shrinks to "100.", then to
    // "100".
    while (result.size() > dot + 1 && result.back() == '0')
        result.pop_back();
    if (result.size() == dot + 1)
        result.pop_back();
    return result;
}

std::string FormatFloatKey(int number)
{
    // The first pass only builds the format "%09d"; the second applies it to the number.
    std::string format = Format("%%0%dd", 9);
    return Format(format.c_str(), number);
}

int ParseRowKey(const std::string& suffix, int& fixedRow, int& floatRow)
{
    // For example "001000000012" gives fixed row 1 and float row 12; a suffix of 9 characters or
    // fewer is read whole for the float row.
    fixedRow = std::atoi(suffix.substr(0, 3).c_str());
    floatRow = std::atoi(suffix.size() > 9 ? suffix.substr(suffix.size() - 9).c_str() : suffix.c_str());
    int result = 1;
    if (fixedRow < 1 || fixedRow > 9999) {
        fixedRow = -1;
        result = 0;
    }
    if (floatRow < 0) {
        floatRow = -1;
        result = 0;
    }
    return result;
}

}  // namespace ZvTemplate
