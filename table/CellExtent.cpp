/*
 * Works out which text of a cell counts for measuring and how large it is in a device context.
 * GetExtent gets the string through GetExtentText, selects the cell's font at its scaled height
 * and asks the context for the size. ExtentText makes the choice: nothing for an effective cell
 * spanning several rows or columns, the formatted number where ExtentNumber accepts the cell, an
 * empty string for text holding "//", else the cell's own text.
 */
#include "table/Cell.h"

#include "platform/gdi/Dc.h"
#include "platform/gdi/TableUnits.h"
#include "table/NumericText.h"

const CCell::FixedPen CCell::m_FixedPen{};

const CPen& CCell::FixedPen::operator[](int index) const
{
    static const CPen pens[4] = {CPen(PS_SOLID, 5, 0), CPen(PS_SOLID, 10, 0), CPen(PS_SOLID, 15, 0),
                                 CPen(PS_SOLID, 20, 0)};
    return pens[(index >= 0 && index < 4) ? index : 0];
}

int CCell::FontHeightUnits(double points)
{
    const double units = points * kTableUnitsPerPoint;
    // Written as a negated comparison so that NaN is caught here too: converting NaN or an
    // out-of-range double to int is undefined.
    if (!(units > -1000000.0))
        return -1000000;
    if (!(units < 1000000.0))
        return 1000000;
    return static_cast<int>(units);
}

// The result points to scratch or to m_strText, so it holds only while both stay alive and
// unchanged.
const std::string* CCell::ExtentText(std::string& scratch) const
{
    const CSize span = GetCoveredScale();
    if (IsEffective() && (span.cx > 1 || span.cy > 1))
        return nullptr;
    const std::string& own = m_strText;
    // A number's text holds no "//": it is formatted without looking for one.
    bool thousands = false;
    int decimals = 0;
    if (ExtentNumber(thousands, decimals)) {
        scratch = FormatNumericText(own, thousands, decimals);
        return &scratch;
    }
    if (own.find("//") != std::string::npos) {
        scratch.clear();
        return &scratch;
    }
    return &own;
}

bool CCell::ExtentNumber(bool& thousands, int& decimals) const
{
    const CSize span = GetCoveredScale();
    if ((IsEffective() && (span.cx > 1 || span.cy > 1)) || !IsNumeric() || !IsNumericText(m_strText))
        return false;
    thousands = IsThousand();
    decimals = GetDecimal();
    return true;
}

bool CCell::GetExtentText(std::string& text) const
{
    const std::string* measured = ExtentText(text);
    if (measured == nullptr)
        return false;
    if (measured != &text)
        text = *measured;
    return true;
}

CSize CCell::GetExtent(CDC* dc) const
{
    if (!dc)
        return CSize();
    std::string text;
    if (!GetExtentText(text))
        return CSize(0, 0);
    LogFont font = GetFont();
    font.lfHeight = FontHeightUnits(font.lfHeight);
    const CFont old = dc->SelectObject(CFont(font));
    const CSize extent = dc->GetTextExtent(text);
    dc->SelectObject(old);
    return extent;
}
