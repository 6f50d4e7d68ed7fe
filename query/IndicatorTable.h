#pragma once

// Indicator references and the template tables made from them. A reference
// names one cell of a task table: its table ID and its field name in square
// brackets ("T01[F12]"); a text may hold several of them in an expression.
// A reference that names no task table, or no cell of it, is skipped: no
// format is copied and no description taken, the text is kept.
//
// The task tables are only read; the tables made here belong to the caller.
// A table made without a style manager gets a new one of its own.

#include <memory>
#include <string>
#include <vector>

#include "query/QueryExport.h"
#include "report/ui/DlgSelectScalars.h"

class CCell;
class CTable;
class IProperties;
class IScript;

namespace ZelkorTable {
class DictionFactory;
class StyleManager;
}  // namespace ZelkorTable

namespace Query {

using STSCALARS = Report::CDlgSelectScalars::STSCALARS;

// The cell gets type, length, decimals and alignment of the first
// reference's cell and the whole text as its value, as one undo step
// "serial". Nothing without a reference that names a cell.
QUERY_API void SetIndicatorCell(CTable* table, int row, int col, const char* text,
                                const std::vector<CTable*>& tasks);
// The cell the first reference of the text names, or null.
QUERY_API CCell* FindIndicatorCell(const char* text, const std::vector<CTable*>& tasks);

// A table "A" of one indicator per column (across) or per row (down), with
// a heading row or column "指标" and, with a total, "合计" before it.
QUERY_API std::unique_ptr<CTable> BuildIndicatorTable(const STSCALARS& scalars, const std::vector<CTable*>& tasks,
                                                      bool withTotal, bool across,
                                                      ZelkorTable::StyleManager* styles);
QUERY_API std::unique_ptr<CTable> BuildIndicatorTableAcross(const STSCALARS& scalars,
                                                            const std::vector<CTable*>& tasks, bool withTotal,
                                                            ZelkorTable::StyleManager* styles);
QUERY_API std::unique_ptr<CTable> BuildIndicatorTableDown(const STSCALARS& scalars,
                                                          const std::vector<CTable*>& tasks, bool withTotal,
                                                          ZelkorTable::StyleManager* styles);
// One row of the indicators, each cell formatted as its indicator's;
// "发生内部错误,选定的指标单元格不存在" for one that names no cell.
QUERY_API std::unique_ptr<CTable> BuildIndicatorRowTable(const STSCALARS& scalars,
                                                         const std::vector<CTable*>& tasks,
                                                         ZelkorTable::StyleManager* styles);

// The tables as a template book, replacing the file whole; false after the
// save message when it cannot be written (the old file stays).
QUERY_API bool WriteTemplateFile(const char* path, const std::vector<CTable*>& tables, IProperties* settings,
                                 IScript* script, ZelkorTable::DictionFactory* dictions);

// The text with each whole occurrence of the references wrapped once in
// "Flt(…)", or "FltSum(…)" with floatSum; an occurrence that follows a
// letter, digit or "_" is part of a longer name and stays.
QUERY_API std::string WrapFloatReferences(const std::string& text, const std::vector<std::string>& references,
                                          bool floatSum);

}  // namespace Query
