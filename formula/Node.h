#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "formula/FormulaError.h"
#include "formula/MireldaExport.h"
#include "formula/TokenPosition.h"

namespace Mirelda {

class FormulaContext;

// Base of every syntax-tree node. A node owns its children. After parsing,
// each statement is resolved (names become table and cell references),
// checked, and later generated as JavaScript; the generation hooks
// (outputDeclarations, toJavaScript, collectAuditCells, collectFltAggregates,
// hasAggregateDivisor) are overridden where a construct generates code.
class MIRELDA_API Node {
public:
    Node() = default;
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // A replacement for this node, or null when it stays.
    virtual std::unique_ptr<Node> resolve(FormulaContext& context);
    // Appends an error record for each failure; false when any failed.
    virtual bool check(FormulaContext& context, FormulaErrors& errors);
    // 0 most nodes, 1 a reference to several cells, 2 a table, 3 one cell.
    virtual int getType() const;
    // The node as source text, for comments and messages.
    virtual std::string toString() const;

    void setPosition(const TokenPosition& position) { m_position = position; }
    void setPosition(int line, int firstColumn, int lastColumn) { m_position = {line, firstColumn, lastColumn}; }
    TokenPosition* getPosition() { return &m_position; }
    const TokenPosition& position() const { return m_position; }

    // The table name of a table node; empty for most nodes.
    virtual std::string getName() const;

    virtual void outputDeclarations(FormulaContext& context, std::ostream& declarations);
    virtual void toJavaScript(FormulaContext& context, std::ostream& body);
    virtual void collectAuditCells(FormulaContext& context, std::vector<std::string>& cells);
    virtual void collectFltAggregates(std::vector<Node*>& aggregates);
    virtual bool hasAggregateDivisor() const;
    // Appends the direct children in order.
    virtual void getChildren(std::vector<Node*>& children) const;

    // Set on an expression written before "[" (a table prefix, as in t01[3,4]).
    bool isTablePrefix() const { return m_bTablePrefix; }
    void setTablePrefix(bool on) { m_bTablePrefix = on; }

protected:
    // Resolves a child and puts its replacement, if any, in its place.
    static void resolveChild(std::unique_ptr<Node>& child, FormulaContext& context);
    // Checks every child in order; false when any failed.
    bool checkChildren(FormulaContext& context, FormulaErrors& errors) const;
    void addError(FormulaErrors& errors, std::string message) const;
    static std::string textOf(const Node* node) { return node ? node->toString() : std::string(); }

private:
    TokenPosition m_position;
    bool m_bTablePrefix = false;
};

} // namespace Mirelda
