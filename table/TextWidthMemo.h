#pragma once

// Widths of cell texts as they measure on a context, each text shaped once.
// A query run again after each change of its design fits its columns to
// mostly the texts it showed before, and shaping a text is most of what a
// column's fit costs: a memo kept between the runs measures only the new
// ones. The widths equal CCell::GetExtent's on the same kind of context.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/types/LogFont.h"
#include "table/GrivaneExport.h"

class CDC;

namespace ZelkorTable {

class GRIVANE_API TextWidthMemo {
public:
    // The width of the text in the cell font (its height in points) on the
    // context, measured the first time it is asked for. A memo holds the
    // widths of one kind of context: asked on a printing context after a
    // screen one (or the other way), it starts over.
    int Width(CDC* dc, const LOGFONTA& font, const std::string& text);
    // The same for the text of one row of a column's fit. A column fitted
    // again mostly holds in each row the text it held at its last fit: that
    // row's last text and font are compared first, which reads the memo in
    // row order instead of hashing every text and chasing its node. Any
    // column and row numbers may be given; they only say where to look first.
    int RowWidth(CDC* dc, const LOGFONTA& font, const std::string& text, int column, int row);

    // RowWidth for the rows of one column on one context, as a column's fit
    // asks: the context's kind is checked once, and a font met again at the
    // address it was met at is not compared again. The fonts it is given
    // must not change while it lives (a const table's cell styles do not).
    class GRIVANE_API ColumnFit {
    public:
        ColumnFit(TextWidthMemo& memo, CDC& dc, int column);
        int RowWidth(const LOGFONTA& font, const std::string& text, int row);
        // The same for a number shown formatted: `raw` is its own text,
        // `format` names how it is formatted (equal names format alike) and
        // `formatted()` makes the text shown. A row that holds the same raw
        // text, format and font as at its last fit is not formatted again.
        template <class Formatted>
        int NumberWidth(const LOGFONTA& font, const std::string& raw, int format, Formatted formatted, int row)
        {
            SelectFont(font);
            if (const RowText* last = m_memo.LastOf(m_nColumn, row);
                last && last->width >= 0 && last->format == format && last->font == m_nFont && last->raw == raw)
                return last->width;
            const int width = RowWidth(font, formatted(), row);
            if (RowText* entry = m_memo.LastOf(m_nColumn, row)) {
                entry->raw = raw;
                entry->format = format;
            }
            return width;
        }

    private:
        // Makes the font the one of the rows that follow.
        void SelectFont(const LOGFONTA& font);

        TextWidthMemo& m_memo;
        CDC& m_dc;
        int m_nColumn;
        const LOGFONTA* m_pFont = nullptr;  // the font last met
        std::size_t m_nFont = 0;            // its entry in m_fonts
        std::size_t m_nStarts = 0;          // the memo's starts when it was found
    };

    void Clear();
    std::size_t GetCount() const { return m_count; }

    // More texts than this start the memo over before the next is added,
    // so a window left open through many runs keeps a bounded memo.
    static constexpr std::size_t kMaxTexts = 100000;

private:
    struct FontWidths {
        LOGFONTA font;
        std::unordered_map<std::string, int> widths;
    };
    // What a row of a column last asked for; width -1: nothing yet. For a
    // number, also its own text and its format (-1: the text was not a
    // formatted number's).
    struct RowText {
        std::string text;
        std::size_t font = 0;  // the entry in m_fonts
        int width = -1;
        std::string raw;
        int format = -1;
    };

    // The entry of the row of the column, null when it has none.
    RowText* LastOf(int column, int row)
    {
        if (column < 0 || row < 0)
            return nullptr;
        const auto c = static_cast<std::size_t>(column);
        const auto r = static_cast<std::size_t>(row);
        return c < m_rows.size() && r < m_rows[c].size() ? &m_rows[c][r] : nullptr;
    }

    FontWidths& Font(const LOGFONTA& font);
    // Starts over when the context is of the other kind.
    void UseContext(const CDC& dc);
    int LookUp(CDC& dc, const LOGFONTA& font, const std::string& text);
    // RowWidth once the context is in use and the font's entry found.
    int RowWidthOf(CDC& dc, const LOGFONTA& font, std::size_t fontEntry, const std::string& text, int column,
                   int row);

    std::vector<FontWidths> m_fonts;
    // By column, then by row (within kMaxTexts of each); started over with
    // the memo.
    std::vector<std::vector<RowText>> m_rows;
    std::size_t m_current = 0;  // the entry of the last font asked for
    std::size_t m_count = 0;
    // How many times the memo started over: font entries found before a
    // start are gone.
    std::size_t m_nStarts = 0;
    bool m_bPrinting = false;
};

}  // namespace ZelkorTable
