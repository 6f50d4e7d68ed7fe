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

    FontWidths& Font(const LOGFONTA& font);

    std::vector<FontWidths> m_fonts;
    std::size_t m_current = 0;  // the entry of the last font asked for
    std::size_t m_count = 0;
    bool m_bPrinting = false;
};

}  // namespace ZelkorTable
