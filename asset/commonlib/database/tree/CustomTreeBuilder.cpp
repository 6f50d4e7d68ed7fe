/*
 * Turns the items of the catalogue given to Init into tree nodes by a recursive walk in Build,
 * whose nodes the child queries then look up by id.
 */
#include "asset/commonlib/database/tree/CustomTreeBuilder.h"

#include <string>

#include "asset/commonlib/database/tree/Catalog.h"
#include "platform/ui/WaitCursor.h"

namespace Tessilon {

CustomTreeBuilder::CustomTreeBuilder() = default;
CustomTreeBuilder::~CustomTreeBuilder() = default;

void CustomTreeBuilder::Init(Catalog* catalog, IProperties*)
{
    m_pCatalog = catalog;
    m_bInit = true;
}

void CustomTreeBuilder::Build()
{
    if (!m_bInit || !m_pCatalog)
        return;
    CWaitCursor wait;
    Clear();
    BuildCatalogNodes();
}

void CustomTreeBuilder::BuildCatalogNodes()
{
    int counter = 0;
    for (const auto& item : m_pCatalog->items)
        MakeNodeTree("", item.get(), counter);
}

void CustomTreeBuilder::MakeNodeTree(const char* parentId, Catalog* item, int& counter)
{
    // The counter is shared by the whole walk, so ids stay unique across branches: an item A with
    // a child B, followed by C, gives _0, _1 and _2.
    Node* node = AddNode("_" + std::to_string(counter++), item->name, parentId ? parentId : "");
    item->parameters.CopyTo(&node->props);
    // Set after the copy, so that the item's own type wins over a parameter of the name Type.
    node->props.SetInt("Type", item->type);
    const std::string id = node->id;
    for (const auto& child : item->items)
        MakeNodeTree(id.c_str(), child.get(), counter);
}

int CustomTreeBuilder::GetBuilderType()
{
    return 2;
}

void CustomTreeBuilder::GetChildren(const char* id, NodeList& out)
{
    if (Node* node = GetNode(id))
        AssignChildren(*node, out);
}

int CustomTreeBuilder::GetChildrenCount(const char* id)
{
    Node* node = GetNode(id);
    return node ? static_cast<int>(node->children.size()) : 0;
}

}  // namespace Tessilon
