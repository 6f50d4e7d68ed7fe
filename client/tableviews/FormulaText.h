#pragma once

// The plain text in which the formula view shows and edits a task's
// formulas, without any window: the text of a node (the common script, all
// formulas, the cross-table formulas or one table) under a kind filter, its
// cutting at table headers ("//" + 15 "=" + name + 15 "=") and kind headers
// ("//" + 10 "-" + "运算公式"/"审核公式" + 10 "-"), and the writing of an
// edited text back into the formula list.
//
// Lines are counted as the editor counts them: CR LF, a lone LF and a lone
// CR each end one line.
//
// Sections of "all formulas" are matched to tables by name: the k-th section
// of a name belongs to the k-th table of that name, so two tables of one
// name keep their own formulas. A section that finds no table refuses the
// whole write before anything is removed.

#include <cstddef>
#include <string>
#include <vector>

class CNewTaskScript;
class CTable;

namespace Quarne {

// Node numbers of the formula tree; 0 and up is a table's index.
constexpr int FORMULA_NODE_COMMON = -3;
constexpr int FORMULA_NODE_CROSS = -2;
constexpr int FORMULA_NODE_ALL = -1;

// The section name of the cross-table formulas.
extern const char* const kCrossFormulaSection;  // "表间公式"

std::string FormulaTableHeader(const std::string& name);
// Kind 1 "运算公式", any other "审核公式".
std::string FormulaKindHeader(int kind);

// The editor text of a node under the kind filter (0 all, 1 calculation,
// 2 audit). Tables out of range give the empty text.
std::string BuildFormulaText(const CNewTaskScript& suite, const std::vector<CTable*>& tables, int node, int filter);

// The line breaks in [begin, end) of the text.
int CountFormulaLineBreaks(const std::string& text, std::size_t begin, std::size_t end);

// One table section of the text of node -1.
struct FormulaSection {
    std::string name;          // trailing "=" and blanks removed
    std::size_t header = 0;    // where its header line starts
    std::size_t body = 0;      // where the line after the header starts
    std::size_t end = 0;       // the next header, or the end of the text
    int bodyLine = 1;          // the editor line of the body's first line
    // The table it belongs to (k-th of the name); null for the cross-table
    // section and for a section that finds no table.
    CTable* table = nullptr;
    bool cross = false;
    bool matched = false;      // cross-table, or a table was found
};

// The sections of a text of node -1, matched to the tables.
std::vector<FormulaSection> CutFormulaSections(const std::string& text, const std::vector<CTable*>& tables);

// One kind part of a section body for the check: untrimmed, numbered from
// the line of its header (firstLine counts from 1 at the body's start).
struct FormulaKindPart {
    int kind = 1;
    std::string text;
    int firstLine = 1;
};

// The two kind parts of a body with filter 0 (none without a kind header).
std::vector<FormulaKindPart> SplitFormulaKindsForCheck(const std::string& body);
// The same for saving: each part from the line after its header, trimmed.
void SplitFormulaKindsForSave(const std::string& body, std::string& calc, std::string& audit);

// Writes the edited text of the node back into the list (the kinds of the
// filter replaced). False, with nothing changed and the name of the first
// section that finds no table in missing, when a section cannot be placed.
bool WriteFormulaText(CNewTaskScript& suite, const std::vector<CTable*>& tables, int node, int filter,
                      const std::string& text, std::string* missing);

// The name of the table whose section of a node -1 text holds the line
// (counted from 0); empty before the first header.
std::string FormulaSectionAtLine(const std::string& text, int line);

}  // namespace Quarne
