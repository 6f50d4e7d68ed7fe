#pragma once

// A unit tree of the node-sum tests and benchmarks: nodes by code, linked to
// their parents in the order they are added.

#include <map>
#include <memory>
#include <string>

#include "report/unit/ITreeNodeBuilder.h"

namespace ReportTest {

class FixedTreeBuilder : public IUnitTreeBuilder {
public:
    // Adds a node under the parent (added before; "" for a root).
    ITreeNodeBuilder::Node* Add(const std::string& code, const std::string& name, const std::string& parent = "")
    {
        auto node = std::make_unique<Node>();
        node->code = code;
        node->name = name;
        node->parentCode = parent;
        Node* added = node.get();
        m_nodes[code] = std::move(node);
        if (!parent.empty())
            m_nodes.at(parent)->children.push_back(added);
        return added;
    }

    void Build() override {}
    void GetRootNodes(std::list<Node*>& nodes) override
    {
        for (const auto& [code, node] : m_nodes)
            if (node->parentCode.empty())
                nodes.push_back(node.get());
    }
    Node* GetNode(const char* code) override
    {
        auto it = m_nodes.find(code ? code : "");
        return it == m_nodes.end() ? nullptr : it->second.get();
    }
    void GetAllNodes(std::vector<Node*>& nodes) override
    {
        for (const auto& [code, node] : m_nodes)
            nodes.push_back(node.get());
    }
    void SetSelUnits(std::set<std::string>*) override {}
    int GetBuilderType() override { return 0; }
    void OnUnitChanged(const std::list<std::string>&, const std::list<std::string>&) override {}
    void OnUnitNameChanged(const char*, const char*) override {}

private:
    std::map<std::string, std::unique_ptr<Node>> m_nodes;
};

}  // namespace ReportTest
