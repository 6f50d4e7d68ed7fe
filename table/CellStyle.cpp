/*
 * Supplies the default style and the two ways styles are compared. Compare walks the attributes
 * and returns at the first difference, and operator< only looks at its sign; operator== tests the
 * same attributes directly. The ID takes part in neither. An attribute added to the class has to
 * go into both Compare and operator==, or ordering and equality stop agreeing.
 */
#include "table/CellStyle.h"

#include <algorithm>
#include <iterator>

#include "table/GbkKeyLess.h"

namespace ZelkorTable {

namespace {

// Needs only operator< of the type and also serves bool, where false sorts before true.
template <typename T>
int Cmp(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareFont(const LOGFONTA& a, const LOGFONTA& b)
{
    // The numeric fields compare as unsigned values, like the record's bytes.
    auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
    // Because of the unsigned view a negative height sorts after the positive ones: -11 becomes
    // 4294967285, which is greater than 11.
    if (int c = Cmp(u(a.lfHeight), u(b.lfHeight))) return c;
    if (int c = Cmp(u(a.lfWidth), u(b.lfWidth))) return c;
    if (int c = Cmp(u(a.lfEscapement), u(b.lfEscapement))) return c;
    if (int c = Cmp(u(a.lfOrientation), u(b.lfOrientation))) return c;
    if (int c = Cmp(u(a.lfWeight), u(b.lfWeight))) return c;
    if (int c = Cmp(a.lfItalic, b.lfItalic)) return c;
    if (int c = Cmp(a.lfUnderline, b.lfUnderline)) return c;
    if (int c = Cmp(a.lfStrikeOut, b.lfStrikeOut)) return c;
    if (int c = Cmp(a.lfCharSet, b.lfCharSet)) return c;
    if (int c = Cmp(a.lfOutPrecision, b.lfOutPrecision)) return c;
    if (int c = Cmp(a.lfClipPrecision, b.lfClipPrecision)) return c;
    if (int c = Cmp(a.lfQuality, b.lfQuality)) return c;
    if (int c = Cmp(a.lfPitchAndFamily, b.lfPitchAndFamily)) return c;
    return GbkKeyLess::Compare(a.lfFaceName, b.lfFaceName);
}

int CompareBorder(const CellStyle::Border& a, const CellStyle::Border& b)
{
    // Style and width are signed in the struct and compared as unsigned, so a width of -1 would
    // sort after 1.
    if (int c = Cmp(static_cast<unsigned>(a.LineStyle), static_cast<unsigned>(b.LineStyle))) return c;
    if (int c = Cmp(static_cast<unsigned>(a.LineWidth), static_cast<unsigned>(b.LineWidth))) return c;
    if (int c = Cmp(a.LineColor, b.LineColor)) return c;
    return Cmp(a.Display, b.Display);
}

}  // namespace

CellStyle::CellStyle()
{
    // The other members have initial values in the class declaration; the font is filled here.
    GetDefaultLogFont(&m_Font);
}

CellStyle::CellStyle(const CellStyle& other) = default;
CellStyle& CellStyle::operator=(const CellStyle& other) = default;
CellStyle::~CellStyle() = default;

void CellStyle::GetDefaultLogFont(LOGFONTA* font)
{
    if (!font)
        return;
    *font = LOGFONTA{};
    // The assignment above has zeroed the record, so width, escapement, orientation, italic,
    // underline and strikeout stay 0. The height is a positive number of points and has to be
    // scaled before it is used for drawing.
    font->lfHeight = 11;
    font->lfWeight = FW_NORMAL;
    font->lfCharSet = GB2312_CHARSET;
    font->lfOutPrecision = 3;   // stroke
    font->lfClipPrecision = 2;  // stroke
    font->lfQuality = 1;
    font->lfPitchAndFamily = 2; // variable pitch
    font->lfFaceName = "宋体";
}

int CellStyle::Compare(const CellStyle& a, const CellStyle& b)
{
    // The sequence of these tests is the sort order, so moving a line reorders styles. A style
    // with horizontal alignment 0 sorts before one with 1, whatever their colours or fonts.
    if (int c = Cmp(a.m_nHoriAlign, b.m_nHoriAlign)) return c;
    if (int c = Cmp(a.m_nVertAlign, b.m_nVertAlign)) return c;
    if (int c = Cmp(a.m_nInputType, b.m_nInputType)) return c;
    if (int c = Cmp(a.m_nDataType, b.m_nDataType)) return c;
    if (int c = Cmp(a.m_nDecimal, b.m_nDecimal)) return c;
    if (int c = Cmp(a.m_nTextLength, b.m_nTextLength)) return c;
    if (int c = Cmp(a.m_BackColor, b.m_BackColor)) return c;
    if (int c = Cmp(a.m_ForeColor, b.m_ForeColor)) return c;
    if (int c = CompareFont(a.m_Font, b.m_Font)) return c;
    if (int c = Cmp(a.m_bShrinkToFit, b.m_bShrinkToFit)) return c;
    if (int c = Cmp(a.m_bWrapText, b.m_bWrapText)) return c;
    if (int c = Cmp(a.m_bVarText, b.m_bVarText)) return c;
    if (int c = Cmp(a.m_bWidthCheck, b.m_bWidthCheck)) return c;
    if (int c = Cmp(a.m_bThousandMark, b.m_bThousandMark)) return c;
    if (int c = Cmp(a.m_bHideFormula, b.m_bHideFormula)) return c;
    if (int c = Cmp(a.m_bProtected, b.m_bProtected)) return c;
    if (int c = Cmp(a.m_bShowZero, b.m_bShowZero)) return c;
    // Borders are compared in the order of BorderIndex, which works because BorderCount is the
    // last enumerator and also the array's size.
    for (int i = 0; i < BorderCount; ++i)
        if (int c = CompareBorder(a.m_Borders[i], b.m_Borders[i])) return c;
    return 0;
}

bool CellStyle::operator==(const CellStyle& other) const
{
    return m_nHoriAlign == other.m_nHoriAlign && m_nVertAlign == other.m_nVertAlign &&
           m_nInputType == other.m_nInputType && m_nDataType == other.m_nDataType &&
           m_nDecimal == other.m_nDecimal && m_nTextLength == other.m_nTextLength &&
           m_BackColor == other.m_BackColor && m_ForeColor == other.m_ForeColor && m_Font == other.m_Font &&
           m_bShrinkToFit == other.m_bShrinkToFit && m_bWrapText == other.m_bWrapText &&
           m_bVarText == other.m_bVarText && m_bWidthCheck == other.m_bWidthCheck &&
           m_bThousandMark == other.m_bThousandMark && m_bHideFormula == other.m_bHideFormula &&
           m_bProtected == other.m_bProtected && m_bShowZero == other.m_bShowZero &&
           std::equal(std::begin(m_Borders), std::end(m_Borders), std::begin(other.m_Borders));
}

bool CellStyle::operator<(const CellStyle& other) const
{
    return Compare(*this, other) < 0;
}

} // namespace ZelkorTable
