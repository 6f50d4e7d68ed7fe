/*
 * Rebuilds text from parser pieces by counting line feeds instead of appending them, and writes
 * the halved run once other text follows.
 */
#include "table/xml/TextCollector.h"

void TextCollector::Add(std::string_view piece)
{
    while (!piece.empty()) {
        if (piece.front() == '\n') {
            ++m_nPending;
            piece.remove_prefix(1);
            continue;
        }
        const std::size_t lf = piece.find('\n');
        const std::string_view run = piece.substr(0, lf);
        if (m_nPending > 0) {
            // The count survives between calls: "a\n\n" then "\nb" has 3 pending and gives (3 + 1)
            // / 2 = 2 line feeds.
            m_text.append(static_cast<std::size_t>((m_nPending + 1) / 2), '\n');
            m_nPending = 0;
        }
        m_text.append(run);
        piece.remove_prefix(run.size());
    }
}

std::string TextCollector::TakeText()
{
    std::string text = std::move(m_text);
    Reset();
    return text;
}

std::string TextCollector::DoubleLineFeeds(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '\n')
            out += '\n';
    }
    return out;
}
