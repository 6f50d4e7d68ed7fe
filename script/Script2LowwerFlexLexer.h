#pragma once

// The scanner behind CScriptEngine::PredealScript: copies script text,
// lower-casing every byte "A" to "Z" outside string literals and comments.
//
// Three states, normal, string and comment; at each position the longest
// rule wins:
//   normal   "//" up to the line feed    copied            normal
//            "/*"                        copied            comment
//            ' or "                      copied            string, closed by it
//            any other byte              lower-cased       normal
//   string   "\" and a byte but LF       both copied       string
//            line feed                   copied            normal
//            any other byte              copied            normal at the closing quote
//   comment  "*/"                        copied            normal
//            any other byte              copied            comment
// The end of the text ends the scan in any state. Bytes of multi-byte UTF-8
// characters are never letters, so Chinese text passes unchanged.

#include <string>
#include <string_view>

class Script2LowwerFlexLexer {
public:
    // Appends the filtered text to out.
    static void Scan(std::string_view in, std::string& out);
};
