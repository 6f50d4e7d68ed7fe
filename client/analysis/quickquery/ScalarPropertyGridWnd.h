#pragma once

// The property grid of a quick-query window (pane 281): the category
// "指标属性" with the name, expression, data type, text width and decimals
// of the node chosen in the indicator tree. A change the user makes is
// stored in the node at once (the name also as the node's display name),
// and the owner is told, which writes the tree's file and repaints it.
// The window is the pane's control 59650; its grid is filled in InitGrid.

#include <functional>

#include "client/analysis/quickquery/PropertyGridWnd.h"
#include "report/unit/ITreeNodeBuilder.h"

namespace Quarne {

class ScalarPropertyGridWnd : public CPropertyGridWnd {
public:
    explicit ScalarPropertyGridWnd(QWidget* parent = nullptr);

    // Nothing is shown before the window is created.
    void ShowNode(ITreeNodeBuilder::Node* node);
    ITreeNodeBuilder::Node* GetNode() const { return m_pNode; }
    // After a change is stored (message 2335 to the window).
    void SetChangeHandler(std::function<void()> handler) { m_onChange = std::move(handler); }

protected:
    bool InitGrid() override;
    long OnGridNotify(int code, PropertyGridItem* item) override;

private:
    ITreeNodeBuilder::Node* m_pNode = nullptr;
    std::function<void()> m_onChange;
};

}  // namespace Quarne
