/*
 * Copies a text to the end of out, replacing placeholders such as ${name} with what the lookup
 * returns for the name. The scan jumps from one dollar sign to the next in a single pass, so
 * replacement text is not searched for further placeholders.
 */
#include "reportengine/ReplaceParamFlexLexer.h"

namespace {

bool IsParamBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsParamNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsParamNameChar(char c)
{
    return IsParamNameStart(c) || (c >= '0' && c <= '9');
}

// The placeholder starting at pos: its length and name, or 0.
std::size_t MatchPlaceholder(std::string_view in, std::size_t pos, std::string_view& name)
{
    if (in.substr(pos, 2) != "${")
        return 0;
    std::size_t i = pos + 2;
    while (i < in.size() && IsParamBlank(in[i]))
        ++i;
    // A digit cannot start a name, so ${1a} and ${} are no placeholders and stay in the text as
    // written.
    if (i >= in.size() || !IsParamNameStart(in[i]))
        return 0;
    const std::size_t nameStart = i;
    while (i < in.size() && IsParamNameChar(in[i]))
        ++i;
    name = in.substr(nameStart, i - nameStart);
    while (i < in.size() && IsParamBlank(in[i]))
        ++i;
    if (i >= in.size() || in[i] != '}')
        return 0;
    // The length counts both braces and the blanks: "${ ab }" at position 0 closes at i = 6 and
    // gives 7, with the name "ab".
    return i + 1 - pos;
}

}  // namespace

void ReplaceParamFlexLexer::Scan(std::string_view in, const Lookup& lookup, std::string& out)
{
    out.reserve(out.size() + in.size());
    std::size_t pos = 0;
    while (pos < in.size()) {
        const std::size_t next = in.find('$', pos);
        if (next == std::string_view::npos) {
            out.append(in.substr(pos));
            return;
        }
        out.append(in.substr(pos, next - pos));
        pos = next;
        std::string_view name;
        if (const std::size_t length = MatchPlaceholder(in, pos, name)) {
            out += lookup(name);
            pos += length;
        } else {
            // Only the dollar sign is passed through, so the scan resumes right after it: in
            // "$${a}" the first one is copied and the second still opens a placeholder.
            out += in[pos];
            ++pos;
        }
    }
}
