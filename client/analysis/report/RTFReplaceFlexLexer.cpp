/*
 * Streams an RTF text from input to output and swaps placeholders for mapped texts on the way.
 * yylex drives the loop: Fill tops up the buffer, MatchPlaceholder examines it without moving the
 * position, and yylex then steps past what it has written or replaced. Replacements go out as they
 * stand and are not scanned again, so they must already be RTF. Both streams and the map are held
 * by reference and must outlive the scanner.
 */
#include "client/analysis/report/RTFReplaceFlexLexer.h"

#include <cstring>
#include <istream>
#include <ostream>

namespace Quarne {

namespace {

bool RtfLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool RtfDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool RtfNameChar(char c)
{
    return RtfLetter(c) || RtfDigit(c) || c == '.';
}

}  // namespace

RTFReplaceFlexLexer::RTFReplaceFlexLexer(std::istream& in, std::ostream& out,
                                         const std::map<std::string, std::string>& replacements)
    : m_in(in), m_out(out), m_replacements(replacements), m_buffer(new char[kBlock + kMaxPlaceholder])
{
}

void RTFReplaceFlexLexer::Fill(std::size_t count)
{
    // On return fewer than count bytes are left only at the end of the input. A count above the
    // buffer's capacity could never be met.
    if (m_size - m_pos >= count || m_bEnd)
        return;
    // Only the unscanned tail, less than count bytes, moves to the front;
    // the rest of the buffer is then read full.
    std::memmove(m_buffer.get(), m_buffer.get() + m_pos, m_size - m_pos);
    m_size -= m_pos;
    m_pos = 0;
    const std::size_t capacity = kBlock + kMaxPlaceholder;
    while (m_size < count && !m_bEnd) {
        const std::size_t wanted = capacity - m_size;
        m_in.read(m_buffer.get() + m_size, static_cast<std::streamsize>(wanted));
        const auto got = static_cast<std::size_t>(m_in.gcount());
        m_size += got;
        if (m_in.bad())
            throw RtfScanError("read");
        if (got < wanted)
            m_bEnd = true;
    }
}

std::size_t RTFReplaceFlexLexer::MatchPlaceholder(std::string& name) const
{
    const std::size_t end = std::min(m_size, m_pos + kMaxPlaceholder);
    std::size_t i = m_pos;
    // Past the end this yields NUL, which fails every test below, so lookahead needs no bounds
    // checks and a cut-off candidate ends in 0.
    const auto at = [&](std::size_t k) { return k < end ? m_buffer[k] : '\0'; };
    // A control run: control words written together, each "\" and a letter
    // with the letters and digits after it.
    const auto controlRun = [&] {
        while (at(i) == '\\' && RtfLetter(at(i + 1))) {
            i += 2;
            while (RtfLetter(at(i)) || RtfDigit(at(i)))
                ++i;
        }
    };
    name.clear();
    if (at(i) != '$' || at(i + 1) != '\\' || at(i + 2) != '{')
        return 0;
    i += 3;
    // Directly after the brace a control run must end in a blank: "$\{\f3 ID\}" names ID, but in
    // "$\{\f3ID\}" the run swallows the name and nothing matches.
    if (at(i) == '\\' && RtfLetter(at(i + 1))) {
        controlRun();
        if (at(i) != ' ')
            return 0;
        ++i;
    }
    if (!RtfLetter(at(i)))
        return 0;
    while (i < end) {
        const char c = at(i);
        if (RtfNameChar(c)) {
            name += c;
            ++i;
        } else if (c == '\\' && at(i + 1) == '}') {
            // For "$\{ID\}" i stands at offset 5, giving length 7.
            return i + 2 - m_pos;
        } else if (c == '\\' && RtfLetter(at(i + 1))) {
            controlRun();
            if (at(i) == ' ') {
                if (!RtfNameChar(at(i + 1)))
                    return 0;
                ++i;
            }
        } else {
            return 0;
        }
    }
    return 0;
}

void RTFReplaceFlexLexer::Write(const char* data, std::size_t size)
{
    m_out.write(data, static_cast<std::streamsize>(size));
    if (!m_out)
        throw RtfScanError("write");
}

int RTFReplaceFlexLexer::yylex()
{
    std::string name;
    for (;;) {
        Fill(1);
        if (m_pos >= m_size)
            return 0;
        // Plain text up to the next "$" goes out in one piece.
        const char* const from = m_buffer.get() + m_pos;
        const auto* dollar = static_cast<const char*>(std::memchr(from, '$', m_size - m_pos));
        if (dollar != from) {
            const std::size_t stop = dollar ? static_cast<std::size_t>(dollar - m_buffer.get()) : m_size;
            Write(from, stop - m_pos);
            m_pos = stop;
            continue;
        }
        // This may move the buffer's content, so from and dollar are stale afterwards; only m_pos
        // still marks the dollar sign.
        Fill(kMaxPlaceholder);
        const std::size_t length = MatchPlaceholder(name);
        if (length == 0) {
            // Just the dollar sign is passed on, so in "$$\{ID\}" the second one is still tried as
            // a start.
            Write("$", 1);
            ++m_pos;
            continue;
        }
        const auto found = m_replacements.find(name);
        if (found == m_replacements.end())
            Write(" ", 1);
        else
            Write(found->second.data(), found->second.size());
        m_pos += length;
    }
}

}  // namespace Quarne
