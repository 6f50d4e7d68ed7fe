/*
 * Builds a tree straight from a dictionary, level by level. Build makes nodes for the root codes
 * only, and GetChildren adds the level below a node when it is first asked for. m_mapNodes owns
 * the nodes, while the root map and the child lists borrow pointers to them, so a rebuild ends
 * every node pointer handed out before.
 */
#include "asset/commonlib/database/tree/DictCommonTreeBuilder.h"

#include "table/Diction.h"

namespace Tessilon {

DictCommonTreeBuilder::DictCommonTreeBuilder(ZelkorTable::Diction* diction) : m_pDiction(diction) {}

DictCommonTreeBuilder::~DictCommonTreeBuilder() = default;

void DictCommonTreeBuilder::Clear()
{
    m_mapRoots.clear();
    m_mapNodes.clear();
}

ITreeNodeBuilder::Node* DictCommonTreeBuilder::MakeCodeNode(const std::string& code, const std::string& parentId)
{
    auto node = std::make_unique<Node>();
    node->id = code;
    node->text = "[" + code + "]" + m_pDiction->GetItemName(code.c_str());
    node->parentId = parentId;
    Node* made = node.get();
    // A code the dictionary gives twice keeps its first node, which lists
    // and parents already point at.
    auto [at, inserted] = m_mapNodes.emplace(code, std::move(node));
    // On a duplicate the new node is not kept, so the callers get null and list nothing rather
    // than a dead pointer.
    return inserted ? made : nullptr;
}

void DictCommonTreeBuilder::Build()
{
    Clear();
    if (!m_pDiction)
        return;
    std::vector<std::string> roots;
    m_pDiction->GetRootItems(roots);
    for (const std::string& code : roots)
        if (Node* node = MakeCodeNode(code, ""))
            m_mapRoots[code] = node;
}

void DictCommonTreeBuilder::GetRootNodes(NodeList& out)
{
    out.clear();
    // The map yields the roots sorted by code, not in the order the dictionary gave them.
    for (const auto& [id, node] : m_mapRoots)
        out.push_back(node);
}

ITreeNodeBuilder::Node* DictCommonTreeBuilder::GetNode(const char* id)
{
    if (!id)
        return nullptr;
    auto found = m_mapNodes.find(id);
    return found == m_mapNodes.end() ? nullptr : found->second.get();
}

void DictCommonTreeBuilder::GetAllNodes(NodeVector& out)
{
    for (const auto& [id, node] : m_mapNodes)
        out.push_back(node.get());
}

void DictCommonTreeBuilder::SetSelUnits(std::set<std::string>*) {}

int DictCommonTreeBuilder::GetBuilderType()
{
    return 2;
}

void DictCommonTreeBuilder::GetChildren(const char* id, NodeList& out)
{
    Node* node = GetNode(id);
    if (!node)
        return;
    // An empty list stands for children not made yet. A node exists only if Build had a
    // dictionary, so m_pDiction needs no null test here.
    if (node->children.empty() && m_pDiction->GetChildrenCount(id) > 0) {
        std::vector<std::string> codes;
        m_pDiction->GetChildren(id, codes);
        for (const std::string& code : codes)
            if (Node* child = MakeCodeNode(code, node->id))
                node->children.push_back(child);
    }
    if (&out != &node->children)
        out = node->children;
}

int DictCommonTreeBuilder::GetChildrenCount(const char* id)
{
    return id && m_pDiction ? m_pDiction->GetChildrenCount(id) : 0;
}

}  // namespace Tessilon
