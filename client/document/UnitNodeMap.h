#pragma once

// The nodes of a client unit-tree builder: owned, in a map ordered by the
// byte order of their map keys, which is the "key order" every listing of
// the builders follows. A node's own key may differ from its map key (a
// schema node whose unit does not exist keeps an empty key).

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "report/unit/ITreeNodeBuilder.h"

class CUnitNodeMap {
public:
    using Node = ITreeNodeBuilder::Node;

    // The node stored under the key; null when there is none.
    Node* Find(const std::string& key) const;
    // Stores a new node under the key unless one is there: then the first
    // stays and null is returned.
    Node* Insert(const std::string& key, std::unique_ptr<Node> node);
    // Stores the node under the key, replacing (and deleting) an earlier one.
    Node* Replace(const std::string& key, std::unique_ptr<Node> node);
    // Takes the node out of the map, deleting it.
    void Erase(const std::string& key);
    void Clear() { m_nodes.clear(); }
    std::size_t Size() const { return m_nodes.size(); }
    bool Contains(const std::string& key) const { return m_nodes.count(key) != 0; }

    const std::map<std::string, std::unique_ptr<Node>>& Nodes() const { return m_nodes; }

    // Appends every node with a non-empty parent key that the map holds to
    // that parent's children, in key order.
    void LinkByParentKey();
    // Nodes whose parent key is empty or not held, in key order.
    void RootsByParentKey(std::list<Node*>& roots) const;
    void AllNodes(std::vector<Node*>& nodes) const;

private:
    std::map<std::string, std::unique_ptr<Node>> m_nodes;
};

// Takes the node out of the list (its first occurrence); true when found.
bool DetachUnitNode(std::list<ITreeNodeBuilder::Node*>& children, const ITreeNodeBuilder::Node* node);
