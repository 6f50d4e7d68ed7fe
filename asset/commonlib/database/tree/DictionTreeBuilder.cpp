/*
 * Hangs a dictionary's codes under the catalogue nodes of type 1 and loads the deeper codes on
 * demand. Build makes the catalogue nodes, then the root codes below each bound item; the child
 * queries call MakeCodeTree when a node's Expand flag says its codes are still to come. A code
 * node carries its code and its catalogue node's text, which a later load needs to ask the
 * dictionary and apply the filter.
 */
#include "asset/commonlib/database/tree/DictionTreeBuilder.h"

#include <vector>

#include "platform/ui/WaitCursor.h"
#include "table/Diction.h"

namespace Tessilon {

DictionTreeBuilder::DictionTreeBuilder() = default;
DictionTreeBuilder::~DictionTreeBuilder() = default;

void DictionTreeBuilder::Init(Catalog* catalog, ZelkorTable::Diction* diction, IProperties* props)
{
    CustomTreeBuilder::Init(catalog, props);
    m_pDiction = diction;
}

void DictionTreeBuilder::SetFilterCodes(FilterCodes* filter)
{
    // Resetting to the pointer already held would delete the filter and leave it in use.
    if (filter != m_pFilter.get())
        m_pFilter.reset(filter);
}

int DictionTreeBuilder::GetBuilderType()
{
    return 1;
}

const std::set<std::string>* DictionTreeBuilder::AllowedCodes(const std::string& catalogText) const
{
    if (!m_pFilter)
        return nullptr;
    auto found = m_pFilter->find(catalogText);
    // A text without an entry is unrestricted, whereas an entry with an empty set shows no codes.
    return found == m_pFilter->end() ? nullptr : &found->second;
}

ITreeNodeBuilder::Node* DictionTreeBuilder::AddCodeNode(const std::string& code, Node* parent,
                                                        const std::string& catalogText)
{
    Node* node =
        AddNode(std::to_string(m_nCodeCounter++), "[" + code + "]" + m_pDiction->GetItemName(code.c_str()), parent->id);
    node->props.SetInt("Type", 1);
    node->props.SetString("DictID", code.c_str());
    node->props.SetString("Catalog", catalogText.c_str());
    return node;
}

void DictionTreeBuilder::Build()
{
    if (!m_bInit || !m_pDiction)
        return;
    CWaitCursor wait;
    Clear();
    if (m_pCatalog)
        BuildCatalogNodes();
    m_nCodeCounter = 0;

    // Collected before any code is added: code nodes are of type 1 too and could otherwise be
    // taken for bound items.
    std::vector<Node*> bound;
    for (const auto& [id, node] : m_mapNodes)
        if (NodeType(*node) == 1)
            bound.push_back(node);
    std::vector<std::string> roots;
    m_pDiction->GetRootItems(roots);
    for (Node* item : bound) {
        const std::set<std::string>* allowed = AllowedCodes(item->text);
        for (const std::string& code : roots) {
            if (allowed && !allowed->count(code))
                continue;
            AddCodeNode(code, item, item->text)->props.SetBool("Expand", false);
        }
        // With -1 the item fails the type tests of both child queries, so they load nothing more
        // below it.
        item->props.SetInt("Type", -1);
    }
}

void DictionTreeBuilder::MakeCodeTree(const char* id, ZelkorTable::Diction* diction, CProgressDlg*)
{
    Node* node = GetNode(id);
    if (!node || !diction)
        return;
    const std::string code = node->props.GetString("DictID", "");
    std::vector<std::string> children;
    diction->GetChildren(code.c_str(), children);
    // Set even when no children come back, so that a leaf is asked only once. The flag also guards
    // against a second load, which would add the same children again.
    node->props.SetBool("Expand", true);
    if (children.empty())
        return;
    const std::string catalogText = node->props.GetString("Catalog", "");
    const std::set<std::string>* allowed = AllowedCodes(catalogText);
    for (const std::string& child : children) {
        if (allowed && !allowed->count(child))
            continue;
        AddCodeNode(child, node, catalogText);
    }
}

void DictionTreeBuilder::ClearEmptyNodes() {}

void DictionTreeBuilder::GetChildren(const char* id, NodeList& out)
{
    Node* node = GetNode(id);
    if (!node)
        return;
    // A missing flag counts as expanded here but not in GetChildrenCount, so codes made by
    // MakeCodeTree load their children when counted, not when listed.
    if (NodeType(*node) >= 1 && !node->props.GetBool("Expand", true))
        MakeCodeTree(id, m_pDiction, nullptr);
    AssignChildren(*node, out);
}

int DictionTreeBuilder::GetChildrenCount(const char* id)
{
    Node* node = GetNode(id);
    if (!node)
        return 0;
    if (NodeType(*node) >= 0 && !node->props.GetBool("Expand", false))
        MakeCodeTree(id, m_pDiction, nullptr);
    return static_cast<int>(node->children.size());
}

}  // namespace Tessilon
