#pragma once

// The plug-ins' expression language over DBF records. A formula is compiled
// once into a tree, bound to a set of open keyed tables (alias -> table, not
// owned) and evaluated against their current records, giving a number or a
// text. Tables with the field P_FIX hold several rows per unit: the
// aggregates SUM, MAX, MIN and AVG run over all rows of the current unit.
//
// Texts cross this interface in UTF-8; inside, every text is held in its GBK
// form, so that lengths, slices, LIKE's "?" and comparisons count bytes as
// the language defines them. A slice never splits a character.
//
// Every scan and parse state lives in the engine: engines compile and
// evaluate in any interleaving. The limits (10240 bytes of text, 200 tokens,
// 50 before and 50 inside a brace condition, names of 19 bytes, LIKE operands
// of 103 bytes) are checked while scanning, before anything is allocated;
// they also bound the nesting depth, so no walk recurses deeper than about
// 200 levels.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dbf/Database.h"

namespace ZvTemplate {

// The name by which the language knows a table: in ASCII capitals, and a
// name of letters followed by digits alone without the digits' leading
// zeros, as the scanner reads a name ("T01", "t1" and "T1" are the table
// "T1"). Every name a formula or a mapping gives for a table is compared in
// this form.
std::string FormulaTableKey(const std::string& name);

// Orders table names by their FormulaTableKey: a map so ordered finds the
// table of "T01" under "T1" and the other way round.
struct FormulaTableLess {
    bool operator()(const std::string& a, const std::string& b) const
    {
        return FormulaTableKey(a) < FormulaTableKey(b);
    }
};

class CDbfFormulaEngine {
public:
    enum Kind { KIND_NUMBER = 1, KIND_TEXT = 2 };
    using TableMap = std::map<std::string, MnDatabase*, FormulaTableLess>;

    CDbfFormulaEngine();
    ~CDbfFormulaEngine();
    CDbfFormulaEngine(const CDbfFormulaEngine&) = delete;
    CDbfFormulaEngine& operator=(const CDbfFormulaEngine&) = delete;

    // 0 when the formula compiled, 1 otherwise (reasons in GetError).
    int Compile(const std::string& formula);
    // The default table is the entry of defaultKey; an empty key takes the
    // entry with the smallest key.
    void BindTables(TableMap* tables, const std::string& defaultKey);
    void ResolveFields();
    // Appends the alias of every reference to a named table.
    void CollectTableNames(std::vector<std::string>& names) const;
    // 0 with the result, 1 when the current records cannot be evaluated.
    // Without numberText a number result leaves text empty when the formula
    // is a single field: the loader writes numbers as numbers, and making
    // the text of every field read would be most of a conversion's work.
    int Evaluate(std::string& text, double& number, int& kind, bool numberText = true);
    // After ResolveFields: true when the formula is one binary number field
    // of a bound table and nothing else, with that table and the field's
    // order. Its value is then the field's double of the table's current
    // record, and no value when the table is past its end: a caller reading
    // it for every record may do so itself, without an evaluation.
    bool GetBinaryField(MnDatabase*& table, int& field) const;

    bool IsCompiled() const { return m_tree != nullptr; }
    const std::string& GetError() const { return m_error; }
    // The host's current period number, read by MONTH and DAY (0 when none).
    void SetPeriodNumber(const int* period) { m_period = period; }

    struct Ref;
    struct Node;
    struct Token;
    struct Plan;

private:
    struct Scanner;
    struct Parser;
    struct Evaluator;

    void AddError(const std::string& message);
    void Clear();

    std::string m_error;
    std::string m_text;  // GBK, ended by "|"
    std::vector<Token> m_tokens;
    std::vector<std::unique_ptr<Ref>> m_refs;
    std::vector<std::unique_ptr<Node>> m_nodes;
    Node* m_tree = nullptr;
    // The references an evaluation reads from the tables, in tree order,
    // gathered on the first evaluation of m_fetchFor.
    std::vector<Ref*> m_fetch;
    const Node* m_fetchFor = nullptr;
    // The flat form of the bound tree, made by ResolveFields when the tree
    // is numbers only; null otherwise (the tree is walked instead).
    std::unique_ptr<Plan> m_plan;
    TableMap* m_tables = nullptr;
    MnDatabase* m_default = nullptr;
    int m_ifDefault = 1;
    const int* m_period = nullptr;
};

}  // namespace ZvTemplate
