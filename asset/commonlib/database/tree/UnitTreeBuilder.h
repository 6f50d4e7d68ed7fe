#pragma once

// The unit hierarchy as a tree: the top-level units under every catalogue
// item of type 0 (or at the top when the catalogue has none), lower levels
// made one level at a time as the tree opens them. A unit node's id is the
// unit id, so the same unit under two catalogue items gives two nodes of
// one id: both stay in their parents' lists, GetNode finds the one made
// last, and the builder frees both.

#include "asset/commonlib/TessilonExport.h"
#include "asset/commonlib/database/tree/CustomTreeBuilder.h"

class IUnit;

namespace Tessilon {

class CProgressDlg;

class TESSILON_API UnitTreeBuilder : public CustomTreeBuilder {
public:
    UnitTreeBuilder();
    ~UnitTreeBuilder() override;

    // Does nothing before the unit interface is set. Without a catalogue it
    // starts from an empty node set.
    void Build() override;
    int GetBuilderType() override;
    void GetChildren(const char* id, NodeList& out) override;
    // Counts a unit's children without making their nodes.
    int GetChildrenCount(const char* id) override;

    using CustomTreeBuilder::Init;
    // withInventory adds the inventory node "0" "库存" at the top.
    virtual void Init(IUnit* units, Catalog* catalog, IProperties* props, bool withInventory);

protected:
    // The progress window is not used.
    void MakeNodeTree(const char* parentId, int unitId, CProgressDlg* progress);

private:
    IUnit* m_pUnits = nullptr;
    bool m_bInventory = false;
};

}  // namespace Tessilon
