#pragma once

#include <string_view>

#include "formula/FormulaToken.h"
#include "formula/MireldaExport.h"

namespace Mirelda {

// The formula scanner: a longest-match scanner over one text with a normal
// state and a string state for each quote character. Names, keywords,
// comments and strings come lower-cased ("A" to "Z" only). Columns count a
// character by the bytes of its GBK form. The text must outlive the scanner.
class MIRELDA_API FormulaFlexLexer {
public:
    explicit FormulaFlexLexer(std::string_view text);

    // The next token into `token`; returns its type: 0 after the input,
    // -1 when the input ends inside a string.
    int lex(FormulaToken& token);

    // Where the scanner stands: the line counter and the columns of the
    // last token read.
    TokenPosition getPosition() const { return {m_nLine, m_nFirstColumn, m_nLastColumn}; }

private:
    int endOfInput(FormulaToken& token);
    int scanString(char quote, FormulaToken& token);
    int scanNumber(FormulaToken& token);
    int finish(FormulaToken& token, int type, int width);

    std::string_view m_text;
    std::size_t m_nPos = 0;
    int m_nLine = 1;
    int m_nColumn = 0;  // columns of the current line consumed so far
    int m_nFirstColumn = 0;
    int m_nLastColumn = 0;
    int m_nPendingOtherBytes = 0;
    bool m_bFinalEolSent = false;
    bool m_bEndedInString = false;
};

} // namespace Mirelda
