#pragma once

// The part the client's code tree builders share: nodes kept by code in
// ascending order and owned, the roots those without a parent code. The
// lists handed out are appended to, never emptied first.

#include <map>
#include <memory>
#include <string>

#include "report/unit/ITreeNodeBuilder.h"

namespace Quarne {

class CMapTreeBuilder : public ITreeNodeBuilder {
public:
    void GetRootNodes(std::list<Node*>& nodes) override
    {
        for (const auto& [code, node] : m_nodes)
            if (node->parentCode.empty())
                nodes.push_back(node.get());
    }
    Node* GetNode(const char* code) override
    {
        const auto found = code != nullptr ? m_nodes.find(code) : m_nodes.end();
        return found != m_nodes.end() ? found->second.get() : nullptr;
    }
    void GetAllNodes(std::vector<Node*>& nodes) override
    {
        for (const auto& [code, node] : m_nodes)
            nodes.push_back(node.get());
    }
    void SetSelUnits(std::set<std::string>* /*units*/) override {}

protected:
    std::map<std::string, std::unique_ptr<Node>> m_nodes;
};

}  // namespace Quarne
