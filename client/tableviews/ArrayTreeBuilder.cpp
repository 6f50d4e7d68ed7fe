#include "client/tableviews/ArrayTreeBuilder.h"

namespace Quarne {

CArrayTreeBuilder::CArrayTreeBuilder(const std::vector<std::string>& strings)
{
    for (const std::string& text : strings) {
        auto node = std::make_unique<Node>();
        node->code = text;
        node->name = text;
        m_nodes[text] = std::move(node);
    }
}

CArrayTreeBuilder::~CArrayTreeBuilder() = default;

void CArrayTreeBuilder::GetRootNodes(std::list<Node*>& nodes)
{
    for (const auto& [code, node] : m_nodes)
        nodes.push_back(node.get());
}

ITreeNodeBuilder::Node* CArrayTreeBuilder::GetNode(const char* code)
{
    const auto found = code != nullptr ? m_nodes.find(code) : m_nodes.end();
    return found != m_nodes.end() ? found->second.get() : nullptr;
}

void CArrayTreeBuilder::GetAllNodes(std::vector<Node*>& nodes)
{
    for (const auto& [code, node] : m_nodes)
        nodes.push_back(node.get());
}

}  // namespace Quarne
