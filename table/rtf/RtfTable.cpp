#include "table/rtf/RtfTable.h"

#include <charconv>
#include <ostream>
#include <string_view>

#include "platform/text/Text.h"
#include "platform/xml/Gb2312Text.h"

namespace {

// The document head in its three pieces.
constexpr const char kRtfTableHead1[] =
    "{\\rtf1\\ansi\\ansicpg936\\uc2 \\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2{\\*"
    "\\panose 02020603050405020304}Times New Roman;}{\\f15\\fnil\\fcharset134\\fprq2{\\*\\panose "
    "02010600030101010101}\\'cb\\'ce\\'cc\\'e5;}";
constexpr const char kRtfTableHead2[] =
    "{\\f20\\fnil\\fcharset134\\fprq2{\\*\\panose 02010600030101010101}@\\'cb\\'ce\\'cc\\'e5;}}{\\colortbl;\\red0"
    "\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green255\\blue255;\\red0\\green255\\blue0;\\red255\\green0"
    "\\blue255;\\red255\\green0\\blue0;\\red255\\green255\\blue0;";
constexpr const char kRtfTableHead3[] =
    "\\red255\\green255\\blue255;\\red0\\green0\\blue128;\\red0\\green128\\blue128;\\red0\\green128\\blue0;\\red128"
    "\\green0\\blue128;\\red128\\green0\\blue0;\\red128\\green128\\blue0;\\red128\\green128\\blue128;\\red192"
    "\\green192\\blue192;}";
constexpr const char kRtfTableRowStart[] = "\\trowd \\trgaph108\\trleft-108\\trrh";
constexpr const char kRtfTableRowBorders[] =
    "\\trbrdrt\\brdrs\\brdrw10 \\trbrdrl\\brdrs\\brdrw10 \\trbrdrb\\brdrs\\brdrw10 \\trbrdrr\\brdrs\\brdrw10 "
    "\\trbrdrh\\brdrs\\brdrw10 \\trbrdrv\\brdrs\\brdrw10 ";
constexpr const char kRtfTableCellDef[] =
    "\\clvertalt\\clbrdrt\\brdrs\\brdrw10 \\clbrdrl\\brdrs\\brdrw10 \\clbrdrb\\brdrs\\brdrw10 \\clbrdrr\\brdrs"
    "\\brdrw10 \\cltxlrtb \\cellx";
constexpr const char kRtfTableCellStart[] = "\\pard \\intbl\\f15 ";
constexpr const char kRtfTableCellEnd[] = "\\cell ";
constexpr const char kRtfTableRowEnd[] = "\\row";
constexpr const char kRtfTableEnd[] = "}";

void RtfTableHexByte(std::string& out, unsigned char byte)
{
    static const char digits[] = "0123456789abcdef";
    out += "\\'";
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
}

void RtfTableAppendInt(std::string& out, long long value)
{
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void RtfTableAsciiChar(std::string& out, char c)
{
    if (c == '\\' || c == '{' || c == '}')
        out += '\\';
    out += c;
}

void RtfTableAscii(std::string& out, std::string_view text)
{
    for (char c : text)
        RtfTableAsciiChar(out, c);
}

// "\uN": N is a signed 16-bit number in RTF.
void RtfTableUnicode(std::string& out, unsigned unit)
{
    out += "\\u";
    RtfTableAppendInt(out, unit > 0x7FFF ? static_cast<long long>(unit) - 0x10000 : static_cast<long long>(unit));
}

// The code point of the UTF-8 sequence at i and its length; 0 for a byte
// that starts no valid sequence.
std::size_t RtfTableDecode(std::string_view s, std::size_t i, unsigned& cp)
{
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t extra = c >= 0xF0 && c <= 0xF4 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : 9;
    if (extra == 9 || c > 0xF4 || i + extra >= s.size())
        return 0;
    cp = c & (0x3F >> extra);
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (t & 0x3F);
    }
    return extra + 1;
}

// A text with characters outside ASCII: each of them as "\uN" for readers
// that take Unicode, followed by its code page 936 bytes for those that do
// not ("\uc2" of the head counts two; other counts are set in a group of
// their own). A character without code page 936 bytes falls back to "?".
// Bytes kept from invalid input are written as themselves.
void RtfTableText(std::string& out, std::string_view utf8, std::string_view gbk)
{
    std::size_t j = 0;  // the character's place in the GB18030 form
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned cp = 0;
        const std::size_t length = static_cast<unsigned char>(utf8[i]) < 0x80 ? 1 : RtfTableDecode(utf8, i, cp);
        if (length <= 1) {
            if (length == 1)
                RtfTableAsciiChar(out, utf8[i]);
            else
                RtfTableHexByte(out, static_cast<unsigned char>(utf8[i]));
            i += 1;
            j += 1;
            continue;
        }
        i += length;
        if (cp >= 0xDC80 && cp <= 0xDCFF) {
            RtfTableHexByte(out, static_cast<unsigned char>(cp - 0xDC00));
            j += 1;
            continue;
        }
        const bool fourBytes = j + 1 < gbk.size() && gbk[j + 1] >= '0' && gbk[j + 1] <= '9';
        const std::size_t width = fourBytes ? 4 : 2;
        if (cp == 0x20AC) {
            // Code page 936 has the euro sign as the single byte 0x80.
            out += "{\\uc1";
            RtfTableUnicode(out, cp);
            RtfTableHexByte(out, 0x80);
            out += '}';
        } else if (cp > 0xFFFF) {
            out += "{\\uc0";
            RtfTableUnicode(out, 0xD800 + ((cp - 0x10000) >> 10));
            out += "\\uc1";
            RtfTableUnicode(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
            out += "?}";
        } else if (fourBytes || j + 1 >= gbk.size()) {
            out += "{\\uc1";
            RtfTableUnicode(out, cp);
            out += "?}";
        } else {
            RtfTableUnicode(out, cp);
            RtfTableHexByte(out, static_cast<unsigned char>(gbk[j]));
            RtfTableHexByte(out, static_cast<unsigned char>(gbk[j + 1]));
        }
        j += width;
    }
}

// The GB18030 form of a text (what Text::Utf8ToGbk gives) into gbk. The
// characters of a cell are mostly ASCII and Chinese characters of GB2312,
// whose bytes the GB2312 table holds as GB18030 has them; a text with any
// other character (or a byte kept from invalid input) takes the converter.
void RtfTableGbk(std::string_view utf8, std::string& gbk)
{
    static const std::uint16_t* const table = Xml::Gb2312ByteTable();
    gbk.clear();
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = p + utf8.size();
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            gbk += static_cast<char>(c);
            ++p;
            continue;
        }
        // Three bytes, no overlong form (the table has characters below
        // U+0800 too).
        std::uint16_t bytes = 0;
        if (c >= 0xE0 && c <= 0xEF && end - p > 2 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            const unsigned cp = ((c & 0x0F) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
            bytes = cp >= 0x800 ? table[cp] : 0;
        }
        if (!bytes) {
            gbk = Text::Utf8ToGbk(utf8);
            return;
        }
        gbk += static_cast<char>(bytes >> 8);
        gbk += static_cast<char>(bytes & 0xFF);
        p += 3;
    }
}

}  // namespace

void CRtfTable::BeginTable()
{
    m_strText += kRtfTableHead1;
    m_strText += kRtfTableHead2;
    m_strText += kRtfTableHead3;
}

void CRtfTable::BeginTable(std::ostream& out)
{
    out << kRtfTableHead1 << kRtfTableHead2 << kRtfTableHead3;
}

void CRtfTable::WriteBeginRow(std::string& out, unsigned height, const std::vector<unsigned>* widths)
{
    out += kRtfTableRowStart;
    // "%d" of the height, as the format has always carried it.
    RtfTableAppendInt(out, static_cast<int>(height));
    out += kRtfTableRowBorders;
    m_nRight = 0;
    if (!widths)
        return;
    // The rows of a table mostly share their widths: their cell definitions
    // are made once.
    if (*widths != m_cellDefWidths || m_strCellDefs.empty()) {
        m_cellDefWidths = *widths;
        m_strCellDefs.clear();
        int right = 0;
        for (unsigned width : *widths) {
            right += static_cast<int>(width);
            m_strCellDefs += kRtfTableCellDef;
            RtfTableAppendInt(m_strCellDefs, right);
        }
        m_nCellDefsRight = right;
    }
    out += m_strCellDefs;
    m_nRight = m_nCellDefsRight;
}

void CRtfTable::BeginRow(unsigned height, const std::vector<unsigned>* widths)
{
    WriteBeginRow(m_strText, height, widths);
}

void CRtfTable::BeginRow(std::ostream& out, unsigned height, const std::vector<unsigned>* widths)
{
    std::string text;
    WriteBeginRow(text, height, widths);
    out << text;
}

void CRtfTable::WriteCells(std::string& out, const std::string* texts, std::size_t count)
{
    std::string gbk;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& text = texts[i];
        out.append(kRtfTableCellStart, sizeof kRtfTableCellStart - 1);
        // ASCII is its own GBK form; only other texts need the conversion,
        // and one without group or escape characters goes as it is.
        bool ascii = true;
        bool plain = true;
        for (const char c : text) {
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
            plain = plain && c != '\\' && c != '{' && c != '}';
        }
        if (ascii && plain) {
            out += text;
        } else if (ascii) {
            RtfTableAscii(out, text);
        } else {
            RtfTableGbk(text, gbk);
            RtfTableText(out, text, gbk);
        }
        out.append(kRtfTableCellEnd, sizeof kRtfTableCellEnd - 1);
    }
}

void CRtfTable::AddCells(const std::vector<std::string>* texts)
{
    if (texts)
        WriteCells(m_strText, texts->data(), texts->size());
}

void CRtfTable::AddCells(const std::string* texts, std::size_t count)
{
    WriteCells(m_strText, texts, count);
}

void CRtfTable::AddCells(std::ostream& out, const std::vector<std::string>* texts)
{
    if (!texts)
        return;
    std::string text;
    WriteCells(text, texts->data(), texts->size());
    out << text;
}

void CRtfTable::EndRow()
{
    m_strText += kRtfTableRowEnd;
}

void CRtfTable::EndRow(std::ostream& out)
{
    out << kRtfTableRowEnd;
}

void CRtfTable::EndTable()
{
    m_strText += kRtfTableEnd;
}

void CRtfTable::EndTable(std::ostream& out)
{
    out << kRtfTableEnd;
}
