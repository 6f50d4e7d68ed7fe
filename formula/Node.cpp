/*
 * Supplies what a syntax-tree node falls back on when its class overrides nothing: resolving keeps
 * the node, checking passes, and text and code come out empty. The collecting passes hand
 * themselves down through getChildren, so a class that lists its children there has them walked
 * with no further code. Null children must stay out of that list, because the walks call through
 * each pointer untested.
 */
#include "formula/Node.h"

#include <ostream>

namespace Mirelda {

Node::~Node() = default;

std::unique_ptr<Node> Node::resolve(FormulaContext&)
{
    return nullptr;
}

bool Node::check(FormulaContext&, FormulaErrors&)
{
    return true;
}

int Node::getType() const
{
    return 0;
}

std::string Node::toString() const
{
    return {};
}

std::string Node::getName() const
{
    return {};
}

void Node::outputDeclarations(FormulaContext& context, std::ostream& declarations)
{
    std::vector<Node*> children;
    getChildren(children);
    for (Node* child : children)
        child->outputDeclarations(context, declarations);
}

void Node::toJavaScript(FormulaContext&, std::ostream&) {}

void Node::collectAuditCells(FormulaContext& context, std::vector<std::string>& cells)
{
    std::vector<Node*> children;
    getChildren(children);
    for (Node* child : children)
        child->collectAuditCells(context, cells);
}

void Node::collectFltAggregates(std::vector<Node*>& aggregates)
{
    std::vector<Node*> children;
    getChildren(children);
    for (Node* child : children)
        child->collectFltAggregates(aggregates);
}

bool Node::hasAggregateDivisor() const
{
    std::vector<Node*> children;
    getChildren(children);
    for (const Node* child : children) {
        if (child->hasAggregateDivisor())
            return true;
    }
    return false;
}

void Node::getChildren(std::vector<Node*>&) const {}

void Node::resolveChild(std::unique_ptr<Node>& child, FormulaContext& context)
{
    if (!child)
        return;
    // The assignment destroys the old child, so a replacement must already have taken over
    // whatever it still needs from it.
    if (std::unique_ptr<Node> replacement = child->resolve(context))
        child = std::move(replacement);
}

bool Node::checkChildren(FormulaContext& context, FormulaErrors& errors) const
{
    std::vector<Node*> children;
    getChildren(children);
    bool ok = true;
    // The call stands before && so that later children are still checked, and report their own
    // errors, after one has failed.
    for (Node* child : children)
        ok = child->check(context, errors) && ok;
    return ok;
}

void Node::addError(FormulaErrors& errors, std::string message) const
{
    errors.push_back(std::make_unique<FormulaError>(false, m_position, std::move(message)));
}

} // namespace Mirelda
