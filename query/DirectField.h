#pragma once

// The cell scripts of a compiled query that only read one value of the
// current unit, read without the script engine. The query compiler turns a
// reference to a table cell into "<table>.cells[<row>][<col>]" and the unit
// column into "<cover>.unitid"; run over thousands of units, entering the
// engine for each of them costs more than reading the value. A field gives
// the very text the script's value would give in the fill: it reads the
// cell as the table's script object reads it (the cell's text, through the
// table's model when bound; a number cell's text read as a number) and
// writes that as the fill writes script values. Whatever it cannot read as
// the script would (a row or column out of range, no data cell there, a
// text the engine would not keep byte for byte) it leaves to the script,
// which reports its errors as before.
//
// A field is made only when the engine's global object holds the table's
// script object under the name at the time (its "tableid" is the table's
// ID, for the cover its "unitid" the current unit), so that a name bound
// to something else keeps its script.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "query/QueryExport.h"

class CScriptDataSource;
class CScriptEngine;
class CTable;
class ReportDirectField;

namespace QueryDirect {

// The field of the predealt cell script over the task's tables, or null.
// Nothing is owned; all must outlive the field.
QUERY_API std::unique_ptr<ReportDirectField> MakeField(const std::string& script, const std::vector<CTable*>& tables,
    CScriptEngine* engine, CScriptDataSource* dataSource);

// A number cell's text read as the script objects read it (the cell's own
// reading, CCell::TextToNumber).
QUERY_API double CellNumber(std::string_view text);

// Whether the engine keeps the text byte for byte as a string value:
// well-formed UTF-8 without encoded surrogates.
QUERY_API bool KeepsText(std::string_view text);

} // namespace QueryDirect
