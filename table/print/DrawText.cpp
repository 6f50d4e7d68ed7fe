/*
 * Draws a line of text in a box that Draw itself resizes, so m_position fits the current text only
 * after a draw. The text shown is the dealt one, or the hint when there is no text at all. A box
 * bound to the table grows from an edge chosen by m_nBindPosition, while a free one keeps its
 * top-left corner. MoveTo changes the place only, not the size.
 */
#include "table/print/DrawText.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/Dc.h"

const char* const CDrawText::_typeID = "text";
const char* const CDrawText::kEmptyHint = "双击此处添加文本";

CDrawText::CDrawText(const CPoint& point, const std::string& text, const LogFont& font)
    : CDrawBase(CRect(point.x, point.y, point.x + 400, point.y + 50)), m_strText(text), m_logfont(font)
{
}

CDrawBase* CDrawText::Clone() const
{
    auto* copy = new CDrawText(*this);
    copy->DetachCopy();
    return copy;
}

void CDrawText::AdjustSizeByScale(const AffineTransform& scale)
{
    CDrawBase::AdjustSizeByScale(scale);
    auto scaled = [](int v, double f) {
        const double r = std::trunc(v * f);
        return (r >= -2147483647.0 && r <= 2147483647.0) ? static_cast<int>(r) : v;
    };
    if (m_sizeOption & 4)
        m_logfont.lfHeight = scaled(m_logfont.lfHeight, scale.GetScaleX());
    if (m_sizeOption & 8)
        m_logfont.lfHeight = scaled(m_logfont.lfHeight, scale.GetScaleY());
}

void CDrawText::Draw(CDC* dc)
{
    if (!dc)
        return;
    std::string shown = m_strDealText;
    if (shown.empty() && m_strText.empty())
        shown = kEmptyHint;

    // A copy, so m_logfont stays in points; 12 becomes 60 for this draw.
    LogFont font = m_logfont;
    // Points to table units; a height beyond any paper draws as the largest.
    font.lfHeight = static_cast<int>(std::clamp<long long>(static_cast<long long>(font.lfHeight) * 5, -1000000, 1000000));
    const CFont oldFont = dc->SelectObject(CFont(font));
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColor = dc->SetTextColor(m_logpen.lopnColor);

    CRect measured(0, 0, 0, 0);
    // Measures with the font selected above; before that the size would be for another font.
    dc->DrawText(shown, measured, DT_CALCRECT);
    const int w = measured.Width() + 5;
    const int h = measured.Height() + 5;
    const int dW = w - m_position.Width();
    const int dH = h - m_position.Height();
    CRect r = m_position;
    if (!m_bBindToTable) {
        r.right = r.left + w;
        r.bottom = r.top + h;
    } else {
        // Positions 0 to 2 keep the bottom edge and grow upwards, the others keep the top. Once
        // the box fits, dH is 0 and further draws leave it in place.
        if (m_nBindPosition >= 0 && m_nBindPosition <= 2)
            r.top -= dH;
        else
            r.bottom += dH;
        if (m_nBindPosition == 0 || m_nBindPosition == 3) {
            r.right += dW;
        } else if (m_nBindPosition == 1 || m_nBindPosition == 4) {
            // Grows to both sides: 100 wide with 120 needed moves left by 10. The right edge is
            // then set from the left, so an odd dW still gives the full width.
            r.left -= dW / 2;
            r.right = r.left + w;
        } else {
            r.left -= dW;
        }
    }
    m_position = r;
    CRect box = r;
    dc->DrawText(shown, box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SetTextColor(oldColor);
    dc->SetBkMode(oldMode);
    dc->SelectObject(oldFont);
}

void CDrawText::MoveTo(const CRect& position)
{
    const CRect moved(position.TopLeft(), m_position.Size());
    if (moved == m_position)
        return;
    m_position = moved;
    CalcDistance();
    SetModified();
}
