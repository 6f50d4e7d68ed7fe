// The values the evaluation of a formula works with: a field of the current
// record as the walk and the flat form read it, and a number's text.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "dbf/FieldCodec.h"
#include "platform/text/Text.h"
#include "plugins/template/DbfFormulaTypes.h"

namespace ZvTemplate {
namespace {

using Node = CDbfFormulaEngine::Node;
using Ref = CDbfFormulaEngine::Ref;

// value * 10^5 rounded to the nearest whole number, when that is certain
// without a decimal expansion: the exact product is p + e (fma gives e), and
// the nearest whole number n is taken only when p + e is not near a half
// from it. Otherwise (large, not finite, near a tie, or a negative that
// rounds to zero and so keeps its sign) false.
bool EvalScaledNumber(double value, long long& n)
{
    if (!(std::fabs(value) < 1e9))
        return false;
    const double p = value * 1e5;
    const double e = std::fma(value, 1e5, -p);
    const double whole = std::nearbyint(p);
    if (!(std::fabs((p - whole) + e) < 0.499))
        return false;
    n = static_cast<long long>(whole);
    return n != 0 || !std::signbit(value);
}

}  // namespace

// The text "%.5f" writes in the "C" locale, trailing zero decimals cut.
// Every number node takes it, so it is made in place: no locale lookup, no
// allocation once the text has grown to its size. Most values are written
// from their whole number of 10^-5 units, two digits a step; the rest by
// to_chars.
void EvalNumberText(double value, std::string& text)
{
    static constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                     "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                     "8081828384858687888990919293949596979899";
    if (long long n = 0; EvalScaledNumber(value, n)) {
        char digits[32];
        char* const end = digits + sizeof digits;
        unsigned long long u = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
        const unsigned fraction = static_cast<unsigned>(u % 100000);
        u /= 100000;
        char* p = end;
        char* last = end;
        if (fraction != 0) {
            // The five decimals, then their trailing zeros cut.
            char* decimals = end - 5;
            decimals[0] = static_cast<char>('0' + fraction / 10000);
            std::memcpy(decimals + 1, kPairs + 2 * (fraction % 10000 / 100), 2);
            std::memcpy(decimals + 3, kPairs + 2 * (fraction % 100), 2);
            while (last[-1] == '0')
                --last;
            p = decimals - 1;
            *p = '.';
        }
        while (u >= 100) {
            p -= 2;
            std::memcpy(p, kPairs + 2 * (u % 100), 2);
            u /= 100;
        }
        if (u >= 10) {
            p -= 2;
            std::memcpy(p, kPairs + 2 * u, 2);
        } else {
            *--p = static_cast<char>('0' + u);
        }
        if (n < 0)
            *--p = '-';
        text.clear();
        text.append(p, static_cast<std::size_t>(last - p));
        return;
    }
    char buffer[400];
    const auto [end, failed] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 5);
    const char* last = failed == std::errc() ? end : buffer;
    const char* dot = static_cast<const char*>(std::memchr(buffer, '.', static_cast<std::size_t>(last - buffer)));
    if (dot) {
        while (last > dot + 1 && last[-1] == '0')
            --last;
        if (last == dot + 1)
            --last;
    }
    text.assign(buffer, static_cast<std::size_t>(last - buffer));
}

void EvalCollectRefs(Node* node, std::vector<Ref*>& refs)
{
    if (!node)
        return;
    if (node->ref)
        refs.push_back(node->ref);
    EvalCollectRefs(node->first, refs);
    EvalCollectRefs(node->second, refs);
    EvalCollectRefs(node->next, refs);
}

bool EvalFetches(const Ref& r)
{
    if (r.last || r.source == RefSource::Number || r.source == RefSource::Text || r.source == RefSource::Named)
        return false;
    return r.source != RefSource::Field || (r.range != RangeForm::Column && r.range != RangeForm::Row);
}

void EvalResultText(const std::string& gbk, std::string& text)
{
    if (std::all_of(gbk.begin(), gbk.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        text.assign(gbk);
    else
        text = Text::GbkToUtf8(gbk);
}

// Where a field of the current record starts in the record buffer; null
// when the table has no record or the field lies outside it.
const char* EvalFieldStart(MnDatabase& table, const Ref& r)
{
    const unsigned char* record = table.GetRecordBuffer();
    if (!record || r.fieldOffset + r.fieldLength > table.Fixed().size())
        return nullptr;
    return reinterpret_cast<const char*>(record) + r.fieldOffset;
}

// The stored bytes of a field of the current record (GBK), without the
// trailing blanks.
bool EvalReadBytes(MnDatabase& table, const Ref& r, std::string& bytes)
{
    const char* p = EvalFieldStart(table, r);
    if (!p)
        return false;
    bytes.assign(p, EvalStoredLength(p, r.fieldLength));
    return true;
}

// Binary doubles as stored (read as the table reads them); other fields as
// the decimal number their text holds (blank is 0).
bool EvalReadNumber(MnDatabase& table, const Ref& r, double& value)
{
    if (r.fieldType == 'B') {
        const char* p = EvalFieldStart(table, r);
        if (!p)
            return false;
        value = FieldCodec::ReadDouble(reinterpret_cast<const unsigned char*>(p), r.fieldLength);
        return true;
    }
    std::string text;
    if (!EvalReadBytes(table, r, text))
        return false;
    value = std::strtod(text.c_str(), nullptr);
    return true;
}

// Memo texts through the table; every other field's bytes as stored.
bool EvalReadText(MnDatabase& table, const Ref& r, std::string& text)
{
    if (r.fieldType == 'M') {
        std::string value;
        if (!table.GetFieldValue(r.field, value))
            return false;
        text = Text::Utf8ToGbk(value);
        return true;
    }
    return EvalReadBytes(table, r, text);
}

}  // namespace ZvTemplate
