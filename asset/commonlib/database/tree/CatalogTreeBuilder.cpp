/*
 * Stores the tree's nodes twice: m_ownedNodes keeps them alive, while m_mapNodes points to them by
 * id and serves the lookups. AddNode fills both and links the node to its parent, so parents must
 * be added before their children.
 */
#include "asset/commonlib/database/tree/CatalogTreeBuilder.h"

namespace Tessilon {

CatalogTreeBuilder::CatalogTreeBuilder() = default;

CatalogTreeBuilder::~CatalogTreeBuilder()
{
    // Named with its class because a derived override can no longer run during destruction.
    CatalogTreeBuilder::Clear();
}

void CatalogTreeBuilder::GetRootNodes(NodeList& out)
{
    for (const auto& [id, node] : m_mapNodes)
        if (node->parentId.empty())
            out.push_back(node);
}

ITreeNodeBuilder::Node* CatalogTreeBuilder::GetNode(const char* id)
{
    return id ? FindNode(id) : nullptr;
}

void CatalogTreeBuilder::GetAllNodes(NodeVector& out)
{
    out.reserve(out.size() + m_mapNodes.size());
    for (const auto& [id, node] : m_mapNodes)
        out.push_back(node);
}

void CatalogTreeBuilder::SetSelUnits(std::set<std::string>*) {}

void CatalogTreeBuilder::Clear()
{
    // The table goes first, as its pointers lead into the owned nodes. m_bInit is not reset here.
    m_mapNodes.clear();
    m_ownedNodes.clear();
}

bool CatalogTreeBuilder::IsInit()
{
    return m_bInit;
}

ITreeNodeBuilder::Node* CatalogTreeBuilder::AddNode(std::string id, std::string text, std::string parentId)
{
    auto owned = std::make_unique<Node>();
    Node* node = owned.get();
    node->id = std::move(id);
    node->text = std::move(text);
    node->parentId = std::move(parentId);
    m_ownedNodes.push_back(std::move(owned));
    // Looked up before the node is filed, so a new id that names itself as parent does not become
    // its own child.
    if (!node->parentId.empty())
        if (Node* parent = FindNode(node->parentId))
            parent->children.push_back(node);
    m_mapNodes[node->id] = node;
    return node;
}

ITreeNodeBuilder::Node* CatalogTreeBuilder::FindNode(const std::string& id) const
{
    auto found = m_mapNodes.find(id);
    return found == m_mapNodes.end() ? nullptr : found->second;
}

void AssignChildren(const ITreeNodeBuilder::Node& node, ITreeNodeBuilder::NodeList& out)
{
    if (&out != &node.children)
        out = node.children;
}

}  // namespace Tessilon
