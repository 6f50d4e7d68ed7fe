#pragma once

#include <memory>
#include <optional>
#include <string>

#include "formula/FormulaStatementInfo.h"
#include "formula/Node.h"

namespace Mirelda {

class NodeSpecialExpr;

// One statement line: the statement (none for a comment-only line), its
// restriction block and its comment.
class MIRELDA_API NodeFormula : public Node {
public:
    NodeFormula(std::unique_ptr<Node> statement, std::unique_ptr<NodeSpecialExpr> restriction,
        std::optional<std::string> comment);
    ~NodeFormula() override;

    Node* getStatement() const { return m_pStatement.get(); }
    NodeSpecialExpr* getRestriction() const { return m_pRestriction.get(); }
    const std::optional<std::string>& getComment() const { return m_comment; }
    bool getCheckResult() const { return m_bCheckResult; }
    const FormulaStatementInfo& getStatementInfo() const { return m_info; }
    void setStatementInfo(const FormulaStatementInfo& info) { m_info = info; }

    std::unique_ptr<Node> resolve(FormulaContext& context) override;
    bool check(FormulaContext& context, FormulaErrors& errors) override;
    std::string toString() const override;
    void getChildren(std::vector<Node*>& children) const override;
    // The statement's dictionary loads and float-row handlers; nothing when
    // its check failed.
    void outputDeclarations(FormulaContext& context, std::ostream& declarations) override;
    // The source line as a comment, then the statement: "//公式错误" when its
    // check failed; a loop for a row or column formula; an audit call in
    // audit mode.
    void toJavaScript(FormulaContext& context, std::ostream& body) override;

private:
    std::unique_ptr<Node> m_pStatement;
    std::unique_ptr<NodeSpecialExpr> m_pRestriction;
    std::optional<std::string> m_comment;
    bool m_bCheckResult = false;
    FormulaStatementInfo m_info;
};

} // namespace Mirelda
