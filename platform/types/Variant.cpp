/*
 * Converts the stored value by switching on m_type, which must match the alternative held in
 * m_value, because std::get throws on a mismatch. Empty and Null fall to the default branches and
 * give false, zero or an empty text. A date shares the double alternative and converts like a
 * plain number.
 */
#include "platform/types/Variant.h"

#include <cstdio>
#include <cstdlib>

#include "platform/text/Text.h"

Variant Variant::MakeNull()
{
    Variant v;
    v.m_type = Type::Null;
    return v;
}

Variant Variant::MakeDate(double oleDate)
{
    // Building through the double constructor puts the right alternative in m_value; the tag alone
    // then tells a date from a number.
    Variant v(oleDate);
    v.m_type = Type::Date;
    return v;
}

bool Variant::ToBool() const
{
    switch (m_type) {
    case Type::Bool: return std::get<bool>(m_value);
    case Type::Int: return std::get<std::int64_t>(m_value) != 0;
    case Type::Double:
    case Type::Date: return std::get<double>(m_value) != 0.0;
    case Type::String: {
        const auto& s = std::get<std::string>(m_value);
        // strtod reads the longest numeric prefix, so "0.5x" is true while "yes" and "0" are
        // false.
        return Text::EqualsNoCase(Text::Trim(s), "true") || std::strtod(s.c_str(), nullptr) != 0.0;
    }
    default: return false;
    }
}

std::int64_t Variant::ToInt() const
{
    switch (m_type) {
    case Type::Bool: return std::get<bool>(m_value) ? 1 : 0;
    case Type::Int: return std::get<std::int64_t>(m_value);
    case Type::Double:
    case Type::Date: return static_cast<std::int64_t>(std::get<double>(m_value));
    // Stops at the first character that is no digit, so "12.7" gives 12 and a text without a
    // leading number gives 0.
    case Type::String: return std::strtoll(std::get<std::string>(m_value).c_str(), nullptr, 10);
    default: return 0;
    }
}

double Variant::ToDouble() const
{
    switch (m_type) {
    case Type::Bool: return std::get<bool>(m_value) ? 1.0 : 0.0;
    case Type::Int: return static_cast<double>(std::get<std::int64_t>(m_value));
    case Type::Double:
    case Type::Date: return std::get<double>(m_value);
    case Type::String: return std::strtod(std::get<std::string>(m_value).c_str(), nullptr);
    default: return 0.0;
    }
}

std::string Variant::ToString() const
{
    char buf[64];
    switch (m_type) {
    case Type::Bool: return std::get<bool>(m_value) ? "true" : "false";
    case Type::Int:
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(std::get<std::int64_t>(m_value)));
        return buf;
    case Type::Double:
    case Type::Date:
        // Fifteen significant digits hide binary noise, so 0.1 + 0.2 prints as 0.3, but reading
        // the text back may not restore the same double.
        std::snprintf(buf, sizeof buf, "%.15g", std::get<double>(m_value));
        return buf;
    case Type::String: return std::get<std::string>(m_value);
    default: return {};
    }
}
