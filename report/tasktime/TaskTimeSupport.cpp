#include "report/tasktime/TaskTimeSupport.h"

#include <cmath>
#include <ctime>

#include "platform/types/DateTime.h"

namespace TaskTimeSupport {

int LeadingNumber(std::string_view text)
{
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        // String forms carry at most four digits per field; saturate rather
        // than overflow on a long run of digits.
        if (value > 100000000)
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string_view Part(std::string_view text, std::size_t offset, std::size_t length)
{
    if (offset >= text.size())
        return {};
    return text.substr(offset, length);
}

bool DateFields(const COleDateTime& date, int& year, int& month, int& day)
{
    // Years 100 to 9999, the span of OLE dates.
    constexpr double kFirst = -657434.0;
    constexpr double kLast = 2958466.0;
    if (date.GetStatus() != COleDateTime::valid || !std::isfinite(date.m_dt) || date.m_dt < kFirst ||
        date.m_dt >= kLast)
        return false;
    year = date.GetYear();
    month = date.GetMonth();
    day = date.GetDay();
    return true;
}

void LocalDateBefore(int days, int& year, int& month, int& day)
{
    std::time_t t = std::time(nullptr) - static_cast<std::time_t>(days) * 86400;
    std::tm tm{};
    localtime_r(&t, &tm);
    year = tm.tm_year + 1900;
    month = tm.tm_mon + 1;
    day = tm.tm_mday;
}

}  // namespace TaskTimeSupport
