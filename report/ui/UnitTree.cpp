/*
 * Supplies a node tree with unit icons, picked from a unit's code, the tick mode and the selection
 * set, and orders sibling units by an optional sorter before moving an aggregate's own unit to the
 * front.
 */
#include "report/ui/UnitTree.h"

#include <algorithm>

#include <QIcon>
#include <QTreeWidget>

#include "report/ui/UnitImages.h"
#include "report/unit/UnitSorter.h"

namespace Report {

CUnitTree::CUnitTree(QWidget* parent) : CNodeTreeCtrl(parent) {}

CUnitTree::~CUnitTree() = default;

void CUnitTree::Init(int tickMode, IUnitTreeBuilder* builder, CallBackUnitSorter* sorter)
{
    // Resetting to the pointer already held would free the sorter and keep its dead address.
    if (sorter != m_pSorter.get())
        m_pSorter.reset(sorter);
    if (QTreeWidget* tree = GetSafeHwnd())
        tree->clear();
    m_nTickMode = tickMode;
    SetBuilder(builder);
    if (!m_bImagesMade) {
        // The image width follows the mode of the first call.
        if (QTreeWidget* tree = GetSafeHwnd())
            tree->setIconSize(QSize(tickMode ? 32 : 16, 16));
        m_bImagesMade = true;
    }
}

int CUnitTree::GetImageIndex(const std::string& code, QTreeWidgetItem*)
{
    return UnitImageIndex(code, m_nTickMode != 0, GetSelUnitSet());
}

QIcon CUnitTree::ItemIcon(int index)
{
    return UnitImage(index, m_nTickMode != 0);
}

void CUnitTree::SortUnits(std::vector<Node*>& nodes, Node* parent)
{
    if (m_pSorter) {
        // Whoever asks for a sorter frees it.
        if (IUnitSorter* sorter = m_pSorter->NewUnitSorter()) {
            sorter->Sort(nodes);
            delete sorter;
        }
    }
    // Runs with or without a sorter; top-level units, having no parent, keep the order they have.
    if (!parent || parent->code.empty() || parent->code.back() != '9')
        return;
    // Parent "1239" gives "1231"; the rotation turns 1232, 1231, 1233 into 1231, 1232, 1233,
    // leaving the others in order.
    const std::string first = parent->code.substr(0, parent->code.size() - 1) + "1";
    const auto found = std::find_if(nodes.begin(), nodes.end(), [&first](Node* n) { return n->code == first; });
    if (found != nodes.end())
        std::rotate(nodes.begin(), found, found + 1);
}

}  // namespace Report
