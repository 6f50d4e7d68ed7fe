/*
 * Gives each node of the base tree its picture and its check box state, worked out from the node
 * id whenever asked. The answers come from the tree builder and the selected set, so nothing about
 * a node is stored here.
 */
#include "asset/commonlib/database/ui/UnitSelTree.h"

#include <QIcon>

#include "asset/commonlib/database/ui/UnitImageList.h"

namespace Tessilon {

CUnitSelTree::CUnitSelTree() = default;
CUnitSelTree::~CUnitSelTree() = default;

void CUnitSelTree::Init(ITreeNodeBuilder* builder, IProperties* props)
{
    CNodeTreeCtrl::Init(builder, props);
    m_pImages = std::make_unique<CUnitImageList>();
}

int CUnitSelTree::GetImageIndex(const std::string& id, QTreeWidgetItem*)
{
    ITreeNodeBuilder* builder = GetTreeBuilder();
    if (!builder)
        return -1;
    if (builder->GetChildrenCount(id.c_str()) != 0)
        return CUnitImageList::kHasChildren;
    const Node* node = builder->GetNode(id.c_str());
    // A missing node counts as nature 0, and so does a value out of range: an "attr" of 7 gives 0.
    const int nature = node ? node->props.GetInt("attr", 0) : 0;
    return nature >= 0 && nature < 6 ? nature : 0;
}

int CUnitSelTree::GetStateImageIndex(const std::string& id)
{
    const std::set<std::string>* units = GetSelUnitSet();
    return units && units->count(id) ? 2 : 1;
}

QIcon CUnitSelTree::ImageIcon(int index) const
{
    // Until Init has run there is no image list, and the icon is empty.
    return m_pImages ? m_pImages->Icon(index) : QIcon();
}

}  // namespace Tessilon
