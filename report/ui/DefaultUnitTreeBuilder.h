#pragma once

// The unit tree of an open database, built from its unit manager: one node
// per unit (or per selected unit), linked under its parent unit. Nodes lie
// in a map ordered by code, so roots and every list of children come out in
// ascending byte order of the codes whatever the cover table's order.
//
// Parent codes read from a cover table may form a cycle (a unit that names
// itself, or A under B under A). A node is linked under its parent only when
// the parent's chain does not lead back to it; the nodes of a cycle are
// roots, so every walk over the children ends.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "report/unit/ITreeNodeBuilder.h"

class IUnitManager;

class REPORT_API CDefaultUnitTreeBuilder : public IUnitTreeBuilder {
public:
    // The text is kept with the builder and not used by it.
    CDefaultUnitTreeBuilder(IUnitManager* units, const std::string& text);
    ~CDefaultUnitTreeBuilder() override;
    // A node has one owner: builders are not copied.
    CDefaultUnitTreeBuilder(const CDefaultUnitTreeBuilder&) = delete;
    CDefaultUnitTreeBuilder& operator=(const CDefaultUnitTreeBuilder&) = delete;

    // Shows a progress window (no Cancel) while it asks the unit manager.
    void Build() override;
    void GetRootNodes(std::list<Node*>& nodes) override;
    Node* GetNode(const char* code) override;
    void GetAllNodes(std::vector<Node*>& nodes) override;
    void SetSelUnits(std::set<std::string>* units) override { m_pSelUnits = units; }
    int GetBuilderType() override { return 0; }
    void OnUnitChanged(const std::list<std::string>& removed, const std::list<std::string>& changed) override;
    void OnUnitNameChanged(const char* code, const char* name) override;
    // Only for a tree of every unit that holds each unit but the added one
    // (a tree behind its file is built again), every moved unit once.
    bool OnUnitsMoved(const std::string& added,
                      const std::vector<std::pair<std::string, std::string>>& moved) override;

    const std::string& GetText() const { return m_strText; }

protected:
    void MakeTree();
    Node* NewNode(const std::string& code);
    void Clear();

private:
    bool IsRoot(const Node* node) const;
    // Deletes a node allocated alone; one of Build's blocks stays until
    // Clear frees the blocks.
    void DeleteNode(Node* node);

    std::map<std::string, Node*> m_nodes;
    IUnitManager* m_pUnitManager;
    std::string m_strText;
    std::set<std::string>* m_pSelUnits = nullptr;
    // Nodes whose parent is in the tree but whose parent's chain leads back
    // to them: roots in spite of their parent code.
    std::unordered_set<const Node*> m_cycleRoots;
    // Build makes its nodes in blocks, a few allocations in place of one per
    // node; the nodes OnUnitChanged makes are allocated alone and listed here.
    std::vector<std::unique_ptr<Node[]>> m_blocks;
    std::unordered_set<Node*> m_single;
};
