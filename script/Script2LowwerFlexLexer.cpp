/*
 * Lower-cases script code in one left-to-right pass, switching on a state held between bytes. Each
 * turn of Scan's loop appends exactly the bytes it consumes, so the appended text is as long as
 * the input and offsets in the two agree. Besides the state, only the quote that opened the
 * current string is remembered.
 */
#include "script/Script2LowwerFlexLexer.h"

namespace {

enum class State { Normal, String, Comment };

inline char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

void Script2LowwerFlexLexer::Scan(std::string_view in, std::string& out)
{
    out.reserve(out.size() + in.size());
    State state = State::Normal;
    char closing = 0;
    const size_t n = in.size();
    size_t i = 0;
    while (i < n) {
        const char c = in[i];
        switch (state) {
        case State::Normal:
            if (c == '/' && i + 1 < n && in[i + 1] == '/') {
                // The line feed itself stays unconsumed, and the next turn copies it as a normal
                // byte.
                const size_t end = in.find('\n', i);
                const size_t stop = end == std::string_view::npos ? n : end;
                out.append(in.substr(i, stop - i));
                i = stop;
            } else if (c == '/' && i + 1 < n && in[i + 1] == '*') {
                out.append("/*");
                i += 2;
                state = State::Comment;
            } else if (c == '\'' || c == '"') {
                out.push_back(c);
                closing = c;
                ++i;
                state = State::String;
            } else {
                out.push_back(Lower(c));
                ++i;
            }
            break;
        case State::String:
            // The escaped byte is copied unexamined, so in 'a\'B' the inner quote does not end the
            // string and B keeps its case.
            if (c == '\\' && i + 1 < n && in[i + 1] != '\n') {
                out.push_back(c);
                out.push_back(in[i + 1]);
                i += 2;
            } else {
                out.push_back(c);
                ++i;
                if (c == '\n' || c == closing)
                    state = State::Normal;
            }
            break;
        case State::Comment:
            if (c == '*' && i + 1 < n && in[i + 1] == '/') {
                out.append("*/");
                i += 2;
                state = State::Normal;
            } else {
                out.push_back(c);
                ++i;
            }
            break;
        }
    }
}
