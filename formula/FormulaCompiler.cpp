/*
 * Turns a source text that mixes formula and script sections into JavaScript. split cuts the text
 * into parts at the marker lines; the toJavaScript that takes parts copies script parts to the
 * body as they are and sends formula parts one by one through the engine, whose parse drops its
 * own error list each time, so the errors are carried along separately. The overloads that take a
 * source end in that one and first store the text in the static m_strFormula, from which the
 * context registers it on demand.
 */
#include "formula/FormulaCompiler.h"

#include <cstring>
#include <ostream>
#include <sstream>

#include "formula/CellFormulaManager.h"
#include "formula/FormulaEngine.h"

namespace Mirelda {

const char* const FormulaCompiler::FORMULA = "%formula";
const char* const FormulaCompiler::SCRIPT = "%script";

namespace {

bool CompilerStartsWithNoCase(const char* text, const char* marker)
{
    // Only the text is folded, so the marker has to be in lower case. At the end of the text c is
    // zero, which differs from the marker character, so the loop does not read past the
    // terminator.
    for (; *marker; ++text, ++marker) {
        char c = *text;
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != *marker)
            return false;
    }
    return true;
}

// Whether a marker line starts here; which kind it opens.
bool CompilerIsMarker(const char* text, bool& formula)
{
    const std::size_t formulaLength = std::strlen(FormulaCompiler::FORMULA);
    const std::size_t scriptLength = std::strlen(FormulaCompiler::SCRIPT);
    // The prefix test comes first because it proves the text long enough for the offset behind it.
    // "%Formula" followed by blanks is a marker, "%formulas" is not.
    if (CompilerStartsWithNoCase(text, FormulaCompiler::FORMULA)
        && FormulaCompiler::isEndOfLineWhiteSpace(text + formulaLength)) {
        formula = true;
        return true;
    }
    if (CompilerStartsWithNoCase(text, FormulaCompiler::SCRIPT)
        && FormulaCompiler::isEndOfLineWhiteSpace(text + scriptLength)) {
        formula = false;
        return true;
    }
    return false;
}

} // namespace

FormulaCompiler::FormulaCompiler(bool startMode, const std::vector<CTable*>& tables,
    FormulaFunctionFactory* factory, const IProperties* settings)
    : m_bStartMode(startMode), m_pEngine(std::make_unique<FormulaEngine>())
{
    m_pEngine->init(false, tables, nullptr, factory, settings);
}

// Defined here because the unique_ptr needs the complete FormulaEngine type, which the header only
// declares.
FormulaCompiler::~FormulaCompiler() = default;

bool FormulaCompiler::isEndOfLineWhiteSpace(const char* text)
{
    for (; *text && *text != '\n'; ++text) {
        if (*text != ' ' && *text != '\t' && *text != '\r')
            return false;
    }
    return true;
}

const char* FormulaCompiler::skipWhiteSpace(const char* text)
{
    // Passes over any character, not just blanks, so it also steps over the marker word itself.
    while (*text && *text != '\n')
        ++text;
    return text;
}

void FormulaCompiler::split(const char* source, int startLine, std::vector<std::unique_ptr<ScriptPart>>& parts) const
{
    auto add = [&parts](bool formula, int line) {
        auto part = std::make_unique<ScriptPart>();
        part->formula = formula;
        part->line = line;
        parts.push_back(std::move(part));
        // Stays valid when the vector grows, since the part itself lives on the heap.
        return parts.back().get();
    };
    ScriptPart* current = add(m_bStartMode, startLine);
    int line = startLine + 1;
    const char* p = source ? source : "";

    // A marker line opens a new part whose text starts with the line feed
    // that ends the marker line; a marker on the last line opens nothing.
    bool formula = false;
    if (CompilerIsMarker(p, formula)) {
        p = skipWhiteSpace(p);
        if (!*p)
            return;
        current = add(formula, line);
    }
    while (*p) {
        const char* lineFeed = std::strchr(p, '\n');
        if (!lineFeed) {
            current->text.append(p);
            break;
        }
        current->text.append(p, static_cast<std::size_t>(lineFeed - p));
        p = lineFeed;
        ++line;
        if (CompilerIsMarker(p + 1, formula)) {
            p = skipWhiteSpace(p + 1);
            if (!*p)
                return;
            current = add(formula, line);
            continue;
        }
        current->text += *p++;
    }
}

void FormulaCompiler::toJavaScript(const std::vector<std::unique_ptr<ScriptPart>>& parts,
    std::ostream& declarations, std::ostream& body)
{
    // Each parse starts a list of its own; the errors of every formula part
    // are gathered here and handed back to the engine at the end.
    FormulaErrors errors;
    // Without a formula part, nothing else in this call would drop the errors of an earlier one.
    m_pEngine->clear();
    for (const auto& part : parts) {
        if (!part->formula) {
            body << part->text << '\n';
            continue;
        }
        m_pEngine->parseText(part->text);
        for (auto& error : m_pEngine->m_errors)
            errors.push_back(std::move(error));
        // The moves left null pointers behind, so the list is emptied before generation.
        m_pEngine->m_errors.clear();
        m_pEngine->toJavaScript(declarations, body);
        body << '\n';
    }
    m_pEngine->m_errors = std::move(errors);
}

void FormulaCompiler::toJavaScript(const char* source, std::ostream& declarations, std::ostream& body)
{
    CCellFormulaManager::m_strFormula = source ? source : "";
    std::vector<std::unique_ptr<ScriptPart>> parts;
    split(source, 0, parts);
    toJavaScript(parts, declarations, body);
}

std::string FormulaCompiler::toJavaScript(const char* source)
{
    std::ostringstream out;
    toJavaScript(source, out, out);
    return out.str();
}

void FormulaCompiler::toJavaScript(const char* source, std::string& declarations, std::string& body)
{
    std::ostringstream declarationStream;
    std::ostringstream bodyStream;
    toJavaScript(source, declarationStream, bodyStream);
    declarations = declarationStream.str();
    body = bodyStream.str();
}

void FormulaCompiler::toJavaScript(const std::string& source, std::string& declarations, std::string& body)
{
    toJavaScript(source.c_str(), declarations, body);
}

} // namespace Mirelda
