#include "table/Cell.h"

#include <locale.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>

#include "platform/text/Format.h"
#include "table/CellStyle.h"
#include "table/StyleManager.h"

int CCell::m_nDispContent = 0;
int CCell::m_nDrawMode = 0;
constinit const std::string CCell::s_strNoText;

// The hot part in its 64 bytes, then the names' block and two small fields:
// a table's store holds its cells side by side.
static_assert(sizeof(CCell) <= 80);

namespace {

const ZelkorTable::CellStyle& DefaultStyle()
{
    static const ZelkorTable::CellStyle style;
    return style;
}

// Powers of ten that are exact doubles.
constexpr double kCellExactTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Digits with at most one ".", at least one digit, no exponent: when the
// digits make an integer below 2^53 and the decimals are 22 at most, the
// digits and the power of ten are both exact doubles and their quotient is
// the correctly rounded value, which is what from_chars gives. False when
// the text is not of that form; from_chars decides then. `fixed` tells
// whether the text is all of that form with exactly six decimals, at most
// nine integer digits and no leading zero ("0.250000", "12.500000").
bool CellShortDecimal(std::string_view text, double& value, bool& fixed)
{
    constexpr std::uint64_t kExactLimit = std::uint64_t{1} << 53;
    std::uint64_t digits = 0;
    size_t count = 0;
    size_t decimals = 0;
    bool point = false;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            if (digits >= kExactLimit)
                return false;
            ++count;
            if (point)
                ++decimals;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (count == 0 || decimals >= std::size(kCellExactTens))
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
        return false;
    value = static_cast<double>(digits) / kCellExactTens[decimals];
    // Below 10^9 the number is within 6e-8 of the text's value, so "%f",
    // which rounds the number's exact value to six decimals, gives these
    // very digits back.
    const size_t whole = count - decimals;
    fixed = i == text.size() && decimals == 6 && whole >= 1 && whole <= 9 &&
            (text[0] != '0' || whole == 1);
    return true;
}

// from_chars reports a too small number as it does a too large one;
// strtod in the C locale tells them apart ("1e-400" is 0 or a denormal,
// "1e400" is HUGE_VAL). Only such texts come here.
double OutOfRangeNumber(std::string_view digits)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    const std::string copy(digits);
    return cLocale ? strtod_l(copy.c_str(), nullptr, cLocale) : HUGE_VAL;
}

double CellTextNumber(std::string_view text, bool& fixed)
{
    fixed = false;
    // The blanks of isspace in the C locale.
    size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || (text[start] >= '\t' && text[start] <= '\r')))
        ++start;
    if (start == text.size())
        return 0;
    const bool bare = start == 0;
    text.remove_prefix(start);
    bool negative = false;
    bool plus = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        plus = !negative;
        text.remove_prefix(1);
    }
    if (text.empty() || !((text.front() >= '0' && text.front() <= '9') || text.front() == '.'))
        return 0;
    double value = 0;
    bool shortFixed = false;
    if (CellShortDecimal(text, value, shortFixed)) {
        fixed = shortFixed && bare && !plus;
    } else {
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec == std::errc::result_out_of_range)
            value = OutOfRangeNumber(std::string_view(text.data(), end - text.data()));
        else if (ec != std::errc())
            return 0;
    }
    return negative ? -value : value;
}

}  // namespace

double CCell::TextToNumber(std::string_view text)
{
    bool fixed = false;
    return CellTextNumber(text, fixed);
}

void CCell::ReadTextNumber() const
{
    bool fixed = false;
    m_dNumber = CellTextNumber(m_strText, fixed);
    m_nNumberState = fixed ? NUMBER_FIXED_TEXT : NUMBER_READ;
}

CCell::CCell() = default;

CCell::CCell(const CCell& other)
    : m_nRunAttributes(0),
      m_nNumberState(other.m_nNumberState),
      m_nAttributes(other.m_nAttributes),
      m_dNumber(other.m_dNumber),
      m_pStyle(other.m_pStyle),
      m_MergeExtent(other.m_MergeExtent),
      m_strText(other.m_strText),
      m_nKeyOrder(other.m_nKeyOrder),
      m_nDisplayType(other.m_nDisplayType)
{
    CopyNamesOf(other);
}

void CCell::MakeNames(std::string CellNames::* member, std::string&& text)
{
    m_pNames = std::make_unique<CellNames>();
    (*m_pNames).*member = std::move(text);
}

void CCell::CopyNamesFrom(const CellNames& names)
{
    m_pNames = std::make_unique<CellNames>(names);
}

namespace {

// Most texts of most cells are empty: copying one empty text onto another
// changes nothing and is left out (tables copy cells by the ten thousand).
void CellAssignText(std::string& target, const std::string& source)
{
    if (!(source.empty() && target.empty()))
        target = source;
}

}  // namespace

CCell& CCell::operator=(const CCell& other)
{
    if (this != &other) {
        CellAssignText(m_strText, other.m_strText);
        m_nNumberState = other.m_nNumberState;
        m_dNumber = other.m_dNumber;
        AssignNamesOf(other);
        m_nKeyOrder = other.m_nKeyOrder;
        m_MergeExtent = other.m_MergeExtent;
        m_nAttributes = other.m_nAttributes;
        m_pStyle = other.m_pStyle;
        m_nDisplayType = other.m_nDisplayType;
    }
    m_nRunAttributes = 0;
    return *this;
}

void CCell::AssignNamesOf(const CCell& other)
{
    if (!m_pNames) {
        CopyNamesOf(other);
    } else if (other.m_pNames) {
        // The block stays, its texts now the other's.
        CellAssignText(m_pNames->m_strName, other.m_pNames->m_strName);
        CellAssignText(m_pNames->m_strDescription, other.m_pNames->m_strDescription);
        CellAssignText(m_pNames->m_strRemark, other.m_pNames->m_strRemark);
        CellAssignText(m_pNames->m_strDictName, other.m_pNames->m_strDictName);
    } else {
        m_pNames->m_strName.clear();
        m_pNames->m_strDescription.clear();
        m_pNames->m_strRemark.clear();
        m_pNames->m_strDictName.clear();
    }
}

CCell::CCell(CCell&& other) noexcept = default;
CCell& CCell::operator=(CCell&& other) noexcept = default;

void CCell::Init()
{
    if (m_pNames)
        m_pNames->m_strName.clear();
    m_MergeExtent = CSize(1, 1);
    m_nDisplayType = 1;
    m_nKeyOrder = NO_KEY_ORDER;
    m_nAttributes = ATTR_INITIAL;
    m_nRunAttributes = 0;
}

void CCell::SetAttribute(std::uint32_t mask, bool on)
{
    if (on)
        m_nAttributes |= mask;
    else
        m_nAttributes &= ~mask;
}

void CCell::SetRunAttribute(std::uint16_t mask, bool on)
{
    if (on)
        m_nRunAttributes = static_cast<std::uint16_t>(m_nRunAttributes | mask);
    else
        m_nRunAttributes = static_cast<std::uint16_t>(m_nRunAttributes & ~mask);
}

const ZelkorTable::CellStyle& CCell::Style() const
{
    // A cell inside a table always has a style; a loose cell reads the defaults.
    return m_pStyle ? *m_pStyle : DefaultStyle();
}

int CCell::GetDataType() const { return static_cast<int>(Style().GetDataType()); }
int CCell::GetDecimal() const { return static_cast<int>(Style().GetDecimal()); }
int CCell::GetTextWidth() const { return static_cast<int>(Style().GetTextLength()); }
int CCell::GetInputType() const { return static_cast<int>(Style().GetInputType()); }
unsigned CCell::GetHoriAlign() const { return Style().GetHoriAlign(); }
unsigned CCell::GetVertAlign() const { return Style().GetVertAlign(); }
COLORREF CCell::GetBackColor() const { return Style().GetBackColor(); }
COLORREF CCell::GetForeColor() const { return Style().GetForeColor(); }
LOGFONTA CCell::GetFont() const { return Style().GetFont(); }
COLORREF CCell::GetLineColor() const { return Style().GetLeftBorder().LineColor; }
bool CCell::IsThousand() const { return Style().IsThousandMark(); }
bool CCell::IsShrinkToFit() const { return Style().IsShrinkToFit(); }
bool CCell::IsWordBreak() const { return Style().IsWrapText(); }
bool CCell::IsVarText() const { return Style().IsVarText(); }
bool CCell::IsShowZero() const { return Style().IsShowZero(); }

int CCell::GetPenSize(int edge) const
{
    const ZelkorTable::CellStyle& style = Style();
    switch (edge) {
    case 0: return style.GetLeftBorder().LineWidth;
    case 1: return style.GetRightBorder().LineWidth;
    case 2: return style.GetTopBorder().LineWidth;
    case 3: return style.GetBottomBorder().LineWidth;
    default: return 0;
    }
}

bool CCell::IsReadOnly() const
{
    return Style().IsProtected() || GetAttribute(ATTR_READONLY);
}

bool CCell::IsNoEdit() const
{
    return IsReadOnly() || GetRunAttribute(RUN_FORMULA);
}

bool CCell::IsSumable() const
{
    return IsStore() && IsNumeric() && IsSum();
}

bool CCell::IsDictionInputType() const
{
    return IsStore() && IsText() && GetInputType() == 2 && !NameRef(&CellNames::m_strDictName).empty();
}

bool CCell::IsCheckWidth() const
{
    const ZelkorTable::CellStyle& style = Style();
    if (!style.IsWidthCheck())
        return false;
    return (style.GetDataType() == 0 && !style.IsVarText()) || style.GetDataType() == 1;
}

void CCell::SetAuditErrorFlag(int flag)
{
    if (flag == 1)
        SetRunAttribute(RUN_AUDIT_ERROR, true);
    else if (flag == 2)
        SetRunAttribute(RUN_REASON_AUDIT_ERROR, true);
    else
        SetRunAttribute(RUN_AUDIT_ERROR | RUN_REASON_AUDIT_ERROR, false);
}

std::string CCell::GetCellTypeLenString() const
{
    const ZelkorTable::CellStyle& style = Style();
    unsigned length = style.GetTextLength();
    switch (style.GetDataType()) {
    case 0: return style.IsVarText() ? std::string("M") : Format("C%u", length);
    case 1: return Format("N%u.%u", length, style.GetDecimal());
    case 2: return Format("L%u", length);
    case 3: return Format("D%u", length);
    default: return {};
    }
}

void CCell::GetLogFont(LOGFONTA* font)
{
    if (!font)
        return;
    *font = LOGFONTA{};
    font->lfHeight = 9;
    font->lfWeight = FW_NORMAL;
    font->lfCharSet = GB2312_CHARSET;
    font->lfOutPrecision = 3;
    font->lfClipPrecision = 2;
    font->lfQuality = 1;
    font->lfPitchAndFamily = 2;
    font->lfFaceName = "宋体";
}

void CopyCellWithStyle(CCell& target, ZelkorTable::StyleManager* targetManager, const CCell& source,
                       ZelkorTable::StyleManager* sourceManager)
{
    target = source;
    if (targetManager == sourceManager || !targetManager)
        return;
    const ZelkorTable::CellStyle* style = targetManager->Find(source.GetStyle());
    target.SetStyle(style ? style : targetManager->NewStyle(nullptr, -1));
}
