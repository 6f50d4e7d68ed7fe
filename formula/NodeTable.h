#pragma once

#include <string>

#include "formula/Node.h"

namespace Mirelda {

// A table by name, lower case.
class MIRELDA_API NodeTable : public Node {
public:
    explicit NodeTable(std::string name) : m_strName(std::move(name)) {}

    bool check(FormulaContext& context, FormulaErrors& errors) override;
    int getType() const override { return 2; }
    std::string toString() const override { return m_strName; }
    std::string getName() const override { return m_strName; }
    void toJavaScript(FormulaContext& context, std::ostream& body) override;

private:
    std::string m_strName;
};

// A name: bare, in brackets, or after a prefix as in t01[cash]. Resolution
// makes it a table, a labelled cell or a column, or leaves it unresolved.
class MIRELDA_API NodeCellIdentifier : public Node {
public:
    NodeCellIdentifier(std::unique_ptr<Node> prefix, std::string name);

    Node* getPrefix() const { return m_pPrefix.get(); }
    const std::string& getIdentifier() const { return m_strName; }

    std::unique_ptr<Node> resolve(FormulaContext& context) override;
    // Reached only when the name stayed unresolved.
    bool check(FormulaContext& context, FormulaErrors& errors) override;
    std::string toString() const override;
    void getChildren(std::vector<Node*>& children) const override;

private:
    std::unique_ptr<Node> m_pPrefix;
    std::string m_strName;
};

} // namespace Mirelda
