/*
 * Forwards unit-tree calls to the tree the document returns at that moment, fetched through Tree()
 * on each call and never kept. While there is no tree, calls without a result do nothing.
 */
#include "client/document/DocUnitTreeProxy.h"

#include "client/document/FhBaseDoc.h"

IUnitTreeBuilder* DocUnitTreeProxy::Tree()
{
    return m_document.GetUnitTreeBuilder();
}

void DocUnitTreeProxy::Build()
{
    if (IUnitTreeBuilder* tree = Tree())
        tree->Build();
}

// Without a tree the list stays as the caller passed it, so entries already in it remain.
void DocUnitTreeProxy::GetRootNodes(std::list<Node*>& nodes)
{
    if (IUnitTreeBuilder* tree = Tree())
        tree->GetRootNodes(nodes);
}

ITreeNodeBuilder::Node* DocUnitTreeProxy::GetNode(const char* code)
{
    IUnitTreeBuilder* tree = Tree();
    return tree ? tree->GetNode(code) : nullptr;
}

void DocUnitTreeProxy::GetAllNodes(std::vector<Node*>& nodes)
{
    if (IUnitTreeBuilder* tree = Tree())
        tree->GetAllNodes(nodes);
}

// Only the present tree gets the selection; the proxy does not pass it on to a tree that replaces
// this one.
void DocUnitTreeProxy::SetSelUnits(std::set<std::string>* units)
{
    if (IUnitTreeBuilder* tree = Tree())
        tree->SetSelUnits(units);
}

int DocUnitTreeProxy::GetBuilderType()
{
    IUnitTreeBuilder* tree = Tree();
    // A result of 0 also stands for having no tree.
    return tree ? tree->GetBuilderType() : 0;
}

void DocUnitTreeProxy::OnUnitChanged(const std::list<std::string>& removed, const std::list<std::string>& changed)
{
    if (IUnitTreeBuilder* tree = Tree())
        tree->OnUnitChanged(removed, changed);
}

void DocUnitTreeProxy::OnUnitNameChanged(const char* code, const char* name)
{
    if (IUnitTreeBuilder* tree = Tree())
        tree->OnUnitNameChanged(code, name);
}
