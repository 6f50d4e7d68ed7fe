#include "table/rtf/RtfTable.h"

#include <ostream>

#include "platform/text/Text.h"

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
    out += std::to_string(value);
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
    for (unsigned width : *widths) {
        m_nRight += static_cast<int>(width);
        out += kRtfTableCellDef;
        RtfTableAppendInt(out, m_nRight);
    }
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

void CRtfTable::WriteCells(std::string& out, const std::vector<std::string>* texts)
{
    if (!texts)
        return;
    for (const std::string& text : *texts) {
        out += kRtfTableCellStart;
        const std::string gbk = Text::Utf8ToGbk(text);
        for (std::size_t i = 0; i < gbk.size(); ++i) {
            const auto byte = static_cast<unsigned char>(gbk[i]);
            if (byte >= 0x80) {
                RtfTableHexByte(out, byte);
                if (i + 1 < gbk.size())
                    RtfTableHexByte(out, static_cast<unsigned char>(gbk[++i]));
            } else if (byte == '\\' || byte == '{' || byte == '}') {
                out += '\\';
                out += static_cast<char>(byte);
            } else {
                out += static_cast<char>(byte);
            }
        }
        out += kRtfTableCellEnd;
    }
}

void CRtfTable::AddCells(const std::vector<std::string>* texts)
{
    WriteCells(m_strText, texts);
}

void CRtfTable::AddCells(std::ostream& out, const std::vector<std::string>* texts)
{
    std::string text;
    WriteCells(text, texts);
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
