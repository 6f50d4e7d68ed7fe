/*
 * Turns the engine's formula text into its token list. Run calls ScanOne until "|", the readers
 * move m_pos forward and fill references the engine owns, and the first false ends the scan.
 * Position, lists and brace flags are set only at construction, so a scanner serves for one Run.
 */
#pragma once

// The scanner of CDbfFormulaEngine (inside the engine only).

#include "plugins/template/DbfFormulaTypes.h"

namespace ZvTemplate {

struct CDbfFormulaEngine::Scanner {
    explicit Scanner(CDbfFormulaEngine& engine);
    // Fills the engine's token list; false on a scanning error.
    bool Run();

private:
    bool Fail(const std::string& message);
    unsigned char At(std::size_t at) const;
    void SkipSpaces();
    Ref* NewRef();
    bool Push(FOp op, Ref* ref = nullptr);
    bool ReadNumber(int& value);
    bool ReadSignedNumber(int& value);
    bool ReadName(std::string& name);
    bool ReadRowRef(Ref& ref);
    bool ReadBracketRef(Ref& ref);
    bool ReadAliasedRef(Ref& ref);
    bool ReadUnderscoreRef(Ref& ref);
    bool ReadDelimitedName(Ref& ref, char close, const char* unclosed);
    bool ReadRangeTail(Ref& ref);
    bool ReadNamedRef(Ref& ref, const std::string& name);
    bool ReadInnerRef(Ref& ref);
    bool ReadQuotedParam(std::string& text);
    bool ReadCellParams(Ref& ref);
    bool ReadReferenceFunction(int special);
    bool ReadWord();
    bool ReadNumberOrName();
    bool ReadTextLiteral();
    bool ReadParameter();
    bool NegationHere() const;
    bool ScanOne(bool& done);
    bool LikeOperandsFit(const std::vector<Token>& list) const;

    CDbfFormulaEngine& m_engine;
    const std::string& m_text;
    std::size_t m_pos = 0;
    std::vector<Token> m_list;
    // The tokens ahead of "{", until "}" moves them back to m_list.
    std::vector<Token> m_before;
    // The tokens between the braces, which Run makes the condition of an IF.
    std::vector<Token> m_condition;
    bool m_inBraces = false;
    bool m_hadBraces = false;
};

void FormulaKeywordsInit();

}  // namespace ZvTemplate
