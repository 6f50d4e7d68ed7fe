#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "formula/MireldaExport.h"

class CTable;
class IProperties;

namespace Mirelda {

class FormulaEngine;
class FormulaFunctionFactory;

// One part of a source text: formula text, or script text kept verbatim.
struct ScriptPart {
    bool formula = true;
    int line = 0;  // the part's marker line; for the first part the start line
    std::string text;
};

// Cuts a source text at its "%formula" and "%script" marker lines and joins
// the JavaScript of its formula parts with its script parts. Compilation
// never stops at an error: every part is compiled and written, and the
// errors of all formula parts of one call stay in the engine, in order.
class MIRELDA_API FormulaCompiler {
public:
    static const char* const FORMULA;  // "%formula"
    static const char* const SCRIPT;   // "%script"

    // startMode: whether text before the first marker is formula text. The
    // settings are copied; the factory must outlive the compiler.
    FormulaCompiler(bool startMode, const std::vector<CTable*>& tables, FormulaFunctionFactory* factory,
        const IProperties* settings);
    virtual ~FormulaCompiler();
    FormulaCompiler(const FormulaCompiler&) = delete;
    FormulaCompiler& operator=(const FormulaCompiler&) = delete;

    FormulaEngine* getFormulaEngine() { return m_pEngine.get(); }

    void split(const char* source, int startLine, std::vector<std::unique_ptr<ScriptPart>>& parts) const;

    void toJavaScript(const std::vector<std::unique_ptr<ScriptPart>>& parts, std::ostream& declarations,
        std::ostream& body);
    // Also records the source as the text under compilation for the cell
    // formula registry.
    void toJavaScript(const char* source, std::ostream& declarations, std::ostream& body);
    // Declarations and body in one text, in the order of writing.
    std::string toJavaScript(const char* source);
    void toJavaScript(const char* source, std::string& declarations, std::string& body);
    void toJavaScript(const std::string& source, std::string& declarations, std::string& body);

    // The JavaScript functions that generated code calls, to be run once in
    // an engine before any generated text.
    static const char* getFormulaCommonJavaScript();

    // True when the text holds only blanks, tabs and carriage returns up to
    // the next line feed or its end.
    static bool isEndOfLineWhiteSpace(const char* text);
    // The next line feed, or the terminating zero.
    static const char* skipWhiteSpace(const char* text);

private:
    bool m_bStartMode;
    std::unique_ptr<FormulaEngine> m_pEngine;
};

} // namespace Mirelda
