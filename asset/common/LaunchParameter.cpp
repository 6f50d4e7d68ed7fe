/*
 * Picks the launch parameter out of the argument list, checks it and turns its date into numbers.
 * Find supplies the text Parse takes, and EngineDate formats the year, month and day that Parse
 * stored. Parse does its checks in locals before it writes a field, so a Missing or Invalid result
 * leaves the object as it was.
 */
#include "asset/common/LaunchParameter.h"

#include <climits>
#include <cstdio>

namespace {

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// atoi without its overflow: out-of-range numbers saturate, which no module
// row matches.
int LeadingNumber(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Checked after each digit, the value never passes INT_MAX * 10 + 9, which long long holds.
    // "-2147483648" also takes the early return and still gives its exact value, INT_MIN.
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

}  // namespace

std::string CLaunchParameter::Find(const std::vector<std::string>& arguments)
{
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.empty() || argument[0] == '/' || argument[0] == '-')
            continue;
        return argument;
    }
    return {};
}

CLaunchParameter::Result CLaunchParameter::Parse(const std::string& parameter)
{
    if (parameter.empty())
        return Result::Missing;
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= parameter.size()) {
        std::size_t end = parameter.find('\\', start);
        if (end == std::string::npos)
            end = parameter.size();
        if (end > start) {
            std::string piece = parameter.substr(start, end - start);
            pieces.push_back(piece == "NULL" ? std::string() : piece);
            if (pieces.size() > 4)
                return Result::Invalid;
        }
        start = end + 1;
    }
    if (pieces.size() != 4)
        return Result::Invalid;

    const std::string& when = pieces[2];
    if (when.size() != 8)
        return Result::Invalid;
    // With eight digits assured, the std::stoi calls below can neither throw nor overflow.
    for (char c : when)
        if (c < '0' || c > '9')
            return Result::Invalid;
    const int y = std::stoi(when.substr(0, 4));
    const int m = std::stoi(when.substr(4, 2));
    const int d = std::stoi(when.substr(6, 2));
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || m < 1 || m > 12 || d < 1)
        return Result::Invalid;
    // February 1900 ends on the 28th, February 2000 on the 29th.
    const int last = kDays[m - 1] + (m == 2 && IsLeapYear(y) ? 1 : 0);
    if (d > last)
        return Result::Invalid;

    user = pieces[0];
    password = pieces[1];
    date = when;
    year = y;
    month = m;
    day = d;
    module = LeadingNumber(pieces[3]);
    return Result::Ok;
}

std::string CLaunchParameter::EngineDate() const
{
    // Parse admits years up to 9999, so the text is ten characters and a NUL.
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}
