#include "client/tableviews/DictTreeBuilder.h"

#include <vector>

#include "table/Diction.h"

namespace Quarne {

CDictTreeBuilder::CDictTreeBuilder(ZelkorTable::Diction* diction) : m_pDiction(diction) {}

CDictTreeBuilder::~CDictTreeBuilder() = default;

ITreeNodeBuilder::Node* CDictTreeBuilder::NewNode(const std::string& code, const std::string& parent)
{
    const std::string meaning = m_pDiction->GetItemName(code.c_str());
    auto node = std::make_unique<Node>();
    node->code = m_pDiction->GetItemCode(meaning.c_str());
    node->name = node->code + " " + meaning;
    node->parentCode = parent;
    Node* made = node.get();
    m_nodes[code] = std::move(node);
    return made;
}

void CDictTreeBuilder::Build()
{
    Clear();
    if (m_pDiction == nullptr)
        return;
    std::vector<std::string> roots;
    m_pDiction->GetRootItems(roots);
    for (const std::string& root : roots) {
        // A code the dictionary reports twice is one node (and one descent).
        if (m_nodes.count(root) != 0)
            continue;
        (void)NewNode(root, "");
        AddChildren(root);
    }
}

void CDictTreeBuilder::AddChildren(const std::string& parent)
{
    // Depth-first over an explicit stack: a dictionary of many levels
    // does not use the call stack up, and a code that names itself as its
    // own descendant is visited once.
    std::vector<std::string> pending{parent};
    while (!pending.empty()) {
        const std::string code = pending.back();
        pending.pop_back();
        std::vector<std::string> children;
        m_pDiction->GetChildren(code.c_str(), children);
        const auto owner = m_nodes.find(code);
        if (children.empty() || owner == m_nodes.end())
            continue;
        Node* parentNode = owner->second.get();
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            if (m_nodes.count(*child) == 0) {
                parentNode->children.push_front(NewNode(*child, code));
                pending.push_back(*child);
            }
    }
}

}  // namespace Quarne
