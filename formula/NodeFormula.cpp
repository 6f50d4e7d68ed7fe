#include "formula/NodeFormula.h"

#include "formula/NodeExpr.h"

namespace Mirelda {

NodeFormula::NodeFormula(std::unique_ptr<Node> statement, std::unique_ptr<NodeSpecialExpr> restriction,
    std::optional<std::string> comment)
    : m_pStatement(std::move(statement)), m_pRestriction(std::move(restriction)), m_comment(std::move(comment))
{
}

NodeFormula::~NodeFormula() = default;

std::unique_ptr<Node> NodeFormula::resolve(FormulaContext& context)
{
    resolveChild(m_pStatement, context);
    if (m_pRestriction)
        m_pRestriction->resolve(context);
    return nullptr;
}

bool NodeFormula::check(FormulaContext& context, FormulaErrors& errors)
{
    bool ok = !m_pStatement || m_pStatement->check(context, errors);
    if (m_pRestriction)
        ok = m_pRestriction->check(context, errors) && ok;
    m_bCheckResult = ok;
    return ok;
}

std::string NodeFormula::toString() const
{
    std::string text = textOf(m_pStatement.get()) + textOf(m_pRestriction.get());
    if (m_comment)
        text += "//" + *m_comment;
    return text;
}

void NodeFormula::getChildren(std::vector<Node*>& children) const
{
    if (m_pStatement)
        children.push_back(m_pStatement.get());
    if (m_pRestriction)
        children.push_back(m_pRestriction.get());
}

} // namespace Mirelda
