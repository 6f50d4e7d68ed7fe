#pragma once

// The property grid of a quick-query window (pane 281): the category
// "指标属性" with the name, expression, data type, text width and decimals
// of the node chosen in the indicator tree. A change the user makes is
// stored in the node at once (the name also as the node's display name),
// and the owner is told, which writes the tree's file and repaints it.

#include <functional>

#include "platform/ui/qt/PropertyGrid.h"
#include "report/unit/ITreeNodeBuilder.h"

namespace Quarne {

class ScalarPropertyGridWnd : public PropertyGrid {
public:
    explicit ScalarPropertyGridWnd(QWidget* parent = nullptr);

    void ShowNode(ITreeNodeBuilder::Node* node);
    ITreeNodeBuilder::Node* GetNode() const { return m_pNode; }
    // After a change is stored (message 2335 to the window).
    void SetChangeHandler(std::function<void()> handler) { m_onChange = std::move(handler); }

private:
    void OnItemChanged(PropertyGridItem& item);

    ITreeNodeBuilder::Node* m_pNode = nullptr;
    std::function<void()> m_onChange;
};

}  // namespace Quarne
