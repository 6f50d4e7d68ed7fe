/*
 * Collects formatted runs into paragraphs and turns them into an RTF document on request. AddRun
 * swaps each face and colour for an index into a table and splits the text at line feeds; GetRtf
 * then writes both tables ahead of the paragraphs that refer to them by those indexes. One
 * paragraph is always open to take the next run. GetRtf changes nothing, so more runs may be added
 * after it.
 */
#include "table/rtf/RtfTextWriter.h"

#include "platform/fs/AtomicFile.h"

namespace {

void RtfTextNumber(std::string& out, long long value)
{
    out += std::to_string(value);
}

void RtfTextUnit(std::string& out, unsigned unit)
{
    out += "\\u";
    RtfTextNumber(out, unit > 0x7FFF ? static_cast<long long>(unit) - 0x10000 : static_cast<long long>(unit));
    out += '?';
}

// The code point of the UTF-8 sequence at i and its length; 0 for a byte
// that starts no valid sequence.
std::size_t RtfTextDecode(const std::string& s, std::size_t i, unsigned& cp)
{
    const auto c = static_cast<unsigned char>(s[i]);
    // Continuation bytes, 0xC0, 0xC1 and anything above 0xF4 can't start a sequence and give 0, as
    // does a sequence cut off by the end of the text.
    const std::size_t extra = c >= 0xF0 && c <= 0xF4 ? 3 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : 0;
    if (extra == 0 || i + extra >= s.size())
        return 0;
    // Keeps the lead byte's payload bits, then each further byte adds six: E5 AE 8B gives 5,
    // 0x16E, 0x5B8B. cp may be half built when 0 is returned, so check the length first.
    cp = c & (0x3F >> extra);
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (t & 0x3F);
    }
    return extra + 1;
}

void RtfTextEscape(std::string& out, const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            if (c == '\\' || c == '{' || c == '}') {
                out += '\\';
                out += c;
            } else if (c == '\t') {
                out += "\\tab ";
            } else if (byte >= 0x20) {
                // Control characters other than tab are dropped, including the carriage return of
                // a CR LF pair.
                out += c;
            }
            ++i;
            continue;
        }
        unsigned cp = 0;
        const std::size_t length = RtfTextDecode(text, i, cp);
        if (length == 0) {
            RtfTextUnit(out, 0xFFFD);  // a byte that is no UTF-8
            // Skips one byte only, so a valid sequence right after the bad byte is still read.
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            const unsigned v = cp - 0x10000;
            // U+1F600 gives v = 0xF600 and the units 0xD83D and 0xDE00.
            RtfTextUnit(out, 0xD800 + (v >> 10));
            RtfTextUnit(out, 0xDC00 + (v & 0x3FF));
        } else {
            RtfTextUnit(out, cp);
        }
        i += length;
    }
}

}  // namespace

// The index is the face's place in m_faces and its "\f" number in the document, so entries must
// never be reordered or removed once a run uses them.
int CRtfTextWriter::FontIndex(const std::string& face)
{
    for (std::size_t i = 0; i < m_faces.size(); ++i)
        if (m_faces[i] == face)
            return static_cast<int>(i);
    m_faces.push_back(face);
    return static_cast<int>(m_faces.size()) - 1;
}

int CRtfTextWriter::ColourIndex(COLORREF colour)
{
    // Index 0 of the colour table is the reader's automatic colour.
    for (std::size_t i = 0; i < m_colours.size(); ++i)
        if (m_colours[i] == colour)
            return static_cast<int>(i) + 1;
    m_colours.push_back(colour);
    // The size after the push is the new entry's index counted from 1: the first colour gets 1.
    return static_cast<int>(m_colours.size());
}

void CRtfTextWriter::AddRun(const std::string& text, const std::string& face, int halfPoints, COLORREF colour,
                            bool bold)
{
    Run run;
    run.font = FontIndex(face);
    run.halfPoints = halfPoints;
    run.colour = ColourIndex(colour);
    run.bold = bold;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        run.text = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Empty pieces add no run, but their line feed still ends the paragraph: "a\n\nb" gives
        // "a", a blank paragraph and "b".
        if (!run.text.empty())
            m_paragraphs.back().push_back(run);
        if (end == std::string::npos)
            break;
        EndParagraph();
        start = end + 1;
    }
}

void CRtfTextWriter::EndParagraph()
{
    m_paragraphs.emplace_back();
}

std::string CRtfTextWriter::GetRtf() const
{
    std::string out = "{\\rtf1\\ansi\\ansicpg936\\uc1\\deff0{\\fonttbl";
    for (std::size_t i = 0; i < m_faces.size(); ++i) {
        out += "{\\f";
        RtfTextNumber(out, static_cast<long long>(i));
        out += "\\fnil\\fcharset134 ";
        RtfTextEscape(out, m_faces[i]);
        out += ";}";
    }
    // The lone ";" is the empty entry 0, which makes the first stored colour number 1.
    out += "}\n{\\colortbl ;";
    for (COLORREF colour : m_colours) {
        out += "\\red";
        RtfTextNumber(out, GetRValue(colour));
        out += "\\green";
        RtfTextNumber(out, GetGValue(colour));
        out += "\\blue";
        RtfTextNumber(out, GetBValue(colour));
        out += ';';
    }
    out += "}\n";
    // The last paragraph is the one still open: empty unless text followed
    // the last line feed.
    std::size_t count = m_paragraphs.size();
    // "a\n" thus writes one paragraph, while "a\n\n" writes two, the second blank.
    if (count > 0 && m_paragraphs.back().empty())
        --count;
    for (std::size_t p = 0; p < count; ++p) {
        out += "\\pard ";
        for (const Run& run : m_paragraphs[p]) {
            // Each run is a group of its own, so its font, size, colour and weight end at the
            // closing brace.
            out += "{\\f";
            RtfTextNumber(out, run.font);
            out += "\\fs";
            RtfTextNumber(out, run.halfPoints);
            out += "\\cf";
            RtfTextNumber(out, run.colour);
            out += run.bold ? "\\b " : "\\b0 ";
            RtfTextEscape(out, run.text);
            out += '}';
        }
        out += "\\par\n";
    }
    out += "}\n";
    return out;
}

bool CRtfTextWriter::SaveFile(const std::string& path) const
{
    return AtomicFile::SaveBytes(path, GetRtf());
}
