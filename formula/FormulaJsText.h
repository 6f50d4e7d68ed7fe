#pragma once

#include <string>
#include <string_view>

#include "formula/MireldaExport.h"

namespace Mirelda {

// Texts written into generated JavaScript. The formula texts come from task
// folders and packages, so nothing of theirs is pasted into the code as is.

// The text as a JavaScript string literal between the given quotes: the
// backslash, both quotes and the line terminators (line feed, carriage
// return, U+2028, U+2029) escaped, so that the script sees the text as
// written whatever it holds.
MIRELDA_API std::string FormulaJsLiteral(std::string_view text, char quote);

// A reference to the script object of a table. A name that is a plain
// identifier (ASCII letters, digits, "_" and "$", no reserved word) is
// written as it is, as the scripts have always named tables; any other name
// (a table ID from a book can hold anything) becomes a lookup of the
// global property by a string literal, under the lower-cased name the
// engine defines tables by, so that it can neither run as code nor break
// the script.
MIRELDA_API std::string FormulaJsTableRef(std::string_view name);

// The text made fit for a "//" comment line: every line terminator becomes
// a blank, so that nothing of it can end the comment.
MIRELDA_API std::string FormulaJsCommentText(std::string_view text);

// The head of the IF statement compiled from "IF <condition> then ...": the
// code up to, not including, the "{" that opens its block ("if(" + the
// condition's JavaScript + ")"), or all of it when there is none. The
// comment lines the compiler writes before a statement are left out, and a
// "{" inside a string constant or a comment opens no block: a condition's
// text constant may hold one. Every condition made of a formula is cut
// here, so that each evaluates the condition as written.
MIRELDA_API std::string FormulaJsIfHead(std::string_view js);

} // namespace Mirelda
