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

void TextWidthMemo::UseContext(const CDC& dc)
{
    if (dc.IsPrinting() != m_bPrinting) {
        Clear();
        m_bPrinting = dc.IsPrinting();
    }
}

int TextWidthMemo::LookUp(CDC& dc, const LOGFONTA& font, const std::string& text)
{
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
    const CFont old = dc.SelectObject(CFont(measured));
    const int width = dc.GetTextExtent(text).cx;
    dc.SelectObject(old);
    Font(font).widths.emplace(text, width);
    ++m_count;
    return width;
}

int TextWidthMemo::Width(CDC* dc, const LOGFONTA& font, const std::string& text)
{
    if (!dc)
        return 0;
    UseContext(*dc);
    return LookUp(*dc, font, text);
}

int TextWidthMemo::RowWidth(CDC* dc, const LOGFONTA& font, const std::string& text, int column, int row)
{
    if (!dc)
        return 0;
    UseContext(*dc);
    Font(font);
    return RowWidthOf(*dc, font, m_current, text, column, row);
}

int TextWidthMemo::RowWidthOf(CDC& dc, const LOGFONTA& font, std::size_t fontEntry, const std::string& text,
                              int column, int row)
{
    // Rows and columns past the memo's bound are only looked up.
    if (column < 0 || row < 0 || static_cast<std::size_t>(column) >= kMaxTexts ||
        static_cast<std::size_t>(row) >= kMaxTexts)
        return LookUp(dc, font, text);
    const std::size_t c = static_cast<std::size_t>(column);
    const std::size_t r = static_cast<std::size_t>(row);
    if (c < m_rows.size() && r < m_rows[c].size()) {
        const RowText& last = m_rows[c][r];
        if (last.width >= 0 && last.font == fontEntry && last.text == text)
            return last.width;
    }
    const int width = LookUp(dc, font, text);
    // The look-up may have started the memo over: the font's entry is
    // then another one, and the rows are gone.
    Font(font);
    if (m_rows.size() <= c)
        m_rows.resize(c + 1);
    std::vector<RowText>& rows = m_rows[c];
    if (rows.size() <= r)
        rows.resize(r + 1);
    RowText& entry = rows[r];
    entry.text = text;
    entry.font = m_current;
    entry.width = width;
    entry.format = -1;
    return width;
}

TextWidthMemo::ColumnFit::ColumnFit(TextWidthMemo& memo, CDC& dc, int column)
    : m_memo(memo), m_dc(dc), m_nColumn(column)
{
    m_memo.UseContext(dc);
}

void TextWidthMemo::ColumnFit::SelectFont(const LOGFONTA& font)
{
    // The context stays the fit's, so its kind was checked once; a font at
    // the address last met is the same font unless the memo started over.
    if (&font != m_pFont || m_nStarts != m_memo.m_nStarts) {
        m_memo.Font(font);
        m_pFont = &font;
        m_nFont = m_memo.m_current;
        m_nStarts = m_memo.m_nStarts;
    }
}

int TextWidthMemo::ColumnFit::RowWidth(const LOGFONTA& font, const std::string& text, int row)
{
    SelectFont(font);
    // The row's last text first, here, where it costs no more than the
    // comparison; anything else the whole way.
    const std::size_t c = static_cast<std::size_t>(m_nColumn);
    const std::size_t r = static_cast<std::size_t>(row);
    if (m_nColumn >= 0 && row >= 0 && c < m_memo.m_rows.size() && r < m_memo.m_rows[c].size()) {
        const RowText& last = m_memo.m_rows[c][r];
        if (last.width >= 0 && last.font == m_nFont && last.text == text)
            return last.width;
    }
    return m_memo.RowWidthOf(m_dc, font, m_nFont, text, m_nColumn, row);
}

void TextWidthMemo::Clear()
{
    m_rows.clear();
    m_fonts.clear();
    m_current = 0;
    m_count = 0;
    ++m_nStarts;
}

}  // namespace ZelkorTable
