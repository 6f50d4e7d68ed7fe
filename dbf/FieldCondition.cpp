#include "dbf/FieldCondition.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "dbf/FieldCodec.h"
#include "platform/text/Text.h"

DBF_CORE_BEGIN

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

// Like on GBK bytes: '*' skips the '*' and '?' after it and then tries every
// later place of the next pattern byte; '?' stands for any one byte. Patterns
// with many stars would try each place again and again, so the places that
// failed after a star are remembered: the answer stays the same, the time
// stays polynomial.
class LikeMatcher {
public:
    LikeMatcher(std::string_view text, std::string_view pattern) : m_text(text), m_pattern(pattern) {}

    bool Match(std::size_t t, std::size_t p)
    {
        const std::size_t n = m_text.size(), m = m_pattern.size();
        while (t < n && p < m) {
            if (m_pattern[p] == '*') {
                std::size_t q = p;
                while (q < m && (m_pattern[q] == '*' || m_pattern[q] == '?'))
                    ++q;
                if (q == m)
                    return true;
                if (m_failed.empty())
                    m_failed.assign((n + 1) * (m + 1), 0);
                std::uint8_t& failed = m_failed[t * (m + 1) + p];
                if (failed)
                    return false;
                const char c = m_pattern[q];
                for (std::size_t at = m_text.find(c, t); at != std::string_view::npos; at = m_text.find(c, at + 1))
                    if (Match(at + 1, q + 1))
                        return true;
                failed = 1;
                return false;
            }
            if (m_pattern[p] != '?' && m_pattern[p] != m_text[t])
                return false;
            ++t;
            ++p;
        }
        if (t < n)
            return false;
        while (p < m && m_pattern[p] == '*')
            ++p;
        return p == m;
    }

private:
    std::string_view m_text;
    std::string_view m_pattern;
    std::vector<std::uint8_t> m_failed;
};

}  // namespace

DfFieldCondition::~DfFieldCondition() = default;

int DfFieldCondition::Like(const char* text, const char* pattern)
{
    std::string gbkText = Text::Utf8ToGbk(text ? text : "");
    std::string gbkPattern = Text::Utf8ToGbk(pattern ? pattern : "");
    return LikeMatcher(gbkText, gbkPattern).Match(0, 0) ? 1 : 0;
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

DBF_CORE_END
