#include "asset/common/QuellixSelfRowbkclrCellRenderer.h"

#include "table/Table.h"

const std::string QuellixSelfRowbkclrCellRenderer::bkcolor = "bkcolor";

namespace {

// A run of digits at `at`, modulo 256, read digit by digit so that no run
// overflows; false when there is no digit.
bool ReadColourPart(const std::string& text, std::size_t& at, unsigned& value)
{
    const std::size_t start = at;
    value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
        value = (value * 10 + static_cast<unsigned>(text[at++] - '0')) % 256;
    return at > start;
}

// "RGB(" at `at`, letters in either case: the text is matched as if
// upper-cased, without making the upper-cased copy (painting asks for every
// cell of every row).
bool IsColourOpen(const std::string& text, std::size_t at)
{
    const auto upper = [&](std::size_t i) {
        const char c = text[i];
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    };
    return at + 4 <= text.size() && upper(at) == 'R' && upper(at + 1) == 'G' && upper(at + 2) == 'B' &&
           text[at + 3] == '(';
}

}  // namespace

// The pattern RGB\(([0-9]+),([0-9]+),([0-9]+)\) searched for at any place,
// the first match counting: matched by hand at every "RGB(" in turn.
bool QuellixSelfRowbkclrCellRenderer::ParseRowColor(const std::string& text, COLORREF& colour)
{
    for (std::size_t open = text.find('('); open != std::string::npos; open = text.find('(', open + 1)) {
        if (open < 3 || !IsColourOpen(text, open - 3))
            continue;
        std::size_t at = open + 1;
        unsigned parts[3] = {};
        bool matched = true;
        for (int k = 0; k < 3 && matched; ++k)
            matched = ReadColourPart(text, at, parts[k]) && at < text.size() && text[at++] == (k < 2 ? ',' : ')');
        if (matched) {
            colour = parts[0] + parts[1] * 256 + parts[2] * 65536;
            return true;
        }
    }
    return false;
}

COLORREF QuellixSelfRowbkclrCellRenderer::GetBackgroundColor(const CTable* table, int row, int col, CDC* dc,
                                                             const CCell* cell, bool printing)
{
    if (printing || !table)
        return QuellixCellRenderer::GetBackgroundColor(table, row, col, dc, cell, printing);
    COLORREF colour = 0;
    if (!ParseRowColor(table->GetRowProperty(row, bkcolor.c_str()), colour))
        return QuellixCellRenderer::GetBackgroundColor(table, row, col, dc, cell, false);
    return colour;
}

QuellixSelfRowbkclrCellRendererFacotry::QuellixSelfRowbkclrCellRendererFacotry()
    : m_pRenderer(new QuellixSelfRowbkclrCellRenderer())
{
}

QuellixSelfRowbkclrCellRendererFacotry::~QuellixSelfRowbkclrCellRendererFacotry()
{
    delete m_pRenderer;
}

QuellixSelfRowbkclrCellRendererFacotry::QuellixSelfRowbkclrCellRendererFacotry(
    QuellixSelfRowbkclrCellRendererFacotry& other)
    : ZelkorTable::DefaultCellRendererFactory(other), m_pRenderer(other.m_pRenderer)
{
    other.m_pRenderer = nullptr;
}

QuellixSelfRowbkclrCellRendererFacotry& QuellixSelfRowbkclrCellRendererFacotry::operator=(
    QuellixSelfRowbkclrCellRendererFacotry& other)
{
    if (&other != this) {
        if (m_pRenderer != other.m_pRenderer)
            delete m_pRenderer;
        m_pRenderer = other.m_pRenderer;
        other.m_pRenderer = nullptr;
    }
    return *this;
}

ZelkorTable::CellRenderer* QuellixSelfRowbkclrCellRendererFacotry::GetCellRenderer(const CTable*, int, int)
{
    return m_pRenderer;
}
