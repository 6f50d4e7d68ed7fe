#pragma once

// The text of a book's Data and Script elements and of a script suite's
// elements, rebuilt from the character data the parser delivers. Every piece
// is split at its line feeds; a run of k line feeds before other text becomes
// (k + 1) / 2 line feeds, and line feeds still pending at the end are
// dropped. So the result never depends on where the parser cuts its pieces,
// and texts of old installations read as they always did. The writers write
// every line feed of such a text twice (DoubleLineFeeds), so that a text
// written here reads back unchanged but for line feeds at its very end.

#include <string>
#include <string_view>

#include "table/GrivaneExport.h"

class GRIVANE_API TextCollector {
public:
    void Reset()
    {
        m_text.clear();
        m_nPending = 0;
    }
    void Add(std::string_view piece);
    const std::string& Text() const { return m_text; }
    std::string TakeText();

    // The text with each line feed written as two.
    static std::string DoubleLineFeeds(std::string_view text);

private:
    std::string m_text;
    int m_nPending = 0;
};
