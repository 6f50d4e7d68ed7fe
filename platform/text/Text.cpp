#include "platform/text/Text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <mutex>
#include <stdexcept>

namespace Text {
namespace {

bool IsAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// One iconv descriptor per direction and thread: opening one costs far more
// than converting a short field.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from))
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts the whole input, appending to out. Stops at the first byte that
    // cannot be converted and returns its offset in the input, or npos.
    std::size_t Run(std::string_view in, std::string& out)
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char buffer[1024];
        while (srcLeft > 0) {
            char* dst = buffer;
            std::size_t dstLeft = sizeof buffer;
            std::size_t rc = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, dst - buffer);
            if (rc == static_cast<std::size_t>(-1) && errno != E2BIG)
                return static_cast<std::size_t>(src - in.data());
        }
        return std::string_view::npos;
    }

private:
    iconv_t m_cd;
};

// Set when this thread's converters are gone. A thread's thread_local objects
// die before the objects of static storage, so a static object that converts
// text in its destructor (a document saving its settings at exit) would reach
// a closed descriptor; the flag is trivially destructible and stays readable.
thread_local bool tlsConvertersGone = false;

struct ThreadConverters {
    Converter fromGbk{"UTF-8", "GB18030"};
    Converter toGbk{"GB18030", "UTF-8"};
    ThreadConverters() = default;
    ThreadConverters(const ThreadConverters&) = delete;
    ThreadConverters& operator=(const ThreadConverters&) = delete;
    ~ThreadConverters() { tlsConvertersGone = true; }
};

ThreadConverters& Converters()
{
    thread_local ThreadConverters converters;
    return converters;
}

// iconv's GB18030 converters are slow even over ASCII, which most texts
// of the system mostly are (settings files, field names, codes): runs of
// ASCII at least this long are copied as they are, the rest converted.
constexpr std::size_t kAsciiRun = 16;

bool IsAsciiByte(char c)
{
    return static_cast<unsigned char>(c) < 0x80;
}

// Where the part to convert that starts at the non-ASCII byte `from` ends:
// inside the next long ASCII run, else at the end. A GBK text is cut only
// between two ASCII-range bytes: no GB18030 sequence holds two in a row,
// though a trail byte may be one, so the run's first byte stays with the
// part. A UTF-8 sequence holds no ASCII byte at all.
std::size_t PartEnd(std::string_view in, std::size_t from, bool gbk)
{
    std::size_t run = 0;
    for (std::size_t i = from; i < in.size(); ++i) {
        if (!IsAsciiByte(in[i])) {
            run = 0;
        } else if (++run == kAsciiRun) {
            const std::size_t start = i + 1 - kAsciiRun;
            return gbk ? start + 1 : start;
        }
    }
    return in.size();
}

// Converter::Run over the whole input, giving what one pass of iconv over
// it gives: the output, and the offset of the first byte it stopped at.
std::size_t RunByParts(Converter& converter, std::string_view in, std::string& out, bool gbk)
{
    std::size_t at = 0;
    while (at < in.size()) {
        std::size_t end = at;
        while (end < in.size() && IsAsciiByte(in[end]))
            ++end;
        out.append(in.data() + at, end - at);
        if (end == in.size())
            break;
        const std::size_t stop = PartEnd(in, end, gbk);
        const std::size_t bad = converter.Run(in.substr(end, stop - end), out);
        if (bad != std::string_view::npos)
            return end + bad;
        at = stop;
    }
    return std::string_view::npos;
}

std::size_t RunFromGbk(std::string_view in, std::string& out)
{
    if (tlsConvertersGone) {
        Converter late("UTF-8", "GB18030");
        return RunByParts(late, in, out, true);
    }
    return RunByParts(Converters().fromGbk, in, out, true);
}

std::size_t RunToGbk(std::string_view in, std::string& out)
{
    if (tlsConvertersGone) {
        Converter late("GB18030", "UTF-8");
        return RunByParts(late, in, out, false);
    }
    return RunByParts(Converters().toGbk, in, out, false);
}

// A raw byte b >= 0x80 travels as the code point U+DC00 + b, in UTF-8
// ED B2 80 .. ED B3 BF.
void AppendEscape(std::string& out, unsigned char b)
{
    unsigned cp = 0xDC00u + b;
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
}

// Returns the escaped byte when an escape starts at s[i], or -1.
int EscapeAt(std::string_view s, std::size_t i)
{
    if (i + 2 >= s.size() || static_cast<unsigned char>(s[i]) != 0xED)
        return -1;
    auto b1 = static_cast<unsigned char>(s[i + 1]);
    auto b2 = static_cast<unsigned char>(s[i + 2]);
    if ((b1 != 0xB2 && b1 != 0xB3) || (b2 & 0xC0) != 0x80)
        return -1;
    unsigned cp = ((0xD) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F);
    return static_cast<int>(cp - 0xDC00);
}

// A two-byte GB18030 code: a lead byte 0x81 to 0xFE and a trail byte 0x40
// to 0xFE other than 0x7F (a lead byte before a digit starts a four-byte
// code).
constexpr unsigned kPairLeads = 0xFE - 0x81 + 1;
constexpr unsigned kPairTrails = 0xFE - 0x40 + 1;

// What iconv makes of each two-byte code alone: its UTF-8 bytes and their
// number, 0 where iconv takes the code for no character. The encoding has no
// state, so a code reads the same anywhere in a text. A row (one lead byte)
// is filled on its first use, from a converter, once for all threads.
struct PairEntry {
    unsigned char length = 0;
    char bytes[4] = {};
};

const PairEntry* PairRow(unsigned char lead)
{
    static PairEntry rows[kPairLeads][kPairTrails];
    static std::atomic<bool> filled[kPairLeads];
    static std::mutex filling;
    const unsigned index = lead - 0x81u;
    if (filled[index].load(std::memory_order_acquire))
        return rows[index];
    std::lock_guard<std::mutex> lock(filling);
    if (!filled[index].load(std::memory_order_relaxed)) {
        Converter converter("UTF-8", "GB18030");
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const char code[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            std::string out;
            if (converter.Run(std::string_view(code, 2), out) != std::string_view::npos || out.empty()
                || out.size() > sizeof(PairEntry::bytes))
                continue;
            PairEntry& entry = rows[index][trail - 0x40];
            std::copy(out.begin(), out.end(), entry.bytes);
            entry.length = static_cast<unsigned char>(out.size());
        }
        filled[index].store(true, std::memory_order_release);
    }
    return rows[index];
}

// Names and labels of DBF fields are ASCII and two-byte characters: such a
// text is decoded through the table, without iconv's cost of a call (about a
// microsecond for a short name). False, with out unspecified, for any other
// text (a four-byte code, a byte no code starts, a code iconv rejects):
// that one takes the converter.
bool PairsToUtf8(std::string_view gbk, std::string& out)
{
    out.clear();
    out.reserve(gbk.size() * 3 / 2);
    const auto* p = reinterpret_cast<const unsigned char*>(gbk.data());
    const auto* const end = p + gbk.size();
    while (p < end) {
        if (*p < 0x80) {
            out.push_back(static_cast<char>(*p++));
            continue;
        }
        if (!IsGbkLeadByte(*p) || end - p < 2 || p[1] < 0x40 || p[1] == 0x7F || p[1] == 0xFF)
            return false;
        const PairEntry& entry = PairRow(p[0])[p[1] - 0x40];
        if (entry.length == 0)
            return false;
        out.append(entry.bytes, entry.length);
        p += 2;
    }
    return true;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk)
{
    if (IsAscii(gbk))
        return std::string(gbk);
    std::string out;
    if (PairsToUtf8(gbk, out))
        return out;
    out.clear();
    out.reserve(gbk.size() * 3 / 2);
    while (!gbk.empty()) {
        std::size_t bad = RunFromGbk(gbk, out);
        if (bad == std::string_view::npos)
            break;
        AppendEscape(out, static_cast<unsigned char>(gbk[bad]));
        gbk.remove_prefix(bad + 1);
    }
    return out;
}

bool GbkToUtf8Strict(std::string_view gbk, std::string& out, std::size_t* badOffset)
{
    out.clear();
    if (IsAscii(gbk)) {
        out.assign(gbk);
        return true;
    }
    std::size_t bad = RunFromGbk(gbk, out);
    if (bad == std::string_view::npos)
        return true;
    if (badOffset)
        *badOffset = bad;
    return false;
}

std::string Utf8ToGbk(std::string_view utf8)
{
    if (IsAscii(utf8))
        return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    std::size_t start = 0;
    auto flush = [&](std::size_t end) {
        std::string_view chunk = utf8.substr(start, end - start);
        while (!chunk.empty()) {
            std::size_t bad = RunToGbk(chunk, out);
            if (bad == std::string_view::npos)
                break;
            out.push_back(chunk[bad]);  // not UTF-8: keep the byte as it is
            chunk.remove_prefix(bad + 1);
        }
    };
    for (std::size_t i = 0; i < utf8.size();) {
        int escaped = EscapeAt(utf8, i);
        if (escaped >= 0x80) {
            flush(i);
            out.push_back(static_cast<char>(escaped));
            i += 3;
            start = i;
        } else {
            ++i;
        }
    }
    flush(utf8.size());
    return out;
}

bool Utf8ToGbkStrict(std::string_view utf8, std::string& out, std::size_t* badOffset)
{
    out.clear();
    if (IsAscii(utf8)) {
        out.assign(utf8);
        return true;
    }
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (EscapeAt(utf8, i) >= 0x80) {
            if (badOffset)
                *badOffset = i;
            return false;
        }
    }
    std::size_t bad = RunToGbk(utf8, out);
    if (bad == std::string_view::npos)
        return true;
    if (badOffset)
        *badOffset = bad;
    return false;
}

std::size_t GbkLength(std::string_view utf8)
{
    return IsAscii(utf8) ? utf8.size() : Utf8ToGbk(utf8).size();
}

std::string_view GbkTruncateBytes(std::string_view gbk, std::size_t maxBytes)
{
    if (gbk.size() <= maxBytes)
        return gbk;
    std::size_t i = 0;
    while (i < gbk.size()) {
        std::size_t len = 1;
        if (IsGbkLeadByte(static_cast<unsigned char>(gbk[i])) && i + 1 < gbk.size()) {
            auto next = static_cast<unsigned char>(gbk[i + 1]);
            len = (next >= 0x30 && next <= 0x39) ? 4 : 2;  // GB18030 four-byte form
        }
        if (i + len > maxBytes)
            break;
        i += len;
    }
    return gbk.substr(0, std::min(i, gbk.size()));
}

std::string GbkTruncate(std::string_view utf8, std::size_t maxBytes)
{
    if (IsAscii(utf8))
        return std::string(utf8.substr(0, std::min(maxBytes, utf8.size())));
    std::string gbk = Utf8ToGbk(utf8);
    return GbkToUtf8(GbkTruncateBytes(gbk, maxBytes));
}

int GbkCompare(std::string_view a, std::string_view b)
{
    if (IsAscii(a) && IsAscii(b))
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    std::string ga = Utf8ToGbk(a), gb = Utf8ToGbk(b);
    int c = std::string_view(ga).compare(gb);  // char_traits<char> compares as unsigned
    return c < 0 ? -1 : (c == 0 ? 0 : 1);
}

std::string GbkUpper(std::string_view gbk)
{
    std::string out(gbk);
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto c = static_cast<unsigned char>(out[i]);
        if (IsGbkLeadByte(c))
            ++i;  // the trail byte may look like a lower-case letter
        else if (c >= 'a' && c <= 'z')
            out[i] = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::string AsciiUpper(std::string_view utf8)
{
    std::string out(utf8);
    for (char& ch : out)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y)
            return false;
    }
    return true;
}

std::string_view Trim(std::string_view text)
{
    constexpr std::string_view ws = " \t\n\v\f\r";
    std::size_t b = text.find_first_not_of(ws);
    if (b == std::string_view::npos)
        return {};
    std::size_t e = text.find_last_not_of(ws);
    return text.substr(b, e - b + 1);
}

}  // namespace Text
