/*
 * Holds the tree nodes in one ordered map that owns them. Children lists and returned pointers
 * only borrow the nodes. A node must therefore leave its parent's list, through DetachUnitNode,
 * before Erase or Replace deletes it.
 */
#include "client/document/UnitNodeMap.h"

#include <algorithm>

CUnitNodeMap::Node* CUnitNodeMap::Find(const std::string& key) const
{
    const auto it = m_nodes.find(key);
    return it == m_nodes.end() ? nullptr : it->second.get();
}

CUnitNodeMap::Node* CUnitNodeMap::Insert(const std::string& key, std::unique_ptr<Node> node)
{
    auto [it, inserted] = m_nodes.try_emplace(key);
    if (!inserted)
        return nullptr;
    it->second = std::move(node);
    return it->second.get();
}

CUnitNodeMap::Node* CUnitNodeMap::Replace(const std::string& key, std::unique_ptr<Node> node)
{
    // The earlier node is destroyed by the assignment below, and pointers to it end there.
    std::unique_ptr<Node>& slot = m_nodes[key];
    slot = std::move(node);
    return slot.get();
}

void CUnitNodeMap::Erase(const std::string& key)
{
    m_nodes.erase(key);
}

void CUnitNodeMap::LinkByParentKey()
{
    // Children are appended, so a second run over the same nodes would list them twice.
    for (auto& [key, node] : m_nodes) {
        // A node naming itself as parent counts as a root; linking it would make a loop.
        if (node->parentCode.empty() || node->parentCode == key)
            continue;
        if (Node* parent = Find(node->parentCode))
            parent->children.push_back(node.get());
    }
}

void CUnitNodeMap::RootsByParentKey(std::list<Node*>& roots) const
{
    for (const auto& [key, node] : m_nodes)
        if (node->parentCode.empty() || node->parentCode == key || !Contains(node->parentCode))
            roots.push_back(node.get());
}

void CUnitNodeMap::AllNodes(std::vector<Node*>& nodes) const
{
    for (const auto& [key, node] : m_nodes)
        nodes.push_back(node.get());
}

bool DetachUnitNode(std::list<ITreeNodeBuilder::Node*>& children, const ITreeNodeBuilder::Node* node)
{
    const auto it = std::find(children.begin(), children.end(), node);
    if (it == children.end())
        return false;
    children.erase(it);
    return true;
}
