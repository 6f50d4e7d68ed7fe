#include "table/TextWidthMemo.h"

#include "platform/gdi/Dc.h"
#include "table/Cell.h"

namespace ZelkorTable {

TextWidthMemo::FontWidths& TextWidthMemo::Font(const LOGFONTA& font)
{
    // A column's cells mostly share one font: the last one is tried first.
    if (m_current < m_fonts.size() && m_fonts[m_current].font == font)
        return m_fonts[m_current];
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        if (m_fonts[i].font == font) {
            m_current = i;
            return m_fonts[i];
        }
    }
    m_fonts.push_back(FontWidths{font, {}});
    m_current = m_fonts.size() - 1;
    return m_fonts.back();
}

int TextWidthMemo::Width(CDC* dc, const LOGFONTA& font, const std::string& text)
{
    if (!dc)
        return 0;
    if (dc->IsPrinting() != m_bPrinting) {
        Clear();
        m_bPrinting = dc->IsPrinting();
    }
    {
        const FontWidths& known = Font(font);
        const auto found = known.widths.find(text);
        if (found != known.widths.end())
            return found->second;
    }
    if (m_count >= kMaxTexts)
        Clear();
    // Measured as CCell::GetExtent measures a cell.
    LOGFONTA measured = font;
    measured.lfHeight = CCell::FontHeightUnits(font.lfHeight);
    const CFont old = dc->SelectObject(CFont(measured));
    const int width = dc->GetTextExtent(text).cx;
    dc->SelectObject(old);
    Font(font).widths.emplace(text, width);
    ++m_count;
    return width;
}

void TextWidthMemo::Clear()
{
    m_fonts.clear();
    m_current = 0;
    m_count = 0;
}

}  // namespace ZelkorTable
