/*
 * Turns text into pieces that can stand inside generated JavaScript, and cuts the condition head
 * out of generated IF code. Table references go through the identifier test first and fall back to
 * an escaped literal used as a property key. The functions share no state and work on bytes, with
 * one three-byte test finding the Unicode line separators for both the literal and the comment
 * form.
 */
#include "formula/FormulaJsText.h"

#include <algorithm>
#include <array>

#include "formula/FormulaToken.h"

namespace Mirelda {

namespace {

// The length of the UTF-8 line separator or paragraph separator at the
// position, or 0.
std::size_t JsTextSeparatorAt(std::string_view text, std::size_t i)
{
    // The bound needs all three bytes inside the text, so a sequence cut off at the end counts as
    // ordinary bytes.
    if (i + 2 < text.size() && static_cast<unsigned char>(text[i]) == 0xE2
        && static_cast<unsigned char>(text[i + 1]) == 0x80
        && (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9))
        return 3;
    return 0;
}

// Words a JavaScript identifier may not be (the script text is lower-cased
// before it runs, so these are the lower-case forms).
bool JsTextReservedWord(std::string_view name)
{
    static constexpr std::array<std::string_view, 46> kWords = {
        "await", "break", "case", "catch", "class", "const", "continue", "debugger", "default", "delete",
        "do", "else", "enum", "export", "extends", "false", "finally", "for", "function", "if",
        "implements", "import", "in", "instanceof", "interface", "let", "new", "null", "package",
        "private", "protected", "public", "return", "static", "super", "switch", "this", "throw",
        "true", "try", "typeof", "var", "void", "while", "with", "yield"};
    return std::find(kWords.begin(), kWords.end(), name) != kWords.end();
}

bool JsTextPlainIdentifier(std::string_view name)
{
    // A leading digit would start a JavaScript number, so "1a" fails although its characters are
    // allowed.
    if (name.empty() || (name.front() >= '0' && name.front() <= '9'))
        return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
            || c == '$';
        if (!ok)
            return false;
    }
    // Lower-casing first makes "Class" fail too, since it would reach the engine as "class".
    return !JsTextReservedWord(FormulaLower(name));
}

} // namespace

std::string FormulaJsTableRef(std::string_view name)
{
    // A plain name keeps its case here, while a name such as "A-b" is looked up under the key
    // "a-b".
    if (JsTextPlainIdentifier(name))
        return std::string(name);
    // "this" of a function called without one is the global object; the
    // engine runs scripts without strict mode.
    return "(function(){return this;})()[" + FormulaJsLiteral(FormulaLower(name), '"') + "]";
}

std::string FormulaJsLiteral(std::string_view text, char quote)
{
    std::string out;
    out.reserve(text.size() + 2);
    out += quote;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\\': out += "\\\\"; continue;
        case '\'': out += "\\'"; continue;
        case '"': out += "\\\""; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        default: break;
        }
        if (JsTextSeparatorAt(text, i)) {
            out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            // With the loop's own step this passes the three bytes of the separator.
            i += 2;
            continue;
        }
        out += c;
    }
    out += quote;
    return out;
}

std::string FormulaJsCommentText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            out += ' ';
        } else if (JsTextSeparatorAt(text, i)) {
            out += ' ';
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::string FormulaJsIfHead(std::string_view js)
{
    constexpr std::string_view kBlank = " \t\r\n";
    std::size_t start = js.find_first_not_of(kBlank);
    // Leading comment lines are dropped one at a time; a last one without a line feed leaves
    // nothing, and the result is empty.
    while (start != std::string_view::npos && js.substr(start, 2) == "//") {
        const std::size_t end = js.find('\n', start);
        start = end == std::string_view::npos ? end : js.find_first_not_of(kBlank, end);
    }
    if (start == std::string_view::npos)
        return "";
    std::size_t i = start;
    char quote = 0;
    for (; i < js.size(); ++i) {
        const char c = js[i];
        if (quote) {
            // The escaped character is stepped over, so an escaped quote does not end the string.
            // A backslash at the very end pushes i past the size, which the final min corrects.
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '/' && i + 1 < js.size() && js[i + 1] == '/') {
            // Stops one short of the line feed, or of the end when there is none, because the loop
            // adds one.
            i = std::min(js.find('\n', i), js.size()) - 1;
        } else if (c == '/' && i + 1 < js.size() && js[i + 1] == '*') {
            const std::size_t end = js.find("*/", i + 2);
            i = end == std::string_view::npos ? js.size() - 1 : end + 1;
        } else if (c == '{') {
            break;
        }
    }
    // For if(a=="{"){b} the quoted brace is passed over and the result is if(a=="{").
    return std::string(js.substr(start, std::min(i, js.size()) - start));
}

} // namespace Mirelda
