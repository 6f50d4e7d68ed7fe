#pragma once

// The node tree of unit trees: unit icons by nature (or the icon of a unit
// with units under it) and check boxes that show the checked set.

#include <memory>

#include "asset/commonlib/database/ui/NodeTreeCtrl.h"

namespace Tessilon {

class CUnitImageList;

class TESSILON_API CUnitSelTree : public CNodeTreeCtrl {
public:
    CUnitSelTree();
    ~CUnitSelTree() override;

    // Also makes the unit icons anew.
    void Init(ITreeNodeBuilder* builder, IProperties* props) override;

protected:
    // 6 for a node with children, else its "attr" below 6, else 0; -1
    // without a builder.
    int GetImageIndex(const std::string& id, QTreeWidgetItem* item) override;
    // 2 when the checked set holds the id, else 1.
    int GetStateImageIndex(const std::string& id) override;
    QIcon ImageIcon(int index) const override;

private:
    std::unique_ptr<CUnitImageList> m_pImages;
};

}  // namespace Tessilon
