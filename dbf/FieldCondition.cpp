#include "dbf/FieldCondition.h"

#include <cmath>
#include <cstring>

#include "dbf/FieldCodec.h"
#include "platform/text/Text.h"

DBF_NAMESPACE_BEGIN

namespace {

constexpr double kEpsilon = 0.00001;

bool Near(double x, double a) { return std::fabs(x - a) <= kEpsilon; }

// Case-insensitive order of two UTF-8 texts, on their GBK bytes.
int CompareNoCase(const std::string& a, const std::string& b)
{
    std::string ga = Text::GbkUpper(Text::Utf8ToGbk(a));
    std::string gb = Text::GbkUpper(Text::Utf8ToGbk(b));
    int c = ga.compare(gb);  // char_traits<char> compares as unsigned char
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool LikeBytes(const char* text, const char* pattern)
{
    while (*text && *pattern) {
        if (*pattern == '*') {
            while (*pattern == '*' || *pattern == '?')
                ++pattern;
            if (!*pattern)
                return true;
            char c = *pattern;
            for (const char* at = std::strchr(text, c); at; at = std::strchr(at + 1, c))
                if (LikeBytes(at + 1, pattern + 1))
                    return true;
            return false;
        }
        if (*pattern != '?' && *pattern != *text)
            return false;
        ++text;
        ++pattern;
    }
    if (!*text) {
        while (*pattern == '*')
            ++pattern;
        return !*pattern;
    }
    return false;
}

}  // namespace

DfFieldCondition::~DfFieldCondition() = default;

int DfFieldCondition::Like(const char* text, const char* pattern)
{
    std::string gbkText = Text::Utf8ToGbk(text ? text : "");
    std::string gbkPattern = Text::Utf8ToGbk(pattern ? pattern : "");
    return LikeBytes(gbkText.c_str(), gbkPattern.c_str()) ? 1 : 0;
}

int DfFieldCondition::Compare(const Variant& value) const
{
    // A value that is neither text nor number satisfies nothing (before the
    // negate flag is applied).
    bool result = false;
    if (value.GetType() == Variant::Type::String) {
        const std::string& text = value.GetString();
        switch (m_nOperator) {
        case equal: result = CompareNoCase(text, m_strValue1) == 0; break;
        case greater: result = CompareNoCase(text, m_strValue1) > 0; break;
        case less: result = CompareNoCase(text, m_strValue1) < 0; break;
        case greaterEqual: result = CompareNoCase(text, m_strValue1) >= 0; break;
        case lessEqual: result = CompareNoCase(text, m_strValue1) <= 0; break;
        case like: result = Like(text.c_str(), m_strValue1.c_str()) != 0; break;
        case between:
            result = CompareNoCase(text, m_strValue1) >= 0 && CompareNoCase(text, m_strValue2) <= 0;
            break;
        default: result = false;
        }
    } else if (value.GetType() == Variant::Type::Double) {
        double x = value.ToDouble();
        double a = FieldCodec::ParseNumber(m_strValue1);
        double b = FieldCodec::ParseNumber(m_strValue2);
        switch (m_nOperator) {
        case equal: result = Near(x, a); break;
        case greater: result = x > a; break;
        case less: result = x < a; break;
        case greaterEqual: result = x > a || Near(x, a); break;
        case lessEqual: result = x < a || Near(x, a); break;
        case between: result = (x > a || Near(x, a)) && (x < b || Near(x, b)); break;
        default: result = false;
        }
    }
    if (m_bNegate)
        result = !result;
    return result ? 1 : 0;
}

DBF_NAMESPACE_END
