#pragma once

// Writes formatted text as a Rich Text Format document: paragraphs of runs,
// each run with its face, size, colour and weight. The head carries a font
// table of the faces used and a colour table of the colours used, in the
// order they first appear.
//
// Texts are UTF-8. "\", "{" and "}" get a backslash, a tab becomes "\tab ",
// and every character outside ASCII is written as "\uN?" (N the UTF-16 unit
// as a signed 16-bit number; two units for a character beyond the BMP), so
// that any reader shows it whatever its code page.

#include <string>
#include <vector>

#include "platform/types/Color.h"
#include "table/GrivaneExport.h"

class GRIVANE_API CRtfTextWriter {
public:
    // Appends a run to the current paragraph; a line feed in the text ends
    // the paragraph there.
    void AddRun(const std::string& text, const std::string& face, int halfPoints, COLORREF colour, bool bold);
    // Ends the current paragraph.
    void EndParagraph();
    // The whole document.
    std::string GetRtf() const;
    // Writes the document whole (a temporary file renamed over the target);
    // false, with the old file kept, when it cannot be written.
    bool SaveFile(const std::string& path) const;

private:
    struct Run {
        std::string text;
        int font = 0;
        int halfPoints = 20;
        int colour = 1;
        bool bold = false;
    };
    int FontIndex(const std::string& face);
    int ColourIndex(COLORREF colour);

    std::vector<std::string> m_faces;
    std::vector<COLORREF> m_colours;
    std::vector<std::vector<Run>> m_paragraphs{1};
};
