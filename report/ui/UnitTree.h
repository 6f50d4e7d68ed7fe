#pragma once

// The unit tree: a node tree over a unit-tree builder with the unit icons
// (with check boxes in tick mode) and the unit ordering of a sorter
// provider. Under an aggregate unit "…9" its unit "…1" comes first.

#include <memory>

#include "report/ui/NodeTreeCtrl.h"

class CallBackUnitSorter;
class IUnitTreeBuilder;

namespace Report {

class REPORT_API CUnitTree : public CNodeTreeCtrl {
public:
    explicit CUnitTree(QWidget* parent = nullptr);
    ~CUnitTree() override;

    // Empties the tree and takes the mode, the builder (not owned) and the
    // sorter provider (owned; null allowed). BuildTree fills it.
    void Init(int tickMode, IUnitTreeBuilder* builder, CallBackUnitSorter* sorter);
    int HasCheckBox() const { return m_nTickMode; }

    int GetImageIndex(const std::string& code, QTreeWidgetItem* item) override;
    void SortUnits(std::vector<Node*>& nodes, Node* parent) override;

protected:
    QIcon ItemIcon(int index) override;

private:
    int m_nTickMode = 0;
    bool m_bImagesMade = false;
    std::unique_ptr<CallBackUnitSorter> m_pSorter;
};

}  // namespace Report
