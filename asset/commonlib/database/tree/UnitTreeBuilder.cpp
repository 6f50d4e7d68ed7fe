/*
 * Turns the unit table into tree nodes, one level at a time. Build makes the top-level units, and
 * GetChildren makes the units below a node when they are first asked for. Both go through
 * MakeNodeTree, which gives each unit node type 0; that type is how GetChildren later recognises a
 * node to load from the unit table. Init must supply the unit interface before Build.
 */
#include "asset/commonlib/database/tree/UnitTreeBuilder.h"

#include <string>
#include <vector>

#include "asset/commonlib/database/IUnit.h"

namespace Tessilon {

namespace {

// The unit id of a node id; a node id that is no unit id names no unit,
// and the inventory (id 0) has no units below it.
bool UnitIdOfNode(const std::string& id, int& unitId)
{
    std::size_t used = 0;
    try {
        unitId = std::stoi(id, &used);
    } catch (const std::exception&) {
        return false;
    }
    // The whole text must be a number: for "12a" stoi reads 12 but uses only 2 of the 3
    // characters, so the id is refused.
    return used == id.size() && unitId != 0;
}

}  // namespace

UnitTreeBuilder::UnitTreeBuilder() = default;
UnitTreeBuilder::~UnitTreeBuilder() = default;

void UnitTreeBuilder::Init(IUnit* units, Catalog* catalog, IProperties* props, bool withInventory)
{
    CustomTreeBuilder::Init(catalog, props);
    m_pUnits = units;
    m_bInventory = withInventory;
}

int UnitTreeBuilder::GetBuilderType()
{
    return 0;
}

void UnitTreeBuilder::MakeNodeTree(const char* parentId, int unitId, CProgressDlg*)
{
    Node* node = AddNode(std::to_string(unitId), m_pUnits->GetUnitName(unitId), parentId ? parentId : "");
    const std::string code = m_pUnits->GetCodeByID(unitId);
    const char* attr = m_pUnits->GetUnitAttrib(code.c_str());
    node->props.SetString("attr", attr ? attr : "");
    node->props.SetInt("Type", 0);
}

void UnitTreeBuilder::Build()
{
    if (!m_pUnits)
        return;
    if (m_pCatalog)
        CustomTreeBuilder::Build();
    else
        Clear();

    // The type 0 catalogue items are collected before any unit is added, because unit nodes are of
    // type 0 as well and must not be taken for places.
    std::vector<Node*> places;
    for (const auto& [id, node] : m_mapNodes)
        if (NodeType(*node) == 0)
            places.push_back(node);
    std::vector<int> roots;
    m_pUnits->GetRootUnits(roots);
    if (!places.empty()) {
        for (Node* place : places) {
            // With type -1 the item no longer counts as a unit, so GetChildren hands out the units
            // linked here instead of reading its id as a unit id.
            place->props.SetInt("Type", -1);
            const std::string placeId = place->id;
            for (int unitId : roots)
                MakeNodeTree(placeId.c_str(), unitId, nullptr);
        }
    } else {
        for (int unitId : roots)
            MakeNodeTree("", unitId, nullptr);
    }
    if (m_bInventory) {
        Node* inventory = AddNode("0", "库存", "");
        inventory->props.SetInt("Type", 0);
    }
}

void UnitTreeBuilder::GetChildren(const char* id, NodeList& out)
{
    Node* node = GetNode(id);
    if (!node)
        return;
    int unitId = 0;
    // Units are read only while the child list is empty, so opening a node again reuses its nodes
    // and makes no duplicates. A unit without children is asked again each time.
    if (m_pUnits && node->children.empty() && NodeType(*node) == 0 && UnitIdOfNode(node->id, unitId)) {
        std::vector<int> children;
        m_pUnits->GetChildren(unitId, children);
        const std::string parentId = node->id;
        for (int child : children)
            MakeNodeTree(parentId.c_str(), child, nullptr);
    }
    AssignChildren(*node, out);
}

int UnitTreeBuilder::GetChildrenCount(const char* id)
{
    Node* node = GetNode(id);
    if (!node)
        return 0;
    int unitId = 0;
    if (!m_pUnits || NodeType(*node) != 0 || !UnitIdOfNode(node->id, unitId))
        return static_cast<int>(node->children.size());
    std::vector<int> children;
    m_pUnits->GetChildren(unitId, children);
    return static_cast<int>(children.size());
}

}  // namespace Tessilon
